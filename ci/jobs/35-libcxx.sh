#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The library, its tests and the tool built with clang++ and libc++, as Android's NDK builds
# it: another std::string layout (22 bytes inline), another std::wcout. One build, the whole
# suite, frozen table included.
set -euo pipefail
cd "$(dirname "$0")/../.."
cmake --workflow --preset libcxx --fresh
