// SPDX-License-Identifier: MIT
// frozen.test.mjs - the 100,000 frozen records of the native build, byte for byte under this
// JavaScript engine: one digest per block of 50 records, the sample of whole records, and
// computeMany's values of every record.
import { test } from "node:test";
import assert from "node:assert/strict";
import { readFileSync } from "node:fs";
import { loadCorvane } from "./entry.mjs";
import { FROZEN_BLOCK_SIZE, FROZEN_RECORDS, canonicalLine, fnv1a, frozenInputs, hex64 } from "./frozen_spread.mjs";

const corvane = await loadCorvane();

function table(name) {
  const rows = new Map();
  for (const line of readFileSync(new URL(`../../tests/frozen/${name}`, import.meta.url), "latin1").split("\n")) {
    if (line === "" || line.startsWith("#")) continue;
    const blank = line.indexOf(" ");
    rows.set(Number(line.slice(0, blank)), line.slice(blank + 1));
  }
  return rows;
}

function recordLine(index) {
  const inputs = frozenInputs(index);
  const { weight, height, age, adc, sex } = inputs;
  return canonicalLine(corvane.compute(weight, height, age, adc, sex), inputs);
}

test("the sample's whole records are identical", () => {
  const sample = table("frozen_sample.txt");
  assert.equal(sample.size, 100);
  for (const [index, expected] of sample) {
    assert.equal(recordLine(index), expected, `record ${index} ${JSON.stringify(frozenInputs(index))}`);
  }
});

test("every block digest is identical", () => {
  const digests = table("frozen_digests.txt");
  assert.equal(digests.size, FROZEN_RECORDS / FROZEN_BLOCK_SIZE);
  const differing = [];
  for (const [block, expected] of digests) {
    let hash = fnv1a("");
    for (let i = block * FROZEN_BLOCK_SIZE; i < (block + 1) * FROZEN_BLOCK_SIZE; ++i) {
      hash = fnv1a(recordLine(i) + "\n", hash);
    }
    if (hex64(hash) !== expected) differing.push(block);
  }
  // The first differing block in full: compare with `corvane_frozen_table block N` natively.
  const detail = differing.length === 0 ? "" :
    Array.from({ length: FROZEN_BLOCK_SIZE }, (_, k) => {
      const i = differing[0] * FROZEN_BLOCK_SIZE + k;
      return `${i} ${JSON.stringify(frozenInputs(i))}\n  ${recordLine(i)}`;
    }).join("\n");
  assert.deepEqual(differing, [], `${differing.length} blocks differ; block ${differing[0]}:\n${detail}`);
});

test("computeMany gives every record's values", () => {
  const rows = Array.from({ length: FROZEN_RECORDS }, (_, i) => frozenInputs(i));
  const column = (name, Kind) => Kind.from(rows, (r) => r[name]);
  const many = corvane.computeMany({ weight: column("weight", Float64Array), height: column("height", Int32Array),
    age: column("age", Float64Array), adc: column("adc", Int32Array), sex: rows.map((r) => r.sex) });
  const names = corvane.results.map((r) => r.name);
  const differing = [];
  rows.forEach(({ weight, height, age, adc, sex }, i) => {
    const one = corvane.compute(weight, height, age, adc, sex);
    const same = many.status[i] === 0 && many.obesityLevel[i] === one.obesityLevel &&
      names.every((n) => Object.is(many.values[n][i], Number(one.texts[n])));
    if (!same) differing.push(i);
  });
  assert.deepEqual(differing.slice(0, 10), [], `${differing.length} records differ`);
});
