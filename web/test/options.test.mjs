// SPDX-License-Identifier: MIT
// options.test.mjs - the page's options (web/src/options.js) against the tool's --help: every
// flag the page passes is one of the command's, every choice one the tool names, and the
// default the one the tool calls its default. CORVANE_WASM_TOOL names corvane.mjs.
import { test } from "node:test";
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { readFileSync } from "node:fs";
import vm from "node:vm";

const context = {};
vm.runInNewContext(`${readFileSync(new URL("../src/options.js", import.meta.url), "utf8")}
  this.options = CORVANE_PAGE_OPTIONS;`, context);
const { options } = context;
const help = (command) =>
  execFileSync(process.execPath, [process.env.CORVANE_WASM_TOOL, command, "--help"], { encoding: "utf8" });

for (const command of ["batch", "check"]) {
  test(`${command}: the page's options are the tool's`, () => {
    const text = help(command);
    for (const option of [...options.input, ...options[command]]) {
      const line = text.split("\n").find((l) => new RegExp(`(^|[ ,])${option.flag}( |$)`).test(l));
      assert.ok(line, `${command} --help has no ${option.flag}`);
      // The option's description runs on after its line.
      const words = text.slice(text.indexOf(line)).split(/\n  -|\n\n/)[0].replace(/\s+/g, " ");
      for (const [value] of option.choices || []) {
        if (value === "") continue;
        assert.ok(words.includes(` ${value}`) || words.includes(`${value} `), `${option.flag}: the tool names no ${value}: ${words}`);
      }
      if (option.default) {
        assert.ok(words.includes(`${option.default} (default`), `${option.flag}: the tool's default is not ${option.default}: ${words}`);
      }
    }
  });
}
