// SPDX-License-Identifier: MIT
// frozen.test.mjs - the 100,000 frozen records of the native build, byte for byte under this
// JavaScript engine: one digest per block of 50 records, and the sample of whole records.
import { test } from "node:test";
import assert from "node:assert/strict";
import { readFileSync } from "node:fs";
import { loadCorvane } from "../corvane.mjs";
import { FROZEN_BLOCK_SIZE, FROZEN_RECORDS, canonicalLine, fnv1a, frozenInputs, hex64 } from "./frozen_spread.mjs";

const corvane = await loadCorvane();

function table(name) {
  const rows = new Map();
  for (const line of readFileSync(new URL(name, import.meta.url), "latin1").split("\n")) {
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
