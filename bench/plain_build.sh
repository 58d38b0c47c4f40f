#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# plain_build.sh OUTDIR - builds libCorvane.so.1 and libcorvane_c.so.1 into OUTDIR with plain
# compiler commands, one source file per command and no CMake: what another build system
# does with the same sources. The benchmark times the result beside the CMake build's:
#   build/bench/bench/corvane_bench --benchmark_filter=NONE --compare=plain=OUTDIR
# CXX, CC and OPT (default "-O3 -DNDEBUG", CMake's Release) choose the compilers and the
# optimisation. Only the flags the library's results need are added (no fast math, no
# contraction); nothing asks for a unity build or for inlining.
set -euo pipefail
out=${1:?usage: plain_build.sh OUTDIR}
src=$(cd "$(dirname "$0")/.." && pwd)
cxx=${CXX:-g++}
cc=${CC:-gcc}
read -r -a opt <<<"${OPT:--O3 -DNDEBUG}"
mkdir -p "$out/include" "$out/obj"

# The version header as CMake's configure_file writes it; the standard library is the one
# this compiler sees, as the library's own probe finds it.
version=$(sed -n 's/^project(Corvane VERSION \([0-9.]*\).*/\1/p' "$src/CMakeLists.txt")
IFS=. read -r major minor patch <<<"$version"
sed -e "s/@PROJECT_VERSION_MAJOR@/$major/" -e "s/@PROJECT_VERSION_MINOR@/$minor/" \
    -e "s/@PROJECT_VERSION_PATCH@/$patch/" -e "s/@PROJECT_VERSION@/$version/" \
    -e 's/@CORVANE_STDLIB_DEFINES@/#define CORVANE_STDLIB_ID CORVANE_HOST_STDLIB_ID\n#define CORVANE_STDLIB CORVANE_HOST_STDLIB/' \
    "$src/cmake/corvane_version.h.in" >"$out/include/corvane_version.h"

common=(-std=c++17 "${opt[@]}" -fPIC -fvisibility=hidden -fvisibility-inlines-hidden
        -fno-fast-math -fno-unsafe-math-optimizations -ffp-contract=off
        -I"$src/include" -I"$out/include" -I"$src/src")
# The model, the field table and the text layer need no C++ runtime, nor does the C library.
no_runtime=(-fno-exceptions -fno-rtti)

compile() {  # compile OBJECT SOURCE FLAGS...
  local object=$1 source=$2
  shift 2
  "$cxx" "${common[@]}" "$@" -c "$source" -o "$out/obj/$object.o"
}

core=()
for f in "$src"/src/model/*.cpp "$src"/src/text/*.cpp; do
  name=core_$(basename "$f" .cpp)
  compile "$name" "$f" "${no_runtime[@]}"
  core+=("$out/obj/$name.o")
done
api=()
for f in "$src"/src/api/*.cpp; do
  [ "$(basename "$f")" = dll_main.cpp ] && continue  # Windows only
  name=api_$(basename "$f" .cpp)
  compile "$name" "$f" -DCORVANE_BUILDING
  api+=("$out/obj/$name.o")
done
capi=()
for f in "$src"/src/capi/*.cpp; do
  name=capi_$(basename "$f" .cpp)
  compile "$name" "$f" "${no_runtime[@]}" -DCORVANE_C_BUILDING
  capi+=("$out/obj/$name.o")
done

# The batch paths as the CMake build makes them: the vector kernels of this processor's
# architecture, each with its instruction set's flags, and the dispatch told which exist.
batch=()
paths=()
case $(uname -m) in
  x86_64) paths=("avx2:-mavx2" "avx512:-mavx512f -mavx512vl -mavx512dq -mavx512bw") ;;
  aarch64) paths=("neon:") ;;
esac
defines=()
for p in "${paths[@]}"; do
  name=${p%%:*}
  defines+=("-DCORVANE_BATCH_${name^^}")
done
for p in "${paths[@]}"; do
  name=${p%%:*} flags=${p#*:}
  # shellcheck disable=SC2086 # the flags are words
  compile "batch_kernel_$name" "$src/src/batch/kernel_$name.cpp" "${no_runtime[@]}" \
    "${defines[@]}" $flags
  batch+=("$out/obj/batch_kernel_$name.o")
done
for f in scalar dispatch; do
  compile "batch_$f" "$src/src/batch/$f.cpp" "${no_runtime[@]}" "${defines[@]}"
  batch+=("$out/obj/batch_$f.o")
done

"$cxx" -shared -o "$out/libCorvane.so.1" "${api[@]}" "${core[@]}" \
  -Wl,-soname,libCorvane.so.1 -Wl,--version-script="$src/src/api/exports.map" -Wl,--no-undefined
# The C library through the C driver: no C++ runtime on its link line.
"$cc" -shared -o "$out/libcorvane_c.so.1" "${capi[@]}" "${batch[@]}" "${core[@]}" \
  -Wl,-soname,libcorvane_c.so.1 -Wl,--version-script="$src/src/capi/exports.map" \
  -Wl,--no-undefined -Wl,--as-needed
echo "plain_build.sh: $out/libCorvane.so.1 $out/libcorvane_c.so.1 (${cxx} ${opt[*]})"
