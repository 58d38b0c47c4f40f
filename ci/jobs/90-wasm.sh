#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The npm package and the page: one emscripten build (preset wasm), the package's tests under
# Node for each of its modules (the frozen table, a seeded sweep against the native tool, the
# rejections' words against the tool's, the module's memory under re-entrant and failing
# calls), its packed tarball as users get it (installed into a fresh folder, imported,
# required, bundled by esbuild and vite from test/bundle/package-lock.json and run in headless
# Chromium), its TypeScript declarations through strict consumers, the page's formats against
# the native tool, and the page in headless Chromium. The native tool comes from the release
# build the earlier jobs made (built here if missing).
set -euo pipefail
cd "$(dirname "$0")/../.."

# npm comes with the machine's Node.js (it packs the tarball and installs the bundlers).
command -v npm >/dev/null || { echo "90-wasm: no npm beside node" >&2; exit 1; }
cmake --preset release >/dev/null
cmake --build --preset release --target corvane
cmake --workflow --preset wasm
# A missing browser or native tool only skips tests at configure time; here they must all run.
listed=$(ctest --test-dir build/wasm -N)
for test in js.package.node js.package.cjs js.package.browser js.tarball js.types web.formats web.browser; do
  grep -q " ${test}\$" <<<"$listed" || { echo "90-wasm: the test ${test} was not configured" >&2; exit 1; }
done
