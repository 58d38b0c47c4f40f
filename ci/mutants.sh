#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# mutants.sh - makes each mistake of ci/mutants.txt in turn in a scratch copy of the working
# tree, builds it, runs the fast tests and lists the mistakes no test caught (the survivors).
# Not run by CI: a developer runs it to see whether a change has the tests it needs.
#
#   bash ci/mutants.sh [--preset NAME] [--keep] [--list] [--check] [NAME...]
#
#   NAME...        only these entries of the table (default: all)
#   --preset NAME  the configure, build and test preset (default: release; its tests leave out
#                  the labels exhaustive and slow)
#   --keep         keep the scratch copy, with a log per mistake
#   --list         print the table's entries and exit
#   --check        only check that each entry's text is found once in the tree, build nothing
# Environment: MUTANTS_JOBS (build jobs, 8), MUTANTS_TIMEOUT (seconds for one test run, 900).
#
# Exit status: 0 every mistake caught; 1 some survived; 2 errors of the table (a file or text
# not found, a text found more than once, a mistake that does not compile), which are not
# survivors: the entry needs updating; 3 the unchanged copy does not build or pass.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
table="$root/ci/mutants.txt"
preset=release
keep=0
list=0
check_only=0
jobs=${MUTANTS_JOBS:-8}
limit=${MUTANTS_TIMEOUT:-900}
picked=()
while (($#)); do
  case $1 in
    --preset) preset=$2; shift 2 ;;
    --keep) keep=1; shift ;;
    --list) list=1; shift ;;
    --check) check_only=1; shift ;;
    -h | --help) sed -n '3,20p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    -*) echo "mutants.sh: unknown option $1" >&2; exit 64 ;;
    *) picked+=("$1"); shift ;;
  esac
done

# --- the table: "[name]" opens an entry, "key: value" lines fill it, "#" starts a comment.
names=() files=() finds=() replaces=() whys=() lines=()
table_errors=()
entry=-1
lineno=0
while IFS= read -r line || [[ -n $line ]]; do
  lineno=$((lineno + 1))
  [[ -z ${line//[[:space:]]/} || $line == \#* ]] && continue
  if [[ $line =~ ^\[([A-Za-z0-9._-]+)\]$ ]]; then
    entry=$((entry + 1))
    names[entry]=${BASH_REMATCH[1]}
    lines[entry]=$lineno
    files[entry]='' finds[entry]='' replaces[entry]='' whys[entry]=''
    continue
  fi
  if ((entry < 0)) || [[ ! $line =~ ^(file|find|replace|why):(.*)$ ]]; then
    echo "mutants.sh: ${table#"$root"/}:$lineno: not an entry's line: $line" >&2
    exit 2
  fi
  key=${BASH_REMATCH[1]}
  value=${BASH_REMATCH[2]}
  value=${value# }  # the one space after the colon
  case $key in
    file) files[entry]=$value ;;
    find) finds[entry]=$value ;;
    replace) replaces[entry]=$value ;;
    why) whys[entry]=$value ;;
  esac
done <"$table"

if ((list)); then
  for i in "${!names[@]}"; do printf '%-30s %s\n' "${names[i]}" "${whys[i]}"; done
  exit 0
fi

