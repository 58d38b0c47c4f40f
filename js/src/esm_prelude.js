// SPDX-License-Identifier: MIT
// esm_prelude.js - emscripten's Node branch reads __dirname, which ES modules lack; the
// WebAssembly is inlined, so the folder it names is never read.
var __dirname = "";
