#!/bin/sh
# SPDX-License-Identifier: MIT
# appended_to_input.sh TOOL...: `TOOL batch in.csv >> in.csv` and `TOOL check in.csv >> in.csv`
# as a shell runs them, standard output a descriptor the shell opened (which wine hands to a
# Windows program as a handle whose volume and index it cannot give): each must be refused
# with 64 and leave the input as it was, not read its own output until the disk is full.
# TOOL... is the tool with its emulator first, if any.
set -u
work=$(mktemp -d "${TMPDIR:-/tmp}/corvane-append.XXXXXX")
trap 'rm -rf "$work"' EXIT
cd "$work"
{
  echo "weight,height,age,adc,sex"
  i=0
  while [ $i -lt 5000 ]; do echo "70,175,30,500,1"; i=$((i + 1)); done
} > in.csv
cp in.csv expected.csv
status=0
for command in "batch in.csv -q --jobs 1" "check in.csv"; do
  # shellcheck disable=SC2086
  timeout 60 "$@" $command >> in.csv 2> err.txt
  got=$?
  if [ $got -ne 64 ] || ! grep -q "the standard output is the input file" err.txt; then
    echo "appended_to_input: '$command >> in.csv' exited $got: $(cat err.txt)" >&2
    status=1
  fi
  if ! cmp -s in.csv expected.csv; then
    echo "appended_to_input: '$command >> in.csv' changed its input" >&2
    cp expected.csv in.csv
    status=1
  fi
done
exit $status
