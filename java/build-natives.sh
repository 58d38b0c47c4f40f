#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# build-natives.sh [--host | PRESET...] - the JNI libraries the jar ships, before Maven:
#   java/build-natives.sh && mvn -f java/pom.xml verify
# Builds each java preset (java: this machine, with the tests' oracle; java-aarch64, java-armhf,
# java-mingw64: the cross toolchains of cmake/presets/cross.json), runs its checks (the harness
# natively, under qemu-user or under wine64; the library's exports and dependencies), requires
# the harnesses' transcripts to be the same on every platform, and installs the stripped
# libraries with their index into build/java-natives/. Also builds the corvane tool of the
# release preset, which the Java tests compare with. --host: this machine's library only.
set -euo pipefail
cd "$(dirname "$0")/.."

presets=(java java-aarch64 java-armhf java-mingw64)
if (($# > 0)); then
  if [ "$1" = --host ]; then presets=(java); else presets=("$@"); fi
fi
out=build/java-natives
rm -rf "$out"

wine_init() {
  # Once per prefix, before wine runs the harness (as ci/jobs/30-cross.sh does).
  local prefix=$1
  [ -f "$prefix/system.reg" ] && return 0
  mkdir -p "$prefix"
  WINEPREFIX=$prefix WINEDEBUG=-all /usr/lib/wine/wine64 wineboot --init >/dev/null 2>&1 || true
  WINEPREFIX=$prefix /usr/lib/wine/wineserver -w
  [ -f "$prefix/system.reg" ] || { echo "build-natives.sh: wineboot --init failed" >&2; exit 1; }
}

for preset in "${presets[@]}"; do
  echo "--- ${preset}"
  [ "$preset" != java-mingw64 ] || wine_init "$PWD/build/java-mingw64/wineprefix"
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset"
  ctest --preset "$preset"
  cmake --install "build/${preset}" --component Java --prefix "$out" --strip >/dev/null
done

# The harness prints every answer of the library; one platform differing is a fault of its ABI
# or its build, whatever the tests of the others say.
reference=""
for preset in "${presets[@]}"; do
  transcript=build/${preset}/java-native/jni_transcript.txt
  if [ -z "$reference" ]; then
    reference=$transcript
  elif ! cmp -s "$reference" "$transcript"; then
    echo "build-natives.sh: ${transcript} differs from ${reference}:" >&2
    diff "$reference" "$transcript" | head -20 >&2
    exit 1
  fi
done
((${#presets[@]} == 1)) || echo "--- the ${#presets[@]} harness transcripts are identical"

# The loader names the jar's platforms from this index.
(cd "$out/org/corvane/native" && find . -mindepth 2 -type f | sed 's|^\./||' | LC_ALL=C sort >index.txt)
echo "--- ${out}:"
sed 's/^/    /' "$out/org/corvane/native/index.txt"

echo "--- the corvane tool the Java tests compare with"
cmake --preset release >/dev/null
cmake --build --preset release --target corvane
