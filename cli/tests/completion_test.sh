#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# completion_test.sh COMPLETION_FILE TOOL_DIR - loads the bash completion as bash-completion
# would and checks what it offers at the places a user presses tab.
set -uo pipefail
completion=$1
PATH="$2:$PATH"
# shellcheck source=/dev/null
source /usr/share/bash-completion/bash_completion
# shellcheck source=/dev/null
source "$completion"

failures=0
offers() {  # offers "EXPECTED" WORD... : completes the last word
  local expected=$1
  shift
  COMP_WORDS=("$@")
  COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
  COMP_LINE="$*"
  COMP_POINT=${#COMP_LINE}
  COMPREPLY=()
  _corvane
  local got="${COMPREPLY[*]}"
  if [ "$got" != "$expected" ]; then
    echo "completion of '$*': got '$got', expected '$expected'" >&2
    failures=$((failures + 1))
  fi
}

offers "compute batch check explain help" corvane ""
offers "batch" corvane help b
offers "--numbers" corvane compute --nu
offers "batch" corvane ba
offers "check" corvane --locale C ch
offers "--format" corvane batch --form
offers "csv jsonl" corvane batch --format ""
offers "text csv json" corvane check -f ""
offers "utf-16" corvane batch --encoding utf-1
offers "tab" corvane batch -d t
offers 'auto , \; tab \|' corvane batch -d ""
offers ', \; tab \|' corvane batch --output-delimiter ""
offers '\;' corvane check -d '\;'
offers '\|' corvane batch --output-delimiter '|'
offers "female f" corvane compute -s f
offers "age= adc=" corvane batch -q --column weight=kg --column a
offers "fatPercent= fatMass=" corvane check --tolerance fat
offers "subcutaneousFatPercent=" corvane check --column subc
offers "obesityLevel" corvane explain obe
offers "POSIX" corvane --locale P

if ((failures)); then
  echo "completion_test: $failures failure(s)" >&2
  exit 1
fi
echo "completion_test: the completion loads and completes the subcommands and their options"
