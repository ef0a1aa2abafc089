# The installed tree: installs the build into a temporary prefix and starts
# the installed player. Included after the programs' folders are added, so
# the programs it expects are the targets that exist.
lumivex_tests(install lvx_core)
set(_installed_programs "")
foreach(_program Lumivex LumivexPlayer)
  if(TARGET ${_program})
    list(APPEND _installed_programs ${_program})
  endif()
endforeach()
list(JOIN _installed_programs "," _program_list)
target_compile_definitions(test_install PRIVATE
  LUMIVEX_BUILD_DIR="${CMAKE_BINARY_DIR}"
  LUMIVEX_CMAKE="${CMAKE_COMMAND}"
  LUMIVEX_PROGRAMS="${_program_list}")
# Everything it installs, and the demo maker, are built before it.
add_dependencies(test_install ${_installed_programs} lumivex-logo lumivex-icons lumivex-make-demo)
