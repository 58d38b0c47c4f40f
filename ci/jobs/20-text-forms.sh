#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Release build with the benchmarks: the text forms against the C library for every count the
# model can reach (label `exhaustive`, left out of the native matrix for its length), then the
# benchmarks run very briefly so that they keep building and running, beside the libraries
# built without CMake (bench/plain_build.sh), which must compute the same records. No timing
# is checked; the benchmark program fails only if a baseline or the other build computes a
# different record.
set -euo pipefail
cd "$(dirname "$0")/../.."
cmake --preset bench
cmake --build --preset bench
# The rest of the suite ran in 10-native on the release preset, whose build this one is with
# the benchmarks added: only what it leaves out runs here.
ctest --test-dir build/bench --label-regex exhaustive --output-on-failure --no-tests=error
bash bench/plain_build.sh build/bench-plain
build/bench/bench/corvane_bench --benchmark_min_time=0.01 --rounds=5 --compare=plain=build/bench-plain
