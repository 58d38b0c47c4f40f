#!/usr/bin/env node
// SPDX-License-Identifier: MIT
// node_prelude.mjs - the head of corvane.mjs, a program (npm links it as the package's bin):
// emscripten's Node branch calls require and reads __dirname, which ES modules lack; the
// WebAssembly is inlined, so the folder is never read.
import { createRequire } from "node:module";

const require = createRequire(import.meta.url);
var __dirname = "";
