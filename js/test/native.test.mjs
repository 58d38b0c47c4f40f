// SPDX-License-Identifier: MIT
// native.test.mjs - a seeded sweep beyond the frozen table, against the native build: the
// same inputs through the native `corvane batch` and through this package. CORVANE_TOOL names
// the native tool; without it the test is skipped, but fails under CI=true.
import { test } from "node:test";
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { existsSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { loadCorvane } from "./entry.mjs";
import { frozenInputs } from "./frozen_spread.mjs";

const tool = process.env.CORVANE_TOOL;
const FIRST = 100000; // past the frozen table: records no other test checks
const ROWS = 200000;

const noTool = !tool || !existsSync(tool) ? "no native tool (CORVANE_TOOL)" : false;
const skip = process.env.CI === "true" ? false : noTool;

test("a seeded sweep equals the native records", { skip }, async () => {
  assert.ok(!noTool, `${noTool}, and under CI=true no test may be skipped`);
  const corvane = await loadCorvane();
  const dir = mkdtempSync(join(tmpdir(), "corvane-js-"));
  try {
    const rows = Array.from({ length: ROWS }, (_, i) => frozenInputs(FIRST + i));
    // String(x) is the shortest text that reads back as x, so the tool gets the same doubles.
    const csv = "weight,height,age,adc,sex\n" +
      rows.map((r) => `${r.weight},${r.height},${r.age},${r.adc},${r.sex}\n`).join("");
    writeFileSync(join(dir, "in.csv"), csv);
    execFileSync(tool, ["batch", join(dir, "in.csv"), "-o", join(dir, "out.csv"), "--quiet"]);
    const lines = readFileSync(join(dir, "out.csv"), "latin1").split("\n");
    const header = lines[0].split(",");
    const names = corvane.results.map((r) => r.name);
    const at = Object.fromEntries(header.map((name, i) => [name, i]));
    const many = corvane.computeMany({ weight: rows.map((r) => r.weight), height: rows.map((r) => r.height),
      age: rows.map((r) => r.age), adc: rows.map((r) => r.adc), sex: rows.map((r) => r.sex) });
    let differing = 0;
    let first = "";
    rows.forEach((r, i) => {
      const native = lines[i + 1].split(",");
      const wasm = corvane.compute(r.weight, r.height, r.age, r.adc, r.sex);
      const same = native[at.status] === "ok" && Number(native[at.obesityLevel]) === wasm.obesityLevel &&
        many.obesityLevel[i] === wasm.obesityLevel &&
        names.every((n) => native[at[n]] === wasm.texts[n] && many.values[n][i] === Number(native[at[n]]));
      if (!same && differing++ === 0) {
        first = `row ${i} ${JSON.stringify(r)}\n  native ${lines[i + 1]}\n  wasm   ${JSON.stringify(wasm)}`;
      }
    });
    assert.equal(differing, 0, `${differing} of ${ROWS} records differ; the first:\n${first}`);
  } finally {
    rmSync(dir, { recursive: true, force: true });
  }
});
