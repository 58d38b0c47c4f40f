#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The database extensions: both built by the release build (a missing one fails here), the
# SQLite tests through CTest, the PostgreSQL tests against a server they start themselves
# (a private copy of the installation, a Unix socket only, as nobody under root), and the
# install rules of the SQLite and PostgreSQL components.
set -euo pipefail
cd "$(dirname "$0")/../.."
fail() { echo "75-sql: $*" >&2; exit 1; }

cmake --preset release >/dev/null
cmake --build --preset release
build=build/release
for f in sql/sqlite/mod_corvane.so sql/postgresql/corvane.so sql/postgresql/corvane.control \
         sql/postgresql/corvane--1.2.0.sql cli/corvane; do
  [ -f "$build/$f" ] || fail "$build/$f was not built: see the Corvane lines of the configure step"
done
ctest --test-dir "$build" --label-regex sql --output-on-failure --no-tests=error
CORVANE_BUILD_DIR="$build" PYTHONDONTWRITEBYTECODE=1 \
  /usr/bin/python3 -m pytest -q -p no:cacheprovider sql/tests/test_postgresql.py

work=$(mktemp -d "${TMPDIR:-/tmp}/corvane-sql.XXXXXX")
trap 'rm -rf "$work"' EXIT
# The PostgreSQL files go where pg_config says, under DESTDIR as a package build puts them.
DESTDIR="$work/stage" cmake --install "$build" --component PostgreSQL >/dev/null
for f in "$(pg_config --pkglibdir)/corvane.so" "$(pg_config --sharedir)/extension/corvane.control" \
         "$(pg_config --sharedir)/extension/corvane--1.2.0.sql"; do
  [ -f "$work/stage$f" ] || fail "the PostgreSQL component does not install $f"
done
# An install of everything into a prefix leaves the server's folders alone.
cmake --install "$build" --prefix "$work/all" >/dev/null
[ -z "$(find "$work/all" -name 'corvane.so' -o -name 'corvane.control')" ] ||
  fail "a plain install carries the PostgreSQL files"
# The SQLite module from a prefix finds the C library beside it, with no LD_LIBRARY_PATH.
cmake --install "$build" --prefix "$work/prefix" --component SQLite >/dev/null
cmake --install "$build" --prefix "$work/prefix" --component CRuntime >/dev/null
module=$(find "$work/prefix" -name mod_corvane.so)
[ -n "$module" ] || fail "the SQLite component does not install mod_corvane.so"
out=$(env -u LD_LIBRARY_PATH sqlite3 :memory: ".load ${module%.so}" \
  "SELECT corvane_text(70, 175, 30, 500, 1, 'fatPercent')")
[ "$out" = "17.700000" ] || fail "the installed mod_corvane gives '$out'"
echo "--- installed components SQLite ($module) and PostgreSQL: ok"
