#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The release workflow and the native compiler/optimisation matrix: every build must pass the
# same golden tables, so any contraction or reordering the flags allow shows up as a failure.
# -O3 -march=native is built by 30-cross.sh's fast-math presets, with -ffast-math on top.
# CORVANE_CI_FAST=1 (ci/check.sh --fast, never in CI) runs the release workflow alone.
set -euo pipefail
presets=(release gcc-O0 gcc-O2 clang-O0 clang-O2)
if [ "${CORVANE_CI_FAST:-}" = 1 ] && [ "${CI:-}" != true ]; then presets=(release); fi
for preset in "${presets[@]}"; do
  echo "--- workflow ${preset}"
  cmake --workflow --preset "$preset"
done
