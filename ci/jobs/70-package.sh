#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The Debian packages: the plain `dpkg-buildpackage -b --no-sign` a packager types (debian/rules:
# Debian's hardening flags, the core suite, the frozen table and the release checks), with no
# compiler warning in its log; lintian (errors and warnings fail, info tags are printed); then
# the packages installed with dpkg, the examples they ship built against them through the CMake
# package and pkg-config, and everything purged again.
set -euo pipefail
cd "$(dirname "$0")/../.."
fail() { echo "70-package: $*" >&2; exit 1; }
# Installed, half-installed or with its configuration files left: dpkg knows the package.
known() {
  local status
  status=$(dpkg-query -W -f='${db:Status-Status}' "$1" 2>/dev/null) || return 1
  [ -n "$status" ] && [ "$status" != not-installed ]
}

mapfile -t packages < <(sed -n 's/^Package: *//p' debian/control)
version=$(dpkg-parsechangelog -S Version)
arch=$(dpkg --print-architecture)
changes="../corvane_${version}_${arch}.changes"

# As Debian's tools build: the packages, .buildinfo and .changes next to the source tree.
log=build/dpkg-buildpackage.log
mkdir -p build
# Check level 4: a symbol the library exports and debian/*.symbols does not list fails the build.
DPKG_GENSYMBOLS_CHECK_LEVEL=4 dpkg-buildpackage -b --no-sign 2>&1 | tee "$log"
[ "${PIPESTATUS[0]}" -eq 0 ] || fail "dpkg-buildpackage failed"
# The tool's end-to-end cases, which the package build leaves out, against its tool.
bash ci/tool-cases.sh debian
[ -f "$changes" ] || fail "$changes was not written"
if grep -E '(warning|Warning): ' "$log" | grep -v -e '^dpkg-' -e '^dh_' -e 'lintian'; then
  fail "the package build gives compiler warnings"
fi
# Collected into build/deb for the checks below; the parent folder keeps nothing of this run.
debs=build/deb
rm -rf "$debs"
mkdir -p "$debs"
while read -r file; do
  mv "../$file" "$debs/"
done < <(sed -n '/^Files:/,/^[^ ]/s/^ [0-9a-f]\{32\} [0-9]* [^ ]* [^ ]* //p' "$changes")
mv "$changes" "$debs/corvane.changes"
mv "../corvane_${version}_${arch}.buildinfo" "$debs/" 2>/dev/null || true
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
# Locally the install may be left out; under CI it is part of the job and must run.
skip() {
  [ "${CI:-}" = true ] && fail "cannot install the packages: $*"
  echo "--- install skipped: $*"
  exit 0
}
if [ -n "$sudo" ] && ! sudo -n true 2>/dev/null; then
  skip "not root and no sudo"
fi
for p in "${packages[@]}"; do
  if known "$p"; then
    skip "$p is already installed"
  fi
done
$sudo dpkg -i "${files[@]}"
trap '$sudo dpkg --purge "${packages[@]}" >/dev/null' EXIT

consumer=build/deb-consumer
rm -rf "$consumer"
mkdir -p "$consumer"
expected=$'bmi 22.800000\nfat % 17.700000'
# The examples as libcorvane-dev installs them; nothing points at the build: the system's
# search paths must find everything.
examples=/usr/share/doc/libcorvane-dev/examples
[ -f "$examples/CMakeLists.txt" ] || fail "libcorvane-dev does not install the examples"
cp -r "$examples" "$consumer/examples"
cmake -S "$consumer/examples" -B "$consumer/cmake" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
grep -qx "Corvane_DIR:PATH=/usr/lib/.*cmake/Corvane" "$consumer/cmake/CMakeCache.txt" ||
  fail "find_package(Corvane) did not find the packaged config"
cmake --build "$consumer/cmake" >/dev/null
# The packaged corvane.pc names /usr outright, so pkg-config drops the system include folder.
cflags=$(pkg-config --cflags corvane)
[ -z "$cflags" ] || fail "pkg-config --cflags corvane gives '$cflags'"
[ -z "$(pkg-config --cflags corvane-c)" ] || fail "corvane-c.pc does not name /usr outright"
c++ -std=c++11 -Wall -Wextra -pedantic -Werror "$consumer/examples/host.cpp" -o "$consumer/pkg_config_host" \
  $(pkg-config --libs corvane)
cc -std=c99 -Wall -Wextra -pedantic -Werror "$consumer/examples/c/host.c" -o "$consumer/pkg_config_c_host" \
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
schemas=/usr/share/corvane/schemas
[ -f "$schemas/batch.schema.json" ] || fail "corvane does not install its schemas in $schemas"
man -P cat corvane 2>/dev/null | grep -q "$schemas" || zcat /usr/share/man/man1/corvane.1.gz |
  grep -q "$schemas" || fail "the man page does not name $schemas"
echo "--- corvane ${version%-*} from the package: ok"
# From / so that nothing of the checkout is importable: the package and libcorvane-c1 only.
(cd / && /usr/bin/python3 -c 'import corvane
assert corvane.__file__ == "/usr/lib/python3/dist-packages/corvane/__init__.py", corvane.__file__
assert corvane.compute(70.0, 175, 30, 500, 1).texts["fatPercent"] == "17.700000"
from importlib.metadata import version
assert version("corvane") == corvane.__version__, version("corvane")') ||
  fail "the packaged Python module fails"
echo "--- python3-corvane from the package: ok"
# The database extensions where their packages put them: SQLite loads mod_corvane by that
# path; the server finds corvane's files where pg_config says (ci/jobs/75-sql.sh runs one).
multiarch=$(dpkg-architecture -qDEB_HOST_MULTIARCH)
out=$(sqlite3 :memory: ".load /usr/lib/$multiarch/sqlite3/mod_corvane" \
  "SELECT corvane_text(70, 175, 30, 500, 1, 'fatPercent')")
[ "$out" = "17.700000" ] || fail "the packaged SQLite extension gives '$out'"
for f in "$(pg_config --pkglibdir)/corvane.so" "$(pg_config --sharedir)/extension/corvane.control"; do
  [ -f "$f" ] || fail "postgresql-15-corvane does not install $f"
done
echo "--- libsqlite3-mod-corvane and postgresql-15-corvane from the packages: ok"

$sudo dpkg --purge "${packages[@]}"
trap - EXIT
for p in "${packages[@]}"; do
  ! known "$p" || fail "$p is still known to dpkg after the purge"
done
echo "--- purged: ${packages[*]}"
