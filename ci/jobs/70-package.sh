#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Install, consumers and Debian packages. The package workflow builds for /usr, runs every test
# including the consumer tests (scratch install, then the examples through the CMake package,
# pkg-config and run-time loading) and makes the .deb files. Then the packages are checked
# against the installed tree, installed with dpkg, built against, and removed again.
set -euo pipefail
cd "$(dirname "$0")/../.."

cmake --workflow --preset package

build=build/package
prefix=$build/tests/consumer/prefix
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
runtime_deb=$(echo "$build"/libcorvane1_*.deb)
c_runtime_deb=$(echo "$build"/libcorvane-c1_*.deb)
dev_deb=$(echo "$build"/libcorvane-dev_*.deb)
fail() { echo "70-package: $*" >&2; exit 1; }
[ -f "$runtime_deb" ] && [ -f "$c_runtime_deb" ] && [ -f "$dev_deb" ] ||
  fail "expected one libcorvane1, one libcorvane-c1 and one libcorvane-dev package"

# Every installed file (the tool and its man page too, where they are built) is in exactly one
# package, and the split is the right one.
contents() { dpkg-deb -c "$1" | awk '$1 !~ /^d/ { print $6 }' | sed 's|^\./usr/||'; }
installed=$(cd "$prefix" && find . ! -type d | sed 's|^\./||' | sort)
packaged=$( (contents "$runtime_deb"; contents "$c_runtime_deb"; contents "$dev_deb") | sort)
[ "$installed" = "$packaged" ] || fail "packages and install differ:
$(diff <(echo "$installed") <(echo "$packaged"))"
contents "$runtime_deb" | grep -qx 'lib/.*/libCorvane\.so\.1' || fail "libcorvane1 lacks libCorvane.so.1"
contents "$runtime_deb" | grep -q -e 'include/' -e 'pkgconfig/' -e 'cmake/' -e 'libCorvane\.so$' &&
  fail "libcorvane1 carries development files"
contents "$dev_deb" | grep -q 'libCorvane\.so\.' && fail "libcorvane-dev carries the runtime library"
contents "$c_runtime_deb" | grep -q -e 'include/' -e 'pkgconfig/' -e 'cmake/' -e '\.so$' -e 'libCorvane' &&
  fail "libcorvane-c1 carries more than the C library"
contents "$c_runtime_deb" | grep -qx 'lib/.*/libcorvane_c\.so\.1' || fail "libcorvane-c1 lacks libcorvane_c.so.1"
dpkg-deb -f "$c_runtime_deb" Depends | grep -q 'libstdc++' && fail "libcorvane-c1 depends on the C++ runtime"

deb_version=$(dpkg-deb -f "$runtime_deb" Version)
[ "${deb_version%-*}" = "$version" ] || fail "libcorvane1 is version $deb_version, the project $version"
dpkg-deb -f "$dev_deb" Depends | grep -qF "libcorvane1 (= $deb_version)" ||
  fail "libcorvane-dev does not depend on libcorvane1 (= $deb_version)"
dpkg-deb -f "$runtime_deb" Depends | grep -q 'libstdc++6' || fail "libcorvane1 has no shlibdeps Depends"
echo "--- packages: $(basename "$runtime_deb") $(basename "$c_runtime_deb") $(basename "$dev_deb")"
for deb in "$runtime_deb" "$c_runtime_deb" "$dev_deb"; do dpkg-deb -f "$deb" Package Version Depends; done

# The real install. Only on a machine where dpkg may be used and neither package is already
# there: a Corvane installed by its owner is left alone.
sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
if [ -n "$sudo" ] && ! sudo -n true 2>/dev/null; then
  echo "--- dpkg -i skipped: not root and no sudo"
  exit 0
fi
for p in libcorvane1 libcorvane-c1 libcorvane-dev; do
  if dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "ok installed"; then
    echo "--- dpkg -i skipped: $p is already installed"
    exit 0
  fi
done
$sudo dpkg -i "$runtime_deb" "$c_runtime_deb" "$dev_deb"
trap '$sudo dpkg --purge libcorvane-dev libcorvane-c1 libcorvane1 >/dev/null' EXIT

consumer=$build/deb-consumer
rm -rf "$consumer"
mkdir -p "$consumer"
expected=$'bmi 22.800000\nfat % 17.700000'
# Nothing points at the build: the system's search paths must find everything.
cmake -S examples -B "$consumer/cmake" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
grep -qx "Corvane_DIR:PATH=/usr/lib/.*cmake/Corvane" "$consumer/cmake/CMakeCache.txt" ||
  fail "find_package(Corvane) did not find the packaged config"
cmake --build "$consumer/cmake" >/dev/null
c++ examples/host.cpp -o "$consumer/pkg_config_host" $(pkg-config --cflags --libs corvane)
cc -std=c99 examples/c/host.c -o "$consumer/pkg_config_c_host" $(pkg-config --cflags --libs corvane-c)
for host in "$consumer/cmake/corvane_example_host" "$consumer/cmake/corvane_load_host" \
            "$consumer/cmake/corvane_c_example_host" "$consumer/cmake/corvane_c_load_host" \
            "$consumer/pkg_config_host" "$consumer/pkg_config_c_host"; do
  out=$("$host")
  [ "${out:0:${#expected}}" = "$expected" ] || fail "$host printed: $out"
  echo "--- $(basename "$host") against the packages: ok"
done
if command -v corvane >/dev/null && [ "$(command -v corvane)" = /usr/bin/corvane ]; then
  corvane --version | grep -qF "$version" || fail "corvane --version does not print $version"
  echo "--- corvane --version: ok"
fi
