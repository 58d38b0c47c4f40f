#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# batch.sh - times `corvane batch` on a generated CSV file for several --jobs values and checks
# that every run writes byte-identical output. Not a test: it prints rows per second.
#   bench/batch.sh [ROWS] [CORVANE]     (default: 10000000 rows, build/release/cli/corvane)
# Each --jobs value runs RUNS times (default 3); the median run is shown, since a shared
# machine makes single runs vary. Each run is followed by dd writing as many bytes into the
# same folder (the same disk and file system), and the tool's rate is shown against dd's.
set -euo pipefail
cd "$(dirname "$0")/.."
rows=${1:-10000000}
tool=${2:-build/release/cli/corvane}
runs=${RUNS:-3}
work=$(mktemp -d "${TMPDIR:-/tmp}/corvane-bench.XXXXXX")
trap 'rm -rf "$work"' EXIT

# A fixed pseudo-random sequence, so every run measures the same file.
awk -v rows="$rows" 'BEGIN {
  srand(1); print "id,weight,height,age,adc,sex"
  for (i = 0; i < rows; i++)
    printf "%d,%.1f,%d,%d,%d,%d\n", i, 30 + rand() * 120, 140 + int(rand() * 61),
           1 + int(rand() * 90), 300 + int(rand() * 401), 1 + int(rand() * 2)
}' > "$work/in.csv"
echo "input: $rows rows, $(du -h "$work/in.csv" | cut -f1); median of $runs runs per --jobs value"

cores=$(nproc)
jobs_list="1"
for j in 2 4 8 16 32 64; do ((j < cores)) && jobs_list+=" $j"; done
jobs_list+=" $cores"

reference=""
single=""
for jobs in $jobs_list; do
  : > "$work/times"
  : > "$work/dd-times"
  for ((run = 0; run < runs; run++)); do
    # Truncating the last run's output would be timed too, and costs as much as writing it.
    rm -f "$work/out.csv"
    # Each writer starts with no dirty pages of the one before: writeback throttles the next.
    sync
    start=$(date +%s.%N)
    /usr/bin/time -f "%M" -o "$work/rss" "$tool" batch "$work/in.csv" --jobs "$jobs" --quiet -o "$work/out.csv"
    end=$(date +%s.%N)
    echo "$end - $start" | bc >> "$work/times"
    bytes=$(stat -c %s "$work/out.csv")
    rm -f "$work/dd.out"
    sync
    start=$(date +%s.%N)
    # 64 KiB blocks: here the fastest; 1 MiB ones copy through the cache at half the rate.
    dd if=/dev/zero of="$work/dd.out" bs=64K count=$(((bytes + 65535) / 65536)) status=none
    end=$(date +%s.%N)
    echo "$end - $start" | bc >> "$work/dd-times"
  done
  rm -f "$work/dd.out"
  sum=$(md5sum < "$work/out.csv" | cut -d' ' -f1)
  [ -n "$reference" ] || reference=$sum
  if [ "$sum" != "$reference" ]; then
    echo "--jobs $jobs: output differs from --jobs 1" >&2
    exit 1
  fi
  median() { sort -n "$1" | awk '{t[NR] = $1} END {print t[int((NR + 1) / 2)]}'; }
  seconds=$(median "$work/times")
  dd_seconds=$(median "$work/dd-times")
  rate=$(echo "$rows / $seconds" | bc)
  [ -n "$single" ] || single=$rate
  echo "--jobs $jobs: $seconds s, $rate rows/s ($(echo "scale=2; $rate / $single" | bc)x)," \
    "max RSS $(($(cat "$work/rss") / 1024)) MB; dd wrote the $((bytes / 1048576)) MB in" \
    "$dd_seconds s: tool / dd $(echo "scale=2; $dd_seconds / $seconds" | bc)"
done
echo "output identical for every --jobs value"
