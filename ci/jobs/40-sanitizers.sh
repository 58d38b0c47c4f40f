#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Undefined behaviour, data races, leaks and memory errors: the whole suite under ASan+UBSan,
# TSan and valgrind memcheck, then the two fuzzers for a bounded time from the committed seeds.
set -euo pipefail
cd "$(dirname "$0")/../.."

for preset in asan tsan valgrind; do
  echo "--- workflow ${preset}"
  cmake --workflow --preset "$preset"
  [ "$preset" = valgrind ] || bash ci/tool-cases.sh "$preset"
done

seconds=30
echo "--- fuzz for ${seconds} s"
cmake --preset fuzz
cmake --build --preset fuzz
# New inputs go to the first directory, so the committed seeds stay as they are.
rm -rf build/fuzz/corpus build/fuzz/artifacts
mkdir -p build/fuzz/corpus build/fuzz/artifacts
build/fuzz/fuzz/corvane_fuzz -max_len=24 -max_total_time="$seconds" -use_value_profile=1 \
  -print_final_stats=1 -artifact_prefix=build/fuzz/artifacts/ build/fuzz/corpus fuzz/corpus

echo "--- fuzz the tool's CSV reader and batch path for ${seconds} s"
rm -rf build/fuzz/corpus-batch
mkdir -p build/fuzz/corpus-batch
# -close_fd_mask=2: batch's notices on standard error would only slow the run down.
build/fuzz/fuzz/corvane_fuzz_batch -max_len=4096 -max_total_time="$seconds" \
  -dict=fuzz/batch.dict -close_fd_mask=2 -print_final_stats=1 \
  -artifact_prefix=build/fuzz/artifacts/ build/fuzz/corpus-batch fuzz/corpus-batch
