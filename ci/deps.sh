#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# deps.sh [LIST...] - prepares a fresh Debian 12 machine for building and testing Corvane:
# installs the packages of ci/packages/LIST.txt (every list when none is named; one package
# per line, # for comments), generates the locales the text-form tests use, and with the
# libcxx list adds dpkg's armhf architecture (the 32-bit libc++ build downloads Debian's armhf
# packages). The mingw64 tests' wine prefix is made when that build is configured
# (cmake/CorvaneWinePrefix.cmake). Safe to run again, and while another apt-get or dpkg runs:
# it waits for the lock. What it cannot prepare fails it.
# deps.sh --packages NAME... - installs just those packages when missing.
set -euo pipefail
cd "$(dirname "$0")/.."

sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
apt_get() {
  DEBIAN_FRONTEND=noninteractive $sudo apt-get -o DPkg::Lock::Timeout=900 "$@"
}

# Unpacked and configured counts, whatever triggers (man-db, ldconfig) are still pending.
installed() {
  case $(dpkg-query -W -f='${db:Status-Status}' "$1" 2>/dev/null) in
    installed | triggers-pending | triggers-awaited) return 0 ;;
    *) return 1 ;;
  esac
}

update_lists() {
  # The lists lock has no timeout option of its own: retry while another update holds it.
  local try log
  log=$(mktemp)
  for try in $(seq 90); do
    if apt_get update -qq 2>"$log"; then break; fi
    grep -qi "lock" "$log" && ((try < 90)) || { cat "$log" >&2; rm -f "$log"; return 1; }
    sleep 10
  done
  rm -f "$log"
}

install_missing() {
  local missing=() p
  for p in "$@"; do installed "$p" || missing+=("$p"); done
  ((${#missing[@]})) || return 0
  echo "deps.sh: installing ${missing[*]}"
  update_lists
  apt_get install -y -qq --no-install-recommends "${missing[@]}"
}

if [ "${1:-}" = --packages ]; then
  shift
  install_missing "$@"
  exit 0
fi

lists=(ci/packages/*.txt)
if (($#)); then
  lists=()
  for name in "$@"; do lists+=("ci/packages/${name}.txt"); done
fi
wants() { [[ " ${lists[*]} " == *" ci/packages/$1.txt "* ]]; }
mapfile -t packages < <(cat "${lists[@]}" | sed 's/#.*//' | tr -s ' \t' '\n' | grep -v '^$' | sort -u)

# Before the lists are read: with the architecture, apt knows Debian's armhf packages.
if wants libcxx && ! dpkg --print-foreign-architectures | grep -qx armhf; then
  echo "deps.sh: adding dpkg's armhf architecture"
  $sudo dpkg --add-architecture armhf
  update_lists
fi
install_missing "${packages[@]}"

# A comma locale and one whose decimal separator is two bytes in UTF-8.
for loc in de_DE ps_AF; do
  if ! locale -a 2>/dev/null | grep -qi "^${loc}\.utf-\?8$"; then
    $sudo localedef -i "$loc" -f UTF-8 "${loc}.UTF-8" ||
      { echo "deps.sh: could not generate ${loc}.UTF-8" >&2; exit 1; }
  fi
done

