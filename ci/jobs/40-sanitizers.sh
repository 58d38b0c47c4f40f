#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Undefined behaviour, data races, leaks and memory errors: the whole suite under ASan+UBSan
# and valgrind memcheck, the threaded tests and the tool under TSan, then the two fuzzers for
# a bounded time from the committed seeds.
set -euo pipefail
cd "$(dirname "$0")/../.."

for preset in asan tsan valgrind; do
  echo "--- workflow ${preset}"
  cmake --workflow --preset "$preset"
  [ "$preset" = valgrind ] || bash ci/tool-cases.sh "$preset"
done

seconds=60
echo "--- fuzz the library's five inputs and the tool's CSV reader and batch path, ${seconds} s each, side by side"
cmake --preset fuzz
cmake --build --preset fuzz
# New inputs go to the first directory, so the committed seeds stay as they are.
rm -rf build/fuzz/corpus build/fuzz/corpus-batch build/fuzz/artifacts
mkdir -p build/fuzz/corpus build/fuzz/corpus-batch build/fuzz/artifacts
# Each fuzzer takes one core: both run at once, each to its own log, shown when both end.
build/fuzz/fuzz/corvane_fuzz -max_len=24 -max_total_time="$seconds" -use_value_profile=1 \
  -print_final_stats=1 -artifact_prefix=build/fuzz/artifacts/ build/fuzz/corpus fuzz/corpus \
  >build/fuzz/corvane_fuzz.log 2>&1 &
results=$!
# -close_fd_mask=2: batch's notices on standard error would only slow the run down.
build/fuzz/fuzz/corvane_fuzz_batch -max_len=4096 -max_total_time="$seconds" \
  -dict=fuzz/batch.dict -close_fd_mask=2 -print_final_stats=1 \
  -artifact_prefix=build/fuzz/artifacts/ build/fuzz/corpus-batch fuzz/corpus-batch \
  >build/fuzz/corvane_fuzz_batch.log 2>&1 &
batch=$!
status=0
wait "$results" || status=1
wait "$batch" || status=1
for target in corvane_fuzz corvane_fuzz_batch; do
  echo "--- ${target}"
  cat "build/fuzz/${target}.log"
done
exit "$status"
