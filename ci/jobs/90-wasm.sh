#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The npm package and the page: one emscripten build (preset wasm), the package's tests under
# Node (the frozen table, and a seeded sweep against the native tool), its TypeScript
# declarations through a strict consumer, the page's formats
# against the native tool, and the page in headless Chromium. The native tool comes from the
# release build the earlier jobs made (built here if missing).
set -euo pipefail
cd "$(dirname "$0")/../.."

cmake --preset release >/dev/null
cmake --build --preset release --target corvane
cmake --workflow --preset wasm
# A missing browser or native tool only skips tests at configure time; here they must all run.
listed=$(ctest --test-dir build/wasm -N)
for test in js.package js.types web.formats web.browser; do
  grep -q " ${test}\$" <<<"$listed" || { echo "90-wasm: the test ${test} was not configured" >&2; exit 1; }
done
