#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The library on a big-endian target: s390x, built with Debian's cross compiler, the whole
# suite (frozen table included) under qemu-s390x. Every text is stored from registers whose
# first byte is the lowest, so there the stores swap their bytes first; this is the build that
# runs that branch. The tests' locales are made big-endian for it (cmake/toolchains/s390x.cmake).
set -euo pipefail
cd "$(dirname "$0")/../.."
bash ci/deps.sh big-endian
locales=build/s390x-locales
mkdir -p "$locales"
for loc in de_DE ps_AF; do
  [ -f "$locales/$loc.UTF-8/LC_NUMERIC" ] ||
    localedef --big-endian --no-archive -i "$loc" -f UTF-8 "$locales/$loc.UTF-8"
done
cmake --workflow --preset s390x --fresh
