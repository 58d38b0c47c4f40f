# SPDX-License-Identifier: MIT
# CorvaneWinePrefix.cmake - makes the wine prefix the tests run in, once, at configure time.
# Wine creates a missing prefix on its first start; several starting at once (ninja's test
# discovery, ctest -j) race on it and fail at random ("chdir to ... No such file or
# directory"), so the prefix exists before any test program runs.
if(NOT CORVANE_WINE OR EXISTS "${CORVANE_WINEPREFIX}/system.reg")
  return()
endif()
message(STATUS "Corvane: making the wine prefix ${CORVANE_WINEPREFIX}")
file(MAKE_DIRECTORY "${CORVANE_WINEPREFIX}")
get_filename_component(corvane_wine_dir "${CORVANE_WINE}" DIRECTORY)
find_program(CORVANE_WINESERVER NAMES wineserver PATHS "${corvane_wine_dir}" /usr/lib/wine
  NO_CMAKE_FIND_ROOT_PATH)
execute_process(
  COMMAND ${CMAKE_COMMAND} -E env WINEPREFIX=${CORVANE_WINEPREFIX} WINEDEBUG=-all
          ${CORVANE_WINE} wineboot --init
  RESULT_VARIABLE corvane_wineboot OUTPUT_QUIET ERROR_QUIET)
if(CORVANE_WINESERVER)
  # wineboot returns before the prefix is written out; the server's exit means it is.
  execute_process(COMMAND ${CMAKE_COMMAND} -E env WINEPREFIX=${CORVANE_WINEPREFIX}
                          ${CORVANE_WINESERVER} -w)
endif()
if(NOT EXISTS "${CORVANE_WINEPREFIX}/system.reg")
  message(WARNING "Corvane: wineboot --init did not make ${CORVANE_WINEPREFIX} "
    "(${corvane_wineboot}); the tests cannot run under wine")
endif()
