#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# 30-cross.sh [TARGET...|all] - the same tests, frozen table included, on every other platform and
# flag set integrators use: aarch64, armhf, i386 and mingw64 cross builds (run under qemu-user,
# the i386 sysroot's loader and wine64), g++ and clang++ with -ffast-math, and the refusal of
# -Ofast. Installs the packages a target needs when they are missing; prints each target's time.
set -euo pipefail
cd "$(dirname "$0")/../.."

all=(aarch64 armhf i386 mingw64 gcc-fast-math clang-fast-math ofast)
if (($# == 0)) || [ "$1" = all ]; then targets=("${all[@]}"); else targets=("$@"); fi

packages_for() {
  case $1 in
    aarch64) echo g++-aarch64-linux-gnu qemu-user ;;
    armhf) echo g++-arm-linux-gnueabihf qemu-user ;;
    i386) echo g++-i686-linux-gnu qemu-user ;;
    mingw64) echo g++-mingw-w64-x86-64-posix wine64 ;;
    gcc-fast-math | clang-fast-math | ofast) echo ;;
    *) echo "30-cross.sh: unknown target $1 (one of: ${all[*]})" >&2; exit 2 ;;
  esac
}

install_missing() {
  bash ci/deps.sh --packages "$@"
}

# The mingw64 preset's build folder holds its wine prefix (CORVANE_WINEPREFIX's default), made
# when the build is configured.
wine_prefix="$PWD/build/mingw64/wineprefix"

run() {
  local target=$1
  case $target in
    ofast)
      # -Ofast cannot be undone on the link line, so configuring with it must stop, saying why.
      local log=build/ofast-configure.log
      if cmake -S . -B build/ofast -G Ninja -DCMAKE_CXX_FLAGS=-Ofast >"$log" 2>&1; then
        echo "30-cross.sh: configuring with -Ofast succeeded; it must be refused" >&2
        exit 1
      fi
      grep -q "contains -Ofast" "$log" || { cat "$log" >&2; exit 1; }
      echo "-Ofast refused as expected"
      ;;
    i386)
      if /usr/i686-linux-gnu/lib/ld-linux.so.2 --version >/dev/null 2>&1; then
        cmake --workflow --preset i386 --fresh
      else
        echo "this kernel cannot run i386 programs natively: tests under qemu-i386"
        cmake --preset i386 --fresh -DCORVANE_I386_QEMU=ON
        cmake --build --preset i386
        ctest --preset i386
      fi
      ;;
    mingw64)
      # From a clean tree, as a user starts it: configuring makes the wine prefix.
      rm -rf build/mingw64
      cmake --preset mingw64
      cmake --build --preset mingw64 -j
      ctest --preset mingw64
      WINEPREFIX=$wine_prefix /usr/lib/wine/wineserver -w
      # Windows finds a program's DLLs in its own folder: the tool must install next to them.
      local prefix=build/mingw64-install
      rm -rf "$prefix"
      cmake --install build/mingw64 --prefix "$prefix" >/dev/null
      for f in bin/corvane.exe bin/corvane_c.dll; do
        [ -f "$prefix/$f" ] || { echo "30-cross.sh: the mingw64 install lacks $f" >&2; exit 1; }
      done
      rm -rf "$prefix"
      ;;
    gcc-fast-math | clang-fast-math)
      cmake --workflow --preset "$target" --fresh
      bash ci/tool-cases.sh "$target"
      ;;
    *) cmake --workflow --preset "$target" --fresh ;;
  esac
}

for target in "${targets[@]}"; do
  read -r -a packages <<<"$(packages_for "$target")"
  ((${#packages[@]} == 0)) || install_missing "${packages[@]}"
done
for target in "${targets[@]}"; do
  echo "--- ${target}"
  start=$SECONDS
  run "$target"
  echo "--- ${target}: $((SECONDS - start)) s"
done
