#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The corvane tool beyond its CTest tests: a large batch streamed from a pipe into a pipe,
# with its peak memory measured (it must stay bounded whatever the input size), --jobs 1
# against all cores on that stream, the output digest of a million-row file at every --jobs
# and the peak memory of inputs at the limits (label `slow`), and the install rules of the
# tool and its man page.
set -euo pipefail
cd "$(dirname "$0")/../.."

cmake --preset release >/dev/null
cmake --build --preset release --target corvane corvane_cli_digest_test corvane_cli_memory_test
ctest --test-dir build/release --label-regex slow --output-on-failure --no-tests=error
tool=build/release/cli/corvane
work=$(mktemp -d "${TMPDIR:-/tmp}/corvane-cli.XXXXXX")
trap 'rm -rf "$work"' EXIT

rows=2000000
generate() {
  awk -v rows="$rows" 'BEGIN {
    srand(7); print "id,weight,height,age,adc,sex,note"
    for (i = 0; i < rows; i++)
      printf "%d,%.1f,%d,%d,%d,%d,\"row %d, \"\"quoted\"\"\"\n", i, 20 + rand() * 210,
             130 + int(rand() * 80), 1 + int(rand() * 100), 1 + int(rand() * 1000),
             1 + int(rand() * 2), i
  }'
}

for jobs in 1 "$(nproc)"; do
  generate | /usr/bin/time -f "%M" -o "$work/rss.$jobs" "$tool" batch --jobs "$jobs" \
    | md5sum > "$work/sum.$jobs"
  rss_mb=$(($(cat "$work/rss.$jobs") / 1024))
  echo "--- batch of $rows rows through pipes, --jobs $jobs: peak RSS ${rss_mb} MB"
  # The chunk pool bounds memory at a few MB per worker; 100 MB means it no longer does.
  if ((rss_mb >= 100)); then
    echo "60-cli: batch used ${rss_mb} MB on a stream; memory is not bounded" >&2
    exit 1
  fi
done
if ! cmp -s "$work/sum.1" "$work/sum.$(nproc)"; then
  echo "60-cli: --jobs 1 and --jobs $(nproc) wrote different output" >&2
  exit 1
fi
echo "--- --jobs 1 and --jobs $(nproc) outputs identical"

cmake --install build/release --prefix "$work/prefix" --component Runtime >/dev/null
cmake --install build/release --prefix "$work/prefix" --component CRuntime >/dev/null
for f in bin/corvane share/man/man1/corvane.1 share/bash-completion/completions/corvane; do
  [ -f "$work/prefix/$f" ] || { echo "60-cli: install lacks $f" >&2; exit 1; }
done
warnings=$(MANWIDTH=80 man --warnings -l "$work/prefix/share/man/man1/corvane.1" 2>&1 >/dev/null)
if [ -n "$warnings" ]; then
  echo "60-cli: the man page has warnings:" >&2
  echo "$warnings" >&2
  exit 1
fi
echo "--- installed bin/corvane, its man page and its bash completion"
