// SPDX-License-Identifier: MIT
// compute.test.mjs - the package's interface: records, rejections and the columnar call.
import { test } from "node:test";
import assert from "node:assert/strict";
import { readFileSync } from "node:fs";
import { loadCorvane } from "../corvane.mjs";
import { frozenInputs } from "./frozen_spread.mjs";

const corvane = await loadCorvane();
const NAMES = ["bmi", "boneMass", "musclePercent", "waterPercent", "fatPercent", "subcutaneousFatPercent",
  "proteinPercent", "visceralFatLevel", "bmr", "bodyAge", "standardWeight", "weightDifference", "fatMass",
  "leanBodyMass", "muscleMass", "proteinMass"];

test("version and results come from the library", () => {
  const pkg = JSON.parse(readFileSync(new URL("../package.json", import.meta.url), "utf8"));
  assert.equal(corvane.version, pkg.version);
  assert.deepEqual(corvane.results.map((r) => r.name), NAMES);
  assert.deepEqual(corvane.results.map((r) => r.scale), NAMES.map((n) => (/^(visceralFatLevel|bmr|bodyAge)$/.test(n) ? 1 : 10)));
  assert.equal(corvane.results.find((r) => r.name === "bmr").unit, "kcal/day");
});

// Inputs, then the texts that show each case's point, then the obesity level.
const GOLDEN = [
  [[70.0, 170, 30, 500, 1], { bmi: "24.200000", fatPercent: "20.500000", musclePercent: "50.700000",
    proteinPercent: "17.000000", visceralFatLevel: "8", bmr: "1509", bodyAge: "31", standardWeight: "63.000000",
    weightDifference: "7.000000", fatMass: "14.400000", leanBodyMass: "55.600000", muscleMass: "35.500000",
    proteinMass: "11.900000" }, 3],
  [[16.0, 100, 4, 500, 1], { visceralFatLevel: "1", bmr: "0", bodyAge: "4", fatPercent: "5.000000",
    musclePercent: "5.000000", proteinPercent: "10.000000", fatMass: "0.800000" }, 3],
  [[8.0, 60, 120, 1000, 2], { bmi: "22.200000", visceralFatLevel: "19", bmr: "-72", bodyAge: "122" }, undefined],
  [[220, 1, 30, 500, 1], { bmi: "2200000.000000" }, undefined],
  [[69.94, 180, 30, 500, 1], { weightDifference: "0.000000" }, undefined],
  [[69.84, 180, 30, 500, 1], { weightDifference: "-0.100000" }, undefined],
  [[10.0, 1, 30, 500, 1], { standardWeight: "-55.200000", weightDifference: "65.200000" }, 0],
  [[10.0, 80, 30, 500, 1], { standardWeight: "0.000000", weightDifference: "10.000000" }, 4],
  [[48.0, 170, 30, 500, 2], { weightDifference: "-11.900000" }, 1],
  [[0.05, 270, 30, 500, 1], { bmi: "0.000000" }, undefined],
];

test("golden records", () => {
  for (const [inputs, texts, obesityLevel] of GOLDEN) {
    const r = corvane.compute(...inputs);
    assert.deepEqual(Object.keys(r.texts), NAMES);
    for (const [name, text] of Object.entries(texts)) {
      assert.equal(r.texts[name], text, `${name} of ${inputs}`);
    }
    if (obesityLevel !== undefined) assert.equal(r.obesityLevel, obesityLevel, `obesityLevel of ${inputs}`);
    for (const name of NAMES) assert.equal(r.values[name], Number(r.texts[name]), `${name} value of ${inputs}`);
  }
});

// Each rejected call names exactly the inputs at fault; wrapping or cutting an integer would
// compute a record for other inputs instead.
const REJECTED = [
  [[0, 170, 30, 500, 1], ["weight"]],
  [[-0, 170, 30, 500, 1], ["weight"]],
  [[NaN, 170, 30, 500, 1], ["weight"]],
  [[220.0001, 170, 30, 500, 1], ["weight"]],
  [[Infinity, 170, 30, 500, 1], ["weight"]],
  [[70, 0, 30, 500, 1], ["height"]],
  [[70, 271, 30, 500, 1], ["height"]],
  [[70, 175.5, 30, 500, 1], ["height"]],
  [[70, 2 ** 32 + 175, 30, 500, 1], ["height"]],
  [[70, 170, 0, 500, 1], ["age"]],
  [[70, 170, 121, 500, 1], ["age"]],
  [[70, 170, 30, 0, 1], ["adc"]],
  [[70, 170, 30, 1001, 1], ["adc"]],
  [[70, 170, 30, 500, 0], ["sex"]],
  [[70, 170, 30, 500, 3], ["sex"]],
  [[70, 170, 30, 500, NaN], ["sex"]],
  [[1e-5, 170, 30, 500, 3], ["sex"]],
  [[-5.5, -3, -1, -7, -2], ["weight", "height", "age", "adc", "sex"]],
  [[300, 170, 30, 2000, 1], ["weight", "adc"]],
];

