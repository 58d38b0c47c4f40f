#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The library built with clang++ and libc++, as Android's NDK builds it: another std::string
# layout, another std::wcout. Natively (22 bytes inline; the tool too), then for armhf under
# qemu-arm (10 bytes inline, as on armeabi-v7a), each one build and the whole suite, frozen
# table included. The armhf libc++ packages are unpacked into build/libcxx-armhf-root, which
# needs dpkg's armhf architecture (ci/deps.sh adds it); without it the job fails, saying so.
set -euo pipefail
cd "$(dirname "$0")/../.."

echo "--- libcxx"
start=$SECONDS
cmake --workflow --preset libcxx --fresh
bash ci/tool-cases.sh libcxx
echo "--- libcxx: $((SECONDS - start)) s"

echo "--- libcxx-armhf"
start=$SECONDS
if ! dpkg --print-foreign-architectures | grep -qx armhf; then
  echo "35-libcxx: dpkg has no armhf architecture, so no armhf libc++ to test with" \
       "(bash ci/deps.sh libcxx adds it)" >&2
  exit 1
fi
bash ci/libcxx-armhf-root.sh build/libcxx-armhf-root
cmake --workflow --preset libcxx-armhf --fresh
echo "--- libcxx-armhf: $((SECONDS - start)) s"
