#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# check.sh [--fast] [JOB...] - builds Corvane and runs every test: installs what is missing,
# then runs each job under ci/jobs/ in name order. One job failing fails the run; each prints
# its own time. JOB (say 35-libcxx) runs only the jobs named. --fast, for local work, runs the
# quick tier: the release workflow alone of the native matrix (CORVANE_CI_FAST=1) and the text
# forms. CI (CI=true) runs every job in full, and refuses --fast.
set -euo pipefail
cd "$(dirname "$0")/.."

fast=0
names=()
for arg in "$@"; do
  case $arg in
    --fast) fast=1 ;;
    -*) echo "check.sh: unknown option $arg" >&2; exit 2 ;;
    *) names+=("${arg%.sh}") ;;
  esac
done
if ((fast)); then
  if [ "${CI:-}" = true ]; then
    echo "check.sh: CI runs the full tier; --fast is for local work" >&2
    exit 2
  fi
  export CORVANE_CI_FAST=1
  ((${#names[@]})) || names=(10-native 20-text-forms)
fi

jobs=(ci/jobs/*.sh)
if ((${#names[@]})); then
  jobs=()
  for name in "${names[@]}"; do
    [ -f "ci/jobs/${name}.sh" ] || { echo "check.sh: no job ci/jobs/${name}.sh" >&2; exit 2; }
    jobs+=("ci/jobs/${name}.sh")
  done
fi

bash ci/deps.sh

for job in "${jobs[@]}"; do
  echo "=== job ${job}"
  start=$SECONDS
  bash "$job"
  echo "=== ${job}: $((SECONDS - start)) s"
done
if ((${#names[@]})); then
  echo "=== jobs passed: ${names[*]}"
else
  echo "=== all jobs passed"
fi
