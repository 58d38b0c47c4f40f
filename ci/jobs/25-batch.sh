#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The batch paths beyond the checks every build runs (tests/batch, in ctest): under CI=true
# this machine must run every x86-64 path, since elsewhere a path the processor lacks is only
# reported as not run; and the batch benchmark runs very briefly so that it keeps building and
# running (no timing is checked).
set -euo pipefail
cd "$(dirname "$0")/../.."

if [ "$(uname -m)" = x86_64 ]; then
  for flag in avx2 avx512f avx512vl avx512dq avx512bw; do
    grep -qw "$flag" /proc/cpuinfo && continue
    if [ "${CI:-}" = true ]; then
      echo "25-batch: this processor lacks $flag: the batch paths cannot all be tested" >&2
      exit 1
    fi
    echo "--- NOT RUN here: the batch path that needs $flag (this processor lacks it)"
  done
fi

cmake --preset bench >/dev/null
cmake --build --preset bench --target corvane_batch_bench
build/bench/bench/corvane_batch_bench --benchmark_min_time=0.01 --rounds=5
