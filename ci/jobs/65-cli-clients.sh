#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The corvane tool's outputs read back by the tools analysts use: Python's csv module, pandas,
# jsonschema against docs/schemas/, and jq; and its bash completion, installed, loaded and
# completing. Reuses the release build of the earlier jobs.
set -euo pipefail
cd "$(dirname "$0")/../.."

cmake --preset release >/dev/null
cmake --build --preset release --target corvane
tool=$PWD/build/release/cli/corvane
data=cli/tests/data
work=$(mktemp -d "${TMPDIR:-/tmp}/corvane-clients.XXXXXX")
trap 'rm -rf "$work"' EXIT

echo "--- csv, pandas, jsonschema"
CORVANE=$tool /usr/bin/python3 -m pytest -q -p no:cacheprovider cli/tests/clients

echo "--- jq"
fail() {
  echo "65-cli-clients: $*" >&2
  exit 1
}
"$tool" batch "$data/mixed.csv" -q -f jsonl --numbers >"$work/mixed.jsonl"
jq -e -s 'map(select(.status == "ok")) | length == 7 and
  all(.[]; (.fatPercent | type) == "number" and (.weight | type) == "number")' \
  "$work/mixed.jsonl" >/dev/null || fail "batch --numbers: results or inputs are not numbers"
jq -e -s 'map(select(.status != "ok")) | all(.[]; .fatPercent == null)' "$work/mixed.jsonl" \
  >/dev/null || fail "batch --numbers: a row that is not ok has a result"
names=$("$tool" batch "$data/latin1.csv" -q -f jsonl --encoding latin1 --column weight=Gewicht \
  --column height=Größe --column age=Alter --column sex=Geschlecht | jq -r .Name | paste -sd '|')
[ "$names" = 'Müller|Ørsted; Jens|Straße "Süd"|Zoë|François|Ça va' ] ||
  fail "Latin-1 names read back as '$names'"
"$tool" check "$data/device.csv" --format json -t bmr=1 >"$work/check.json" && fail "check exit 0"
jq -e '.matches == false and .rows == 5 and
  (.summary[] | select(.field == "fatPercent") | .largestDifference) == -11.5 and
  ([.differences[] | select(.status == "within tolerance")] | length) == 1' "$work/check.json" \
  >/dev/null || fail "check --format json: unexpected findings or summary"

echo "--- bash completion, as installed"
cmake --install build/release --prefix "$work/prefix" --component Runtime >/dev/null
cmake --install build/release --prefix "$work/prefix" --component CRuntime >/dev/null
bash cli/tests/completion_test.sh "$work/prefix/share/bash-completion/completions/corvane" \
  "$work/prefix/bin"
