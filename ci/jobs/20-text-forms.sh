#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The text forms against the C library for every count the model can reach (label
# `exhaustive`, left out of the default test presets for its length), in the release build
# 10-native.sh made (built here if missing); then the benchmarks, built alone in the bench
# preset and run very briefly so that they keep building and running, beside the libraries
# built without CMake (bench/plain_build.sh), which must compute the same records. No timing
# is checked; the benchmark program fails only if a baseline or the other build computes a
# different record.
set -euo pipefail
cd "$(dirname "$0")/../.."
cmake --preset release >/dev/null
cmake --build --preset release
ctest --test-dir build/release --label-regex exhaustive --output-on-failure --no-tests=error
cmake --preset bench
cmake --build --preset bench --target corvane_bench corvane_batch_bench
bash bench/plain_build.sh build/bench-plain
build/bench/bench/corvane_bench --benchmark_min_time=0.01 --rounds=5 --compare=plain=build/bench-plain
