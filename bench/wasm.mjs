// SPDX-License-Identifier: MIT
// wasm.mjs PAGE_FOLDER - times the WebAssembly build under Node: compute() and computeMany()
// of the package's interface, and the page's batch (the code its Web Worker runs) over a
// generated file of a million rows. Prints each figure; asserts nothing.
//   node bench/wasm.mjs build/wasm/web
import { readFileSync } from "node:fs";
import { createRequire } from "node:module";

const page = process.argv[2] || "build/wasm/web";
const rows = 1000000;
const source = readFileSync(`${page}/corvane-web.js`, "utf8");
const bundle = new Function("require", "__dirname", `${source}\nreturn corvaneBundle;`)(
  createRequire(import.meta.url), page)();
const corvane = await bundle.loadCorvane();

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
const file = Buffer.from(lines.join("\n") + "\n");
let bytes = 0;
start = performance.now();
bundle.batchCsv(corvane, file, (piece) => {
  bytes += piece.length;
});
const batch = seconds(start);

const rate = (s) => `${(rows / s / 1e6).toFixed(2)} M rows/s`;
console.log(`compute():     ${rows} calls in ${one.toFixed(2)} s, ${rate(one)}`);
console.log(`computeMany(): ${rows} rows in ${many.toFixed(2)} s, ${rate(many)}`);
console.log(`page batch:    ${rows} rows (${(file.length / 1e6).toFixed(0)} MB in, ${(bytes / 1e6).toFixed(0)} MB out) in ${batch.toFixed(2)} s, ${rate(batch)}`);
