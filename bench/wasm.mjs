// SPDX-License-Identifier: MIT
// wasm.mjs BUILD - times the WebAssembly builds under Node: compute() and computeMany() of the
// npm package, and `corvane batch` of the tool compiled to WebAssembly (the program the page's
// worker runs) over a generated file of a million rows. Prints each figure; asserts nothing.
//   node bench/wasm.mjs build/wasm
import { spawnSync } from "node:child_process";
import { mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join, resolve } from "node:path";

const build = resolve(process.argv[2] || "build/wasm");
const rows = 1000000;
const { loadCorvane } = await import(join(build, "js", "corvane.node.mjs"));
const corvane = await loadCorvane();

const weight = (i) => 40 + (i % 900) / 10;
const seconds = (start) => (performance.now() - start) / 1000;

let start = performance.now();
for (let i = 0; i < rows; ++i) corvane.compute(weight(i), 150 + (i % 50), 20 + (i % 60), 300 + (i % 400), 1 + (i % 2));
const one = seconds(start);

const columns = {
  weight: Float64Array.from({ length: rows }, (_, i) => weight(i)),
  height: Int32Array.from({ length: rows }, (_, i) => 150 + (i % 50)),
  age: Int32Array.from({ length: rows }, (_, i) => 20 + (i % 60)),
  adc: Int32Array.from({ length: rows }, (_, i) => 300 + (i % 400)),
  sex: Int32Array.from({ length: rows }, (_, i) => 1 + (i % 2)),
};
start = performance.now();
corvane.computeMany(columns);
const many = seconds(start);

const lines = ["id,weight,height,age,adc,sex"];
for (let i = 0; i < rows; ++i) {
  lines.push(`${i},${weight(i).toFixed(1)},${columns.height[i]},${columns.age[i]},${columns.adc[i]},${columns.sex[i]}`);
}
const work = mkdtempSync(join(tmpdir(), "corvane-bench-"));
const file = join(work, "rows.csv");
writeFileSync(file, lines.join("\n") + "\n");
start = performance.now();
const batch = spawnSync(process.execPath, [join(build, "cli", "corvane.mjs"), "batch", "-q", file],
  { maxBuffer: 1 << 30 });
const tool = seconds(start);
rmSync(work, { recursive: true, force: true });
if (batch.status !== 0) throw new Error(`corvane batch: ${batch.stderr}`);

const rate = (s) => `${(rows / s / 1e6).toFixed(2)} M rows/s`;
console.log(`compute():     ${rows} calls in ${one.toFixed(2)} s, ${rate(one)}`);
console.log(`computeMany(): ${rows} rows in ${many.toFixed(2)} s, ${rate(many)}`);
console.log(`corvane batch: ${rows} rows (${(lines.join("\n").length / 1e6).toFixed(0)} MB in, ` +
  `${(batch.stdout.length / 1e6).toFixed(0)} MB out) in ${tool.toFixed(2)} s, ${rate(tool)}, start-up included`);
