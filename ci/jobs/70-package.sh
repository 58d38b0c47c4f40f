#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The Debian packages: one dpkg-buildpackage build (debian/rules: Debian's hardening flags, the
# core suite, the frozen table and the release checks), lintian (errors and warnings fail,
# info tags are printed), then the packages installed with dpkg, the examples built against
# them through the CMake package and pkg-config, and everything purged again.
set -euo pipefail
cd "$(dirname "$0")/../.."
fail() { echo "70-package: $*" >&2; exit 1; }
# Installed, half-installed or with its configuration files left: dpkg knows the package.
known() {
  local status
  status=$(dpkg-query -W -f='${db:Status-Status}' "$1" 2>/dev/null) || return 1
  [ -n "$status" ] && [ "$status" != not-installed ]
}

debs=build/deb
rm -rf "$debs"
mkdir -p "$debs"
dpkg-buildpackage -b --no-sign \
  --buildinfo-option="-u$debs" --buildinfo-file="$debs/corvane.buildinfo" \
  --changes-option="-u$debs" --changes-file="$debs/corvane.changes"

mapfile -t packages < <(sed -n 's/^Package: *//p' debian/control)
version=$(dpkg-parsechangelog -S Version)
arch=$(dpkg --print-architecture)
files=()
for p in "${packages[@]}"; do
  deb="$debs/${p}_${version}_${arch}.deb"
  [ -f "$deb" ] || fail "$deb was not built"
  files+=("$deb")
  echo "--- $(dpkg-deb -f "$deb" Package Version Section Multi-Arch Depends | tr '\n' ' ')"
done

# As root (CI) lintian says it would rather not be; that line is no tag and fails nothing.
lintian --pedantic --display-info --display-experimental --fail-on error,warning \
  "$debs/corvane.changes"
echo "--- lintian: no errors or warnings"

# Each library package holds its one shared object under its SONAME and nothing to build
# with; the C library's needs no C++ runtime.
contents() { dpkg-deb -c "$debs/${1}_${version}_${arch}.deb" | awk '$1 !~ /^d/ { print $6 }'; }
for lib in libcorvane1:libCorvane libcorvane-c1:libcorvane_c; do
  p=${lib%%:*} so=${lib#*:}
  contents "$p" | grep -qx "\./usr/lib/[^/]*/$so\.so\.1" || fail "$p lacks $so.so.1"
  contents "$p" | grep -v -e "/$so\.so\.1" -e '^\./usr/share/doc/' &&
    fail "$p carries more than $so.so.1"
done
dpkg-deb -f "$debs/libcorvane-c1_${version}_${arch}.deb" Depends | grep -q 'libstdc++' &&
  fail "libcorvane-c1 depends on the C++ runtime"

# The real install, where dpkg may be used and no Corvane package is installed already (one
# installed by the machine's owner is left alone).
sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
if [ -n "$sudo" ] && ! sudo -n true 2>/dev/null; then
  echo "--- install skipped: not root and no sudo"
  exit 0
fi
for p in "${packages[@]}"; do
  if known "$p"; then
    echo "--- install skipped: $p is already installed"
    exit 0
  fi
done
$sudo dpkg -i "${files[@]}"
trap '$sudo dpkg --purge "${packages[@]}" >/dev/null' EXIT

consumer=build/deb-consumer
rm -rf "$consumer"
mkdir -p "$consumer"
expected=$'bmi 22.800000\nfat % 17.700000'
# Nothing points at the build: the system's search paths must find everything.
cmake -S examples -B "$consumer/cmake" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
grep -qx "Corvane_DIR:PATH=/usr/lib/.*cmake/Corvane" "$consumer/cmake/CMakeCache.txt" ||
  fail "find_package(Corvane) did not find the packaged config"
cmake --build "$consumer/cmake" >/dev/null
# The packaged corvane.pc names /usr outright, so pkg-config drops the system include folder.
cflags=$(pkg-config --cflags corvane)
[ -z "$cflags" ] || fail "pkg-config --cflags corvane gives '$cflags'"
[ -z "$(pkg-config --cflags corvane-c)" ] || fail "corvane-c.pc does not name /usr outright"
c++ -std=c++11 -Wall -Wextra -pedantic -Werror examples/host.cpp -o "$consumer/pkg_config_host" \
  $(pkg-config --libs corvane)
cc -std=c99 -Wall -Wextra -pedantic -Werror examples/c/host.c -o "$consumer/pkg_config_c_host" \
  $(pkg-config --libs corvane-c)
for host in "$consumer/cmake/corvane_example_host" "$consumer/cmake/corvane_load_host" \
            "$consumer/cmake/corvane_c_example_host" "$consumer/cmake/corvane_c_load_host" \
            "$consumer/pkg_config_host" "$consumer/pkg_config_c_host"; do
  out=$("$host")
  [ "${out:0:${#expected}}" = "$expected" ] || fail "$host printed: $out"
  echo "--- $(basename "$host") against the packages: ok"
done
[ "$(command -v corvane)" = /usr/bin/corvane ] || fail "corvane is not /usr/bin/corvane"
corvane --version | grep -q "^corvane ${version%-*} " || fail "corvane --version does not say ${version%-*}"
corvane compute -w 70 -H 175 -a 30 -i 500 -s m >/dev/null || fail "the packaged corvane fails"
echo "--- corvane ${version%-*} from the package: ok"
# From / so that nothing of the checkout is importable: the package and libcorvane-c1 only.
(cd / && /usr/bin/python3 -c 'import corvane
assert corvane.__file__ == "/usr/lib/python3/dist-packages/corvane/__init__.py", corvane.__file__
assert corvane.compute(70.0, 175, 30, 500, 1).texts["fatPercent"] == "17.700000"') ||
  fail "the packaged Python module fails"
echo "--- python3-corvane from the package: ok"

$sudo dpkg --purge "${packages[@]}"
trap - EXIT
for p in "${packages[@]}"; do
  ! known "$p" || fail "$p is still known to dpkg after the purge"
done
echo "--- purged: ${packages[*]}"
