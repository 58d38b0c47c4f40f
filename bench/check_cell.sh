#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# check_cell.sh - times `corvane check` on one reported cell of 2 kB, 2 MB and 16 MB whose
# difference from the library's value is an addition (-17.7000...1 against 17.7), and prints
# each time with the peak memory. Not a test: the time should grow with the cell, no faster.
#   bench/check_cell.sh [CORVANE]     (default: build/release/cli/corvane)
set -euo pipefail
cd "$(dirname "$0")/.."
tool=${1:-build/release/cli/corvane}
work=$(mktemp -d "${TMPDIR:-/tmp}/corvane-bench.XXXXXX")
trap 'rm -rf "$work"' EXIT

for size in 2000 2000000 16000000; do
  {
    printf 'weight,height,age,adc,sex,fatPercent\n70,175,30,500,1,-17.7'
    head -c "$((size - 6))" /dev/zero | tr '\0' 0
    printf '1\n'
  } > "$work/cell.csv"
  # Exit status 1: the cell differs, as it should.
  /usr/bin/time -f "%e %M" -o "$work/time" "$tool" check "$work/cell.csv" > "$work/out" || true
  grep -q '^fatPercent .* -35.4$' "$work/out" || { echo "check_cell.sh: wrong result" >&2; exit 1; }
  read -r seconds kb < <(tail -1 "$work/time")
  printf '%9d bytes: %6s s, peak %4d MB\n' "$size" "$seconds" "$((kb / 1024))"
done
