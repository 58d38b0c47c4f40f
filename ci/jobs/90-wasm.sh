#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The npm package, the tool compiled to WebAssembly and the page: one emscripten build (preset
# wasm), the package's tests under Node for each of its modules (the frozen table, a seeded
# sweep against the native tool, the rejections' words against the tool's, the module's memory
# under re-entrant and failing calls), its packed tarball as users get it (installed into a
# fresh folder, imported, required, bundled by esbuild and vite from test/bundle/package-lock.json
# and run in headless Chromium), its TypeScript declarations through strict consumers; the
# WebAssembly tool under Node against the native one byte for byte (cli.wasm.compare), then the
# tool's own test cases run through it, and the million-row digests; the page's options against
# the tool's help, and the page in headless Chromium with axe-core (web/test/package-lock.json).
# The page's heavy files too (web.browser_large: 2 M rows with the browser's memory, a 200 MB
# record). The native tool comes from the release build the earlier jobs made (built here if
# missing).
set -euo pipefail
cd "$(dirname "$0")/../.."

# npm comes with the machine's Node.js (it packs the tarball and installs the test tools).
command -v npm >/dev/null || { echo "90-wasm: no npm beside node" >&2; exit 1; }
cmake --preset release >/dev/null
cmake --build --preset release --target corvane corvane_cli_tests corvane_cli_digest_test
# From a clean tree, built as a user types it: the build steps find Debian's node modules
# themselves, without the preset's environment.
rm -rf build/wasm
cmake --preset wasm
env -u NODE_PATH cmake --build build/wasm
ctest --preset wasm
# A missing browser or native tool only skips tests at configure time; here they must all run.
listed=$(ctest --test-dir build/wasm -N)
for test in js.package.node js.package.cjs js.package.browser js.tarball js.types cli.wasm.compare \
  cli.wasm.signals web.options web.npm web.browser web.browser_large; do
  grep -q " ${test}\$" <<<"$listed" || { echo "90-wasm: the test ${test} was not configured" >&2; exit 1; }
done

# The tool's own cases, which run it by path, through the WebAssembly build under Node; all but
# those about what that build has not: threads, locales, a limit on the process's address
# space (Node reserves far more than the tool), and the internals' unit tests, which run no
# tool. Signals during a run are taken by the host's main thread (cli/wasm/node_main.mjs;
# cli.wasm.signals takes them late, on a busy one). The million-row
# digests (label slow, 40 s on two cores) pass too: run them by hand with -L slow.
not_applicable='^cli\.(unit|reference)\.|NoThreadsNoOutput|^cli\.Locale\.'
not_applicable+='|WideRowsFitInBoundedMemory'
# Nor what Node's streams decide for it: a terminal's hang-up, a slow pipe read ahead, a
# closed standard output.
not_applicable+='|^cli\.Terminal\.(TheProgressLine|RowsFromASlowPipe|AClosedOrFull)'
CORVANE_TOOL="$PWD/build/wasm/cli/corvane-node" ctest --test-dir build/release --parallel "$(nproc)" -R '^cli\.' \
  -E "$not_applicable" -LE slow --output-on-failure --no-tests=error
