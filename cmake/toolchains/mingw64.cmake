# SPDX-License-Identifier: MIT
# mingw64.cmake - 64-bit Windows with Debian's g++-mingw-w64-x86-64, its -posix compilers (the
# win32 thread model has no std::thread); tests run under wine64.
#
# The runtime DLLs (libstdc++, libgcc, winpthread) are found through WINEPATH, so host and
# library share one C++ runtime, as the record's std::string requires. The wine prefix is
# CORVANE_WINEPREFIX (default: wineprefix in the build folder), which configuring makes
# (cmake/CorvaneWinePrefix.cmake) before any test program runs. Debian's wine64 installs no `wine` on
# PATH, hence /usr/lib/wine.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR AMD64)
set(CMAKE_C_COMPILER x86_64-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER x86_64-w64-mingw32-g++-posix)
set(CMAKE_RC_COMPILER x86_64-w64-mingw32-windres)
set(CMAKE_FIND_ROOT_PATH /usr/x86_64-w64-mingw32)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(CORVANE_WINEPREFIX "${CMAKE_BINARY_DIR}/wineprefix" CACHE PATH "Wine prefix the tests run in")
find_program(CORVANE_WINE NAMES wine64 wine PATHS /usr/lib/wine NO_CMAKE_FIND_ROOT_PATH)
execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=libstdc++-6.dll
  OUTPUT_VARIABLE corvane_libstdcxx_dll OUTPUT_STRIP_TRAILING_WHITESPACE)
get_filename_component(corvane_runtime_dir "${corvane_libstdcxx_dll}" DIRECTORY)
set(CMAKE_CROSSCOMPILING_EMULATOR
    /bin/sh ${CMAKE_CURRENT_LIST_DIR}/wine-run.sh ${CORVANE_WINE} ${CORVANE_WINEPREFIX}
    ${corvane_runtime_dir})