# The entries to run: all, or those named.
run=()
for i in "${!names[@]}"; do
  if ((${#picked[@]} == 0)); then
    run+=("$i")
    continue
  fi
  for p in "${picked[@]}"; do [[ ${names[i]} == "$p" ]] && run+=("$i"); done
done
for p in "${picked[@]}"; do
  found=0
  for i in "${!names[@]}"; do [[ ${names[i]} == "$p" ]] && found=1; done
  ((found)) || { echo "mutants.sh: no entry named $p in the table" >&2; exit 2; }
done

# Replaces the one occurrence of FIND in FILE by REPLACE, byte for byte, no patterns; with
# --check only looks. Prints why and fails if FIND is not there exactly once.
edit() {
  python3 - "$@" <<'PY'
import os, sys
args = [os.fsencode(a) for a in sys.argv[1:]]
check = args[0] == b"--check"
path, find, replace = args[1:] if check else args
try:
    with open(path, "rb") as f:
        data = f.read()
except OSError as e:
    sys.exit(f"{e.strerror.lower()}")
n = data.count(find) if find else 0
if n != 1:
    sys.exit("text not found" if n == 0 else f"text found {n} times")
if not check:
    with open(path, "wb") as f:
        f.write(data.replace(find, replace))
PY
}

# Each entry checked against the tree before anything is built.
valid=()
for i in "${run[@]}"; do
  problem=''
  if [[ -z ${files[i]} || -z ${finds[i]} || -z ${whys[i]} ]]; then
    problem='needs file:, find: and why:'
  elif [[ ${finds[i]} == "${replaces[i]}" ]]; then
    problem='the replacement is the text itself'
  elif ! problem=$(edit --check "$root/${files[i]}" "${finds[i]}" "${replaces[i]}" 2>&1); then
    problem="${files[i]}: $problem"
  else
    problem=''
  fi
  if [[ -n $problem ]]; then
    table_errors+=("${names[i]} (line ${lines[i]}): $problem")
  else
    valid+=("$i")
  fi
done

if ((check_only)); then
  echo "${#valid[@]} of ${#run[@]} entries found in the tree"
  if ((${#table_errors[@]})); then
    echo "table errors (update the entry in ci/mutants.txt)"
    printf '  %s\n' "${table_errors[@]}"
    exit 2
  fi
  exit 0
fi

# --- the scratch copy: the working tree as it is, uncommitted changes too, without builds
# and ignored files.
scratch=$(mktemp -d "${TMPDIR:-/tmp}/corvane-mutants.XXXXXX")
cleanup() {
  if ((keep)); then echo "scratch copy kept: $scratch"; else rm -rf "$scratch"; fi
}
trap cleanup EXIT
mkdir "$scratch/logs"
tree="$scratch/tree"
mkdir "$tree"
(cd "$root" && git ls-files -z -co --exclude-standard) |
  while IFS= read -r -d '' f; do
    [[ -e $root/$f || -L $root/$f ]] && printf '%s\0' "$f"
  done |
  tar -C "$root" --null -T - -cf - | tar -C "$tree" -xf -

build() { (cd "$tree" && cmake --build --preset "$preset" -j "$jobs") >"$1" 2>&1; }
# The suite, stopped at its first failure; its status (124: out of time).
fast_tests() {
  local status=0
  (cd "$tree" && timeout -k 10 "$limit" ctest --preset "$preset" --stop-on-failure) >"$1" 2>&1 ||
    status=$?
  return "$status"
}
# The tests that failed, from ctest's closing list: the first three, and how many more.
failed_tests() {
  awk '/The following tests FAILED:/ { on = 1; next }
       on && /^[[:space:]]+[0-9]+ - / {
         sub(/^[[:space:]]+[0-9]+ - /, ""); sub(/ \([^)]*\)$/, ""); sub(/  # GetParam.*/, "")
         if (++n <= 3) names = names (n > 1 ? ", " : "") $0
       }
       END { print names (n > 3 ? " and " n - 3 " more" : "") }' "$1"
}

start=$SECONDS
echo "--- the unchanged copy: configure, build, the fast tests ($preset)"
if ! (cd "$tree" && cmake --preset "$preset") >"$scratch/logs/configure.log" 2>&1 ||
  ! build "$scratch/logs/baseline-build.log"; then
  echo "mutants.sh: the unchanged copy does not build (see the logs with --keep)" >&2
  tail -20 "$scratch/logs/"*build.log "$scratch/logs/configure.log" >&2 || true
  exit 3
fi
if ! fast_tests "$scratch/logs/baseline-tests.log"; then
  echo "mutants.sh: the unchanged copy fails its tests: $(failed_tests "$scratch/logs/baseline-tests.log")" >&2
  exit 3
fi
baseline=$((SECONDS - start))
echo "    $baseline s"

survivors=()
caught=0
count=${#valid[@]}
n=0
for i in "${valid[@]}"; do
  n=$((n + 1))
  name=${names[i]}
  file="$tree/${files[i]}"
  cp "$file" "$scratch/original"
  edit "$file" "${finds[i]}" "${replaces[i]}"
  t=$SECONDS
  if ! build "$scratch/logs/$name.build.log"; then
    result='does not build'
    table_errors+=("$name (line ${lines[i]}): the mistake does not compile")
  elif fast_tests "$scratch/logs/$name.tests.log"; then
    result='SURVIVED'
    survivors+=("$name: ${whys[i]}")
  else
    status=$?
    caught=$((caught + 1))
    if ((status == 124)); then
      result='caught (out of time)'
    else
      result="caught by $(failed_tests "$scratch/logs/$name.tests.log")"
    fi
  fi
  # Written back, not copied with its old time: the build must see the file change again.
  cat "$scratch/original" >"$file"
  printf '[%2d/%d] %-30s %4d s  %s\n' "$n" "$count" "$name" $((SECONDS - t)) "$result"
done

echo
echo "=== $count mistakes in $((SECONDS - start)) s (the unchanged copy $baseline s): $caught caught," \
  "${#survivors[@]} survived, ${#table_errors[@]} table errors"
if ((${#survivors[@]})); then
  echo "survivors: no test fails with these mistakes"
  printf '  %s\n' "${survivors[@]}"
fi
if ((${#table_errors[@]})); then
  echo "table errors (not survivors: update the entry in ci/mutants.txt)"
  printf '  %s\n' "${table_errors[@]}"
fi
if ((${#table_errors[@]})); then exit 2; fi
if ((${#survivors[@]})); then exit 1; fi
exit 0
