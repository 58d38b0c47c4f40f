// SPDX-License-Identifier: MIT
// entry.mjs - the package module under test: CORVANE_JS_ENTRY names it (node: the ES module
// for Node, cjs: the CommonJS module through require, browser: the browsers' ES module),
// from the built package in CORVANE_JS_PACKAGE (build/wasm/js by default).
import { createRequire } from "node:module";
import { fileURLToPath, pathToFileURL } from "node:url";
import { join } from "node:path";

export const PACKAGE = process.env.CORVANE_JS_PACKAGE ?? fileURLToPath(new URL("../../build/wasm/js", import.meta.url));
export const ENTRY = process.env.CORVANE_JS_ENTRY ?? "node";
export const ENTRY_FILES = { node: "corvane.node.mjs", cjs: "corvane.cjs", browser: "corvane.mjs" };
if (!(ENTRY in ENTRY_FILES)) throw new Error(`CORVANE_JS_ENTRY ${ENTRY}: one of ${Object.keys(ENTRY_FILES)}`);
export const ENTRY_FILE = join(PACKAGE, ENTRY_FILES[ENTRY]);

// A script for `node --input-type=module -e` that loads the same module and runs body with
// loadCorvane in scope.
export function entryScript(body) {
  const load = ENTRY === "cjs"
    ? `const { loadCorvane } = (await import("node:module")).createRequire(import.meta.url)(${JSON.stringify(ENTRY_FILE)});`
    : `const { loadCorvane } = await import(${JSON.stringify(pathToFileURL(ENTRY_FILE).href)});`;
  return `${load}\n${body}`;
}

export const { loadCorvane } = ENTRY === "cjs"
  ? createRequire(import.meta.url)(ENTRY_FILE)
  : await import(pathToFileURL(ENTRY_FILE).href);
