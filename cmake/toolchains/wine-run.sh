#!/bin/sh
# SPDX-License-Identifier: MIT
# wine-run.sh WINE PREFIX RUNTIME_DIR PROGRAM [ARGUMENT...] - runs one Windows program under wine
# in the given prefix, finding the MinGW runtime DLLs through WINEPATH (a ';' list, which a CMake
# emulator list cannot carry), with wine's own debug chatter off.
set -e
wine=$1
prefix=$2
runtime=$3
shift 3
WINEPREFIX=$prefix WINEDEBUG=-all WINEPATH="$runtime;/usr/x86_64-w64-mingw32/lib" exec "$wine" "$@"