test("rejected inputs throw a RangeError naming them", () => {
  for (const [inputs, names] of REJECTED) {
    assert.throws(() => corvane.compute(...inputs), (e) => {
      assert.ok(e instanceof RangeError, `${inputs}: ${e}`);
      assert.deepEqual(e.inputs, names, `${inputs}`);
      for (const name of names) assert.match(e.message, new RegExp(name));
      return true;
    });
  }
  // The limits themselves are accepted.
  for (const inputs of [[220, 1, 1, 1, 1], [1e-300, 270, 120, 1000, 2]]) corvane.compute(...inputs);
});

test("inputs that are not numbers throw a TypeError", () => {
  assert.throws(() => corvane.compute("70", 170, 30, 500, 1), TypeError);
  assert.throws(() => corvane.compute(70, 170, 30, 500), TypeError);
  assert.throws(() => corvane.compute(70, 170n, 30, 500, 1), TypeError);
});

function columns(rows) {
  const pick = (k) => rows.map((r) => r[k]);
  return { weight: pick(0), height: pick(1), age: pick(2), adc: pick(3), sex: pick(4) };
}

test("computeMany equals compute row by row, rejected rows NaN and -1", () => {
  const rows = [];
  for (let i = 0; i < 3000; ++i) {
    const { weight, height, age, adc, sex } = frozenInputs(i);
    rows.push([weight, height, age, adc, sex]);
  }
  for (const [inputs] of REJECTED) rows.splice(rows.length >> 1, 0, inputs);
  const plain = columns(rows);
  const typed = { weight: Float64Array.from(plain.weight), height: Float64Array.from(plain.height),
    age: Int32Array.from(plain.age), adc: Float64Array.from(plain.adc), sex: Float64Array.from(plain.sex) };
  for (const input of [plain, typed]) {
    const many = corvane.computeMany(input);
    assert.ok(many.obesityLevel instanceof Int8Array && many.status instanceof Uint8Array);
    assert.deepEqual(Object.keys(many.values), NAMES);
    rows.forEach((inputs, i) => {
      let one;
      try {
        one = corvane.compute(...inputs);
      } catch (e) {
        const bits = e.inputs.reduce((b, name) => b | (1 << corvane.inputs.indexOf(name)), 0);
        assert.equal(many.status[i], bits, `status of row ${i}: ${inputs}`);
        assert.equal(many.obesityLevel[i], -1);
        for (const name of NAMES) assert.ok(Number.isNaN(many.values[name][i]));
        return;
      }
      assert.equal(many.status[i], 0, `row ${i}: ${inputs}`);
      assert.equal(many.obesityLevel[i], one.obesityLevel);
      for (const name of NAMES) assert.equal(many.values[name][i], one.values[name], `${name} of row ${i}`);
    });
  }
});

test("computeMany across its internal blocks, and its argument checks", () => {
  const n = 150001;
  const cols = { weight: new Float64Array(n).fill(70), height: new Int32Array(n).fill(170),
    age: new Int32Array(n).fill(30), adc: new Int32Array(n).fill(500), sex: new Uint8Array(n).fill(1) };
  cols.sex[n - 1] = 3;
  cols.weight[65536] = 47.9;
  const many = corvane.computeMany(cols);
  assert.equal(many.values.fatPercent[0], 20.5);
  assert.equal(many.values.fatPercent[n - 2], 20.5);
  assert.equal(many.status[n - 1], 16);
  assert.equal(many.values.weightDifference[65536], corvane.compute(47.9, 170, 30, 500, 1).values.weightDifference);

  const empty = corvane.computeMany({ weight: [], height: [], age: [], adc: [], sex: [] });
  assert.equal(empty.status.length, 0);
  assert.throws(() => corvane.computeMany({ weight: [70], height: [170], age: [30], adc: [500] }), TypeError);
  assert.throws(() => corvane.computeMany({ weight: [70, 71], height: [170], age: [30], adc: [500], sex: [1] }), RangeError);
  assert.throws(() => corvane.computeMany({ weight: ["70"], height: [170], age: [30], adc: [500], sex: [1] }), TypeError);
});

test("instances are independent", async () => {
  const other = await loadCorvane();
  assert.deepEqual(other.compute(70, 175, 30, 500, 1), corvane.compute(70, 175, 30, 500, 1));
});
