#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The release workflow and the native compiler/optimisation matrix: every build must pass the
# same golden tables, so any contraction or reordering the flags allow shows up as a failure.
set -euo pipefail
for preset in release gcc-O0 gcc-O2 gcc-native clang-O0 clang-O2 clang-native; do
  echo "--- workflow ${preset}"
  cmake --workflow --preset "$preset"
done
