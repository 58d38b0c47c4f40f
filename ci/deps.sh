#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# deps.sh [LIST...] - installs what a fresh Debian 12 machine lacks for building and testing
# Corvane: the packages of ci/packages/LIST.txt (every list when none is named; one package
# per line, # for comments), and generates the locales the text-form tests use. Safe to run
# again.
set -euo pipefail
cd "$(dirname "$0")/.."

sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"

lists=(ci/packages/*.txt)
if (($#)); then
  lists=()
  for name in "$@"; do lists+=("ci/packages/${name}.txt"); done
fi
mapfile -t packages < <(cat "${lists[@]}" | sed 's/#.*//' | tr -s ' \t' '\n' | grep -v '^$' | sort -u)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
  echo "deps.sh: installing ${missing[*]}"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# A comma locale and one whose decimal separator is two bytes in UTF-8.
for loc in de_DE ps_AF; do
  if ! locale -a 2>/dev/null | grep -qi "^${loc}\.utf-\?8$"; then
    $sudo localedef -i "$loc" -f UTF-8 "${loc}.UTF-8" || echo "deps.sh: could not generate ${loc}.UTF-8" >&2
  fi
done
