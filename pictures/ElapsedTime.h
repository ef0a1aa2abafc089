#pragma once
// Text of an elapsed time, as the timing messages show it.
#include <QString>

#include <chrono>

// end − start as the German long time text (hours, minutes, seconds), then
// "." and the milliseconds without leading zeros: "00:00:02.45" for 2.045 s.
// Times come from the monotonic clock, so a change of the wall clock during a
// measurement does not distort it.
QString TimeDiffToStr(std::chrono::steady_clock::time_point start, std::chrono::steady_clock::time_point end);
