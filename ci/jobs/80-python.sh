#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The Python package: one build of the extension and the tool its Dask test compares with,
# its pytest suite through ctest (pytest's exit status 5, no test collected, fails it like
# any other), then an install into a fresh prefix imported from there, without the build tree.
set -euo pipefail
cd "$(dirname "$0")/../.."

cmake --workflow --preset python

work=$(mktemp -d "${TMPDIR:-/tmp}/corvane-python.XXXXXX")
trap 'rm -rf "$work"' EXIT
prefix="$work/prefix"
cmake --install build/python --component CRuntime --prefix "$prefix" >/dev/null
cmake --install build/python --component Python --prefix "$prefix" >/dev/null
site="$prefix/lib/python3/dist-packages"
[ -f "$site/corvane/py.typed" ] || { echo "80-python: no package in $site" >&2; exit 1; }

# From a folder outside the checkout, so nothing but the install can be imported.
cd "$work"
env -u LD_LIBRARY_PATH PYTHONPATH="$site" /usr/bin/python3 - "$prefix" <<'PY'
import os, sys
import corvane
prefix = os.path.realpath(sys.argv[1])
assert os.path.realpath(corvane.__file__).startswith(prefix), corvane.__file__
# The C library the extension loaded is the installed one, found through its RUNPATH.
with open("/proc/self/maps") as maps:
    libraries = {line.split()[-1] for line in maps if "libcorvane_c" in line}
assert libraries and all(os.path.realpath(l).startswith(prefix) for l in libraries), libraries
assert corvane.compute(70.0, 175, 30, 500, 1).texts["fatPercent"] == "17.700000"
print("--- installed package imported from", os.path.dirname(corvane.__file__))
PY
