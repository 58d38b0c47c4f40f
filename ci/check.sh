#!/usr/bin/env bash
# check.sh - builds Corvane and runs every test: installs what is missing, then runs the
# release workflow and the compiler/optimisation matrix that must all give identical records.
set -euo pipefail
cd "$(dirname "$0")/.."

bash ci/deps.sh

presets=(release gcc-O0 gcc-O2 gcc-native clang-O0 clang-O2 clang-native)
for preset in "${presets[@]}"; do
  echo "=== workflow ${preset}"
  start=$SECONDS
  cmake --workflow --preset "$preset"
  echo "=== ${preset}: $((SECONDS - start)) s"
done
