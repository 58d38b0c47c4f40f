#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The npm package and the page: one emscripten build (preset wasm), the package's tests under
# Node (the frozen table, and a seeded sweep against the native tool), the page's formats
# against the native tool, and the page in headless Chromium. The native tool comes from the
# release build the earlier jobs made (built here if missing).
set -euo pipefail
cd "$(dirname "$0")/../.."

cmake --preset release >/dev/null
cmake --build --preset release --target corvane
cmake --workflow --preset wasm
