// SPDX-License-Identifier: MIT
// compute_many.mjs [PACKAGE_MODULE] [ROWS] - computeMany against the plain JavaScript
// transcription of the formulas (transcription.mjs), side by side in one process on the same
// columns, in alternating rounds; then every row of both compared bit for bit, so the
// baseline timed is an exact one. Also timed: the floor both share, allocating and writing
// the columns they return (mostly the first touch of their pages); and both again into the
// columns of their previous round (options.into), where that floor is gone. Prints the
// figures; asserts nothing but that equality. ROUNDS (3) sets the rounds. Each figure is the
// best round's, in the process's processor time (user and system: the kernel's first touch of
// pages is system time), which other load on a shared machine disturbs less than wall time;
// the wall times follow in brackets.
//   node js/bench/compute_many.mjs build/wasm/js/corvane.node.mjs 10000000
import { pathToFileURL } from "node:url";
import { resolve } from "node:path";
import { transcribedComputeMany } from "./transcription.mjs";

const modulePath = process.argv[2] || "build/wasm/js/corvane.node.mjs";
const rows = Number(process.argv[3] || 10_000_000);
const rounds = Number(process.env.ROUNDS || 3);
const { loadCorvane } = await import(pathToFileURL(resolve(modulePath)).href);
const corvane = await loadCorvane();

// Measurements as scales see them (a seeded xorshift), one row in a hundred with an input
// out of range.
function measurements(n, IntColumn) {
  let state = 0x9e3779b9;
  const next = () => {
    state ^= state << 13;
    state ^= state >>> 17;
    state ^= state << 5;
    return (state >>> 0) / 4294967296;
  };
  const c = { weight: new Float64Array(n), height: new IntColumn(n), age: new IntColumn(n),
    adc: new IntColumn(n), sex: new IntColumn(n) };
  for (let i = 0; i < n; ++i) {
    const height = 100 + Math.floor(next() * 111);
    const bmi = 12 + next() * 33;
    c.height[i] = height;
    c.weight[i] = Math.round((bmi * height * height) / 100) / 100;
    c.age[i] = 1 + Math.floor(next() * 120);
    c.adc[i] = 150 + Math.floor(next() * 751);
    c.sex[i] = 1 + Math.floor(next() * 2);
    if (i % 100 === 37) c.adc[i] = 0;
  }
  return c;
}

function sameBits(a, b) {
  const names = Object.keys(a.values);
  let differing = 0;
  for (const name of names) {
    const x = new BigUint64Array(a.values[name].buffer);
    const y = new BigUint64Array(b.values[name].buffer);
    for (let i = 0; i < x.length; ++i) if (x[i] !== y[i]) ++differing;
  }
  for (const key of ["obesityLevel", "status"]) {
    for (let i = 0; i < a[key].length; ++i) if (a[key][i] !== b[key][i]) ++differing;
  }
  return differing;
}

// What both return, allocated and written as computeMany writes it: block by block, each
// block's rows into every column in turn.
function outputsAlone({ weight }) {
  const n = weight.length;
  const block = new Float64Array(4096).fill(1.5);
  const values = corvane.results.map(() => new Float64Array(n));
  const obesityLevel = new Int8Array(n);
  const status = new Uint8Array(n);
  const levels = new Int8Array(block.length).fill(2);
  const accepted = new Uint8Array(block.length);
  for (let first = 0; first < n; first += block.length) {
    const rows = Math.min(block.length, n - first);
    for (const column of values) column.set(block.subarray(0, rows), first);
    obesityLevel.set(levels.subarray(0, rows), first);
    status.set(accepted.subarray(0, rows), first);
  }
  return { values, obesityLevel, status };
}

const candidates = [["computeMany", (c, into) => corvane.computeMany(c, { into })],
  ["JavaScript transcription", (c, into) => transcribedComputeMany(c, { into })], ["the outputs alone", outputsAlone]];

function timed(columns, reuse) {
  const times = candidates.map(() => []);
  const walls = candidates.map(() => []);
  const last = [];
  for (let round = 0; round < rounds; ++round) {
    candidates.forEach(([, run], k) => {
      if (reuse && k === 2) return;
      const into = reuse ? last[k] : undefined;
      last[k] = undefined; // the previous round's columns go before the next are made
      const start = performance.now();
      const cpu = process.cpuUsage();
      last[k] = run(columns, into);
      const { user, system } = process.cpuUsage(cpu);
      walls[k].push((performance.now() - start) / 1000);
      times[k].push((user + system) / 1e6);
    });
  }
  const differing = sameBits(last[0], last[1]);
  if (differing !== 0) throw new Error(`the transcription differs from the package in ${differing} values`);
  return { times, walls };
}

const report = ({ times, walls }, k) => {
  const best = Math.min(...times[k]);
  return `${best.toFixed(3)} s  ${(rows / best / 1e6).toFixed(1)} M rows/s  (wall ${walls[k].map((t) => t.toFixed(3)).join(" ")})`;
};
for (const [label, IntColumn] of [["Int32Array", Int32Array], ["Float64Array", Float64Array]]) {
  const columns = measurements(rows, IntColumn);
  const fresh = timed(columns, false);
  const reused = timed(columns, true);
  const best = ({ times }) => times.map((t) => Math.min(...t));
  const [many, js, floor] = best(fresh);
  const [manyInto, jsInto] = best(reused);
  console.log(`${rows} rows, integer inputs as ${label}, best of ${rounds} rounds (every value of both identical):`);
  candidates.forEach(([name], k) => console.log(`  ${name.padEnd(32)} ${report(fresh, k)}`));
  candidates.slice(0, 2).forEach(([name], k) => console.log(`  ${(name + ", into").padEnd(32)} ${report(reused, k)}`));
  console.log(`  transcription / computeMany: ${(js / many).toFixed(2)} x new columns, ` +
    `${((js - floor) / (many - floor)).toFixed(2)} x beyond the outputs alone, ${(jsInto / manyInto).toFixed(2)} x into`);
}
