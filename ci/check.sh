#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# check.sh - builds Corvane and runs every test: installs what is missing, then runs each job
# under ci/jobs/ in name order. One job failing fails the run; each prints its own time.
set -euo pipefail
cd "$(dirname "$0")/.."

bash ci/deps.sh

for job in ci/jobs/*.sh; do
  echo "=== job ${job}"
  start=$SECONDS
  bash "$job"
  echo "=== ${job}: $((SECONDS - start)) s"
done
echo "=== all jobs passed"
