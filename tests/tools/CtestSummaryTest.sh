#!/usr/bin/env bash
# tools/ctest-summary over ctest logs written out by hand in ctest's format.
set -uo pipefail
summary=$1/tools/ctest-summary
failures=0

check() {
  local name=$1 expected=$2 log=$3 got
  got=$(printf '%s\n' "$log" | "$summary")
  if [ "$got" != "$expected" ]; then
    echo "$name: expected '$expected', got '$got'" >&2
    failures=$((failures + 1))
  fi
}

check "all passed" "ctest: 3 passed, 0 failed, 0 skipped" "\
1/3 Test #1: A.One ....   Passed    0.01 sec
100% tests passed, 0 tests failed out of 3

Total Test time (real) =   0.02 sec"

# Skipped tests count as passed in ctest's percentage; a disabled one is in no
# count, and a test's own output that says "(Skipped)" is no skipped test.
check "skipped apart" "ctest: 2 passed, 1 failed, 2 skipped" "\
3/5 Test #3: A.Three ....***Failed    0.01 sec
    4 - pretend (Skipped)
80% tests passed, 1 tests failed out of 5

Total Test time (real) =   0.02 sec

The following tests did not run:
	  4 - A.Four (Skipped)
	  5 - A.Five (Skipped)
	  6 - A.Six (Disabled)

The following tests FAILED:
	  3 - A.Three (Failed)
Errors while running CTest"

check "no summary" "" "\
No tests were found!!!"

[ "$failures" -eq 0 ]
