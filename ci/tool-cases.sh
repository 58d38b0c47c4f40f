#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# tool-cases.sh PRESET - the release build's test programs of the tool, run against the tool
# of PRESET's build (test preset PRESET-tool, CORVANE_TOOL in its environment). The sanitizer
# and -ffast-math builds leave those programs out (CORVANE_TOOL_TESTS=OFF): compiling them
# again would take most of the build's time, and they are the same programs either way.
set -euo pipefail
cd "$(dirname "$0")/.."
preset=$1
[ -x "build/${preset}/cli/corvane" ] || { echo "tool-cases.sh: no tool in build/${preset}" >&2; exit 1; }
cmake --preset release >/dev/null
cmake --build --preset release
echo "--- the tool's cases against build/${preset}/cli/corvane"
ctest --preset "${preset}-tool" --no-tests=error
