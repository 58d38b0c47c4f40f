// SPDX-License-Identifier: MIT
// signals.test.mjs - a signal to the WebAssembly tool under Node, whose handler runs late on
// a busy main thread while the worker goes on: the old output stays and the temporary file
// goes, as with the native tool, even when the input ends just after the signal.
// CORVANE_WASM_TOOL names corvane.mjs, run with this Node.
import { test } from "node:test";
import assert from "node:assert/strict";
import { spawn } from "node:child_process";
import { once } from "node:events";
import { mkdtempSync, readdirSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { setTimeout as sleep } from "node:timers/promises";

const wasm = process.env.CORVANE_WASM_TOOL;
const busy = new URL("fixtures/busy_main_thread.mjs", import.meta.url).href;

for (const signal of ["SIGINT", "SIGTERM", "SIGHUP"]) {
  test(`${signal} before the input ends leaves the old output`, async () => {
    const folder = mkdtempSync(join(tmpdir(), "corvane-signal-"));
    try {
      const target = join(folder, "results.csv");
      writeFileSync(target, "old\n");
      const child = spawn(process.execPath, ["--import", busy, wasm, "batch", "-", "-o", target, "--jobs", "2"], {
        stdio: ["pipe", "ignore", "ignore"],
      });
      const closed = once(child, "close");
      child.stdin.write("weight,height,age,adc,sex\n" + "70,175,30,500,1\n".repeat(5000));
      for (let i = 0; i < 3000 && readdirSync(folder).length < 2; ++i) await sleep(10);
      assert.equal(readdirSync(folder).length, 2, "no temporary file");
      child.kill(signal);
      child.stdin.end();
      const [status, ended] = await closed;
      assert.deepEqual({ status, ended }, { status: null, ended: signal });
      const left = readFileSync(target, "latin1");
      assert.ok(left === "old\n", `the output was replaced: ${left.length} bytes`);
      assert.deepEqual(readdirSync(folder), ["results.csv"]);
    } finally {
      rmSync(folder, { recursive: true, force: true });
    }
  });
}
