// SPDX-License-Identifier: MIT
// compute.test.mjs - the package's interface: records, rejections in the tool's words, what it
// says of its inputs and results, and the columnar call over every kind of column.
import { test } from "node:test";
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { existsSync, readFileSync } from "node:fs";
import { join } from "node:path";
import { PACKAGE, loadCorvane } from "./entry.mjs";
import { frozenInputs } from "./frozen_spread.mjs";

const corvane = await loadCorvane();
const NAMES = ["bmi", "boneMass", "musclePercent", "waterPercent", "fatPercent", "subcutaneousFatPercent",
  "proteinPercent", "visceralFatLevel", "bmr", "bodyAge", "standardWeight", "weightDifference", "fatMass",
  "leanBodyMass", "muscleMass", "proteinMass"];
const tool = process.env.CORVANE_TOOL;
const withTool = { skip: !tool || !existsSync(tool) ? "no native tool (CORVANE_TOOL)" : false };

test("the inputs and results as the C interface describes them", () => {
  const pkg = JSON.parse(readFileSync(join(PACKAGE, "package.json"), "utf8"));
  assert.equal(corvane.version, pkg.version);
  assert.deepEqual(corvane.inputs, ["weight", "height", "age", "adc", "sex"]);
  assert.deepEqual(corvane.inputInfo.map((i) => i.name), corvane.inputs);
  assert.deepEqual(corvane.inputInfo[0], { name: "weight", unit: "kg", range: "greater than 0 and at most 220 kg",
    lowest: 0, highest: 220, lowestExcluded: true, whole: false });
  assert.deepEqual(corvane.inputInfo.map((i) => i.whole), [false, true, true, true, true]);
  assert.deepEqual(corvane.results.map((r) => r.name), NAMES);
  const whole = new Set(["visceralFatLevel", "bmr", "bodyAge"]);
  assert.deepEqual(corvane.results.map((r) => r.scale), NAMES.map((n) => (whole.has(n) ? 1 : 10)));
  assert.deepEqual(corvane.results.filter((r) => r.reduction === "whole").map((r) => r.name), [...whole]);
  assert.deepEqual(corvane.results.filter((r) => r.reduction === "rounded").map((r) => r.name),
    ["fatPercent", "standardWeight", "weightDifference", "fatMass", "leanBodyMass", "muscleMass", "proteinMass"]);
  assert.deepEqual(corvane.results.filter((r) => r.mayBeNegative).map((r) => r.name), ["bmr", "standardWeight", "weightDifference"]);
  const bmr = corvane.results.find((r) => r.name === "bmr");
  assert.equal(bmr.unit, "kcal/day");
  assert.equal(bmr.formulaFromAge, 5);
  assert.equal(bmr.fixedValue, "0");
  for (const r of corvane.results) {
    for (const key of ["title", "meaning", "range"]) assert.ok(typeof r[key] === "string" && r[key] !== "", `${r.name}.${key}`);
  }
  assert.ok(Object.isFrozen(corvane.results[0]) && Object.isFrozen(corvane.inputInfo));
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

// Each rejected call names exactly the inputs at fault, in the words of the C interface (and
// of the tool, which reads the same numbers from text): wrapping or cutting an integer would
// compute a record for other inputs instead.
const REJECTED = [
  [[0, 170, 30, 500, 1], ["weight"], "weight 0 is out of range (greater than 0 and at most 220 kg)"],
  [[-0, 170, 30, 500, 1], ["weight"], "weight -0 is out of range (greater than 0 and at most 220 kg)"],
  [[NaN, 170, 30, 500, 1], ["weight"], "weight nan is out of range (greater than 0 and at most 220 kg)"],
  [[-Infinity, 170, 30, 500, 1], ["weight"], "weight -inf is out of range (greater than 0 and at most 220 kg)"],
  [[220.00000000000003, 170, 30, 500, 1], ["weight"],
    "weight 220.00000000000003 is out of range (greater than 0 and at most 220 kg)"],
  [[1e300, 170, 30, 500, 1], ["weight"], "weight 1e+300 is out of range (greater than 0 and at most 220 kg)"],
  [[70, 0, 30, 500, 1], ["height"], "height 0 is out of range (1 to 270 cm)"],
  [[70, 271, 30, 500, 1], ["height"], "height 271 is out of range (1 to 270 cm)"],
  [[70, 175.5, 30, 500, 1], ["height"], "height 175.5 is not a whole number"],
  [[70, 2 ** 32 + 175, 30, 500, 1], ["height"], "height 4294967471 is out of range (1 to 270 cm)"],
  [[70, -(2 ** 31), 30, 500, 1], ["height"], "height -2147483648 is out of range (1 to 270 cm)"],
  [[70, 170, 0, 500, 1], ["age"], "age 0 is out of range (1 to 120 years)"],
  [[70, 170, 121, 500, 1], ["age"], "age 121 is out of range (1 to 120 years)"],
  [[70, 170, 30, 0, 1], ["adc"], "adc 0 is out of range (1 to 1000)"],
  [[70, 170, 30, 1001, 1], ["adc"], "adc 1001 is out of range (1 to 1000)"],
  [[70, 170, 30, 500, 0], ["sex"], "sex 0 is out of range (1 or 2, male or female)"],
  [[70, 170, 30, 500, 3], ["sex"], "sex 3 is out of range (1 or 2, male or female)"],
  [[70, 170, 30, 500, NaN], ["sex"], "sex NaN is not a whole number"],
  [[70, Infinity, 30, 500, 1], ["height"], "height Infinity is not a whole number"],
  [[1e-5, 170, 30, 500, 3], ["sex"], "sex 3 is out of range (1 or 2, male or female)"],
  [[-5.5, -3, -1, -7, -2], ["weight", "height", "age", "adc", "sex"],
    "weight -5.5 is out of range (greater than 0 and at most 220 kg); height -3 is out of range (1 to 270 cm); " +
    "age -1 is out of range (1 to 120 years); adc -7 is out of range (1 to 1000); sex -2 is out of range (1 or 2, male or female)"],
  [[300, 170, 30.5, 2000, 1], ["weight", "age", "adc"],
    "age 30.5 is not a whole number; weight 300 is out of range (greater than 0 and at most 220 kg); " +
    "adc 2000 is out of range (1 to 1000)"],
  [[70, 1e21, 30, 500, 3], ["height", "sex"],
    "height 1e+21 is out of range (1 to 270 cm); sex 3 is out of range (1 or 2, male or female)"],
];

function rejection(inputs) {
  try {
    corvane.compute(...inputs);
  } catch (e) {
    return e;
  }
  assert.fail(`${inputs} was accepted`);
}

test("rejected inputs throw a RangeError with the sentence and the inputs at fault", () => {
  for (const [inputs, names, message] of REJECTED) {
    const e = rejection(inputs);
    assert.ok(e instanceof RangeError, `${inputs}: ${e}`);
    assert.deepEqual(e.inputs, names, `${inputs}`);
    assert.equal(e.message, message, `${inputs}`);
  }
  // The limits themselves are accepted.
  for (const inputs of [[220, 1, 1, 1, 1], [1e-300, 270, 120, 1000, 2], [5e-324, 100, 30, 500, 1]]) corvane.compute(...inputs);
});

test("the rejections' sentences are the tool's for the same numbers", withTool, () => {
  // The tool reads text, so it quotes what is not a whole number, and it has words of its own
  // for a sex that is not one (m, f, male, female) and for weights that are no number.
  const quoted = (message) => message.replace(/"([^"]*)" is not a whole number/g, "$1 is not a whole number");
  for (const [inputs, , message] of REJECTED) {
    // Numbers JavaScript spells with an exponent (1e+21) are no whole numbers to the tool.
    if (inputs.some((x) => !Number.isFinite(x) || /e/.test(String(x))) || !Number.isInteger(inputs[4])) continue;
    const flags = ["-w", "-H", "-a", "-i", "-s"].flatMap((flag, i) => [flag, Object.is(inputs[i], -0) ? "-0" : String(inputs[i])]);
    let said = "";
    try {
      execFileSync(tool, ["compute", ...flags], { stdio: ["ignore", "ignore", "pipe"] });
    } catch (e) {
      said = e.stderr.toString();
    }
    const words = quoted(said.replace(/^corvane: (measurement rejected: )?/, "").replace(/\n$/, ""));
    assert.equal(words, message, `corvane compute ${flags.join(" ")}`);
  }
});

test("inputs that are not numbers throw a TypeError", () => {
  assert.throws(() => corvane.compute("70", 170, 30, 500, 1), TypeError);
  assert.throws(() => corvane.compute(70, 170, 30, 500), TypeError);
  assert.throws(() => corvane.compute(70, 170n, 30, 500, 1), TypeError);
  assert.throws(() => corvane.compute(70, new Number(170), 30, 500, 1), TypeError);
});

function columns(rows) {
  const pick = (k) => rows.map((r) => r[k]);
  return { weight: pick(0), height: pick(1), age: pick(2), adc: pick(3), sex: pick(4) };
}

// The rows of the frozen spread with every rejected case among them.
function mixedRows(count) {
  const rows = [];
  for (let i = 0; i < count; ++i) {
    const { weight, height, age, adc, sex } = frozenInputs(i);
    rows.push([weight, height, age, adc, sex]);
  }
  REJECTED.forEach(([inputs], k) => rows.splice((k * 997) % rows.length, 0, inputs));
  return rows;
}

function assertRowsMatch(many, rows, label) {
  assert.ok(many.obesityLevel instanceof Int8Array && many.status instanceof Uint8Array);
  assert.deepEqual(Object.keys(many.values), NAMES);
  rows.forEach((inputs, i) => {
    let one;
    try {
      one = corvane.compute(...inputs);
    } catch (e) {
      const bits = e.inputs.reduce((b, name) => b | (1 << corvane.inputs.indexOf(name)), 0);
      assert.equal(many.status[i], bits, `${label}: status of row ${i}: ${inputs}`);
      assert.equal(many.obesityLevel[i], -1);
      for (const name of NAMES) assert.ok(Number.isNaN(many.values[name][i]));
      return;
    }
    assert.equal(many.status[i], 0, `${label}: row ${i}: ${inputs}`);
    assert.equal(many.obesityLevel[i], one.obesityLevel);
    for (const name of NAMES) assert.ok(Object.is(many.values[name][i], one.values[name]), `${label}: ${name} of row ${i}`);
  });
}

test("computeMany equals compute row by row over every kind of column", () => {
  const rows = mixedRows(9000); // more than two of computeMany's blocks
  const plain = columns(rows);
  const as = (Kind, name) => Kind.from(plain[name]);
  const cases = [
    ["arrays", plain],
    ["Float64Array", Object.fromEntries(Object.keys(plain).map((k) => [k, as(Float64Array, k)]))],
    // Every adc of the rows is an integer of 32 bits, so the Int32Array holds them as they are.
    ["Int32Array and Float64Array", { ...plain, weight: as(Float64Array, "weight"), height: as(Float64Array, "height"),
      age: as(Float64Array, "age"), adc: as(Int32Array, "adc"), sex: as(Float64Array, "sex") }],
  ];
  for (const [label, input] of cases) assertRowsMatch(corvane.computeMany(input), rows, label);

  // Typed arrays of every element type, over the rows whose values the type holds; a view at
  // an offset.
  const typed = [Int8Array, Uint8Array, Uint8ClampedArray, Int16Array, Uint16Array, Int32Array, Uint32Array, Float32Array];
  for (const Kind of typed) {
    const holds = (x) => new Kind([x])[0] === x;
    const fit = rows.filter(([w, ...ints]) => w === Math.fround(w) && ints.every(holds));
    assert.ok(fit.length > 10, `${Kind.name}: ${fit.length} rows`);
    const pick = (k) => {
      const buffer = new Kind(fit.length + 3);
      buffer.set(fit.map((r) => r[k]), 3);
      return buffer.subarray(3);
    };
    const input = { weight: Float32Array.from(fit.map((r) => r[0])), height: pick(1), age: pick(2), adc: pick(3), sex: pick(4) };
    assertRowsMatch(corvane.computeMany(input), fit, Kind.name);
  }
});

test("computeMany rejects what no int32 holds rather than wrap or cut it", () => {
  const n = 4;
  const input = { weight: new Float64Array(n).fill(70), height: new Uint32Array([175, 2 ** 32 - 1, 2 ** 31, 2 ** 31 - 1]),
    age: new Float32Array([30, 30.5, 30, 30]), adc: [500, 500, 500, 2 ** 32 + 500], sex: new Int8Array([1, 1, -127, 1]) };
  const many = corvane.computeMany(input);
  assert.deepEqual([...many.status], [0, 2 | 4, 2 | 16, 2 | 8]);
  assert.equal(many.values.bmi[0], corvane.compute(70, 175, 30, 500, 1).values.bmi);
});

test("computeMany's argument checks", () => {
  const one = { weight: [70], height: [170], age: [30], adc: [500], sex: [1] };
  const empty = corvane.computeMany({ weight: [], height: [], age: [], adc: [], sex: [] });
  assert.equal(empty.status.length, 0);
  assert.equal(empty.values.bmi.length, 0);
  const cases = [
    [{ ...one, sex: undefined }, TypeError, /column sex/],
    [{ ...one, sex: 1 }, TypeError, /column sex/],
    [{ ...one, weight: [70, 71] }, RangeError, /column height has 1 rows where weight has 2/],
    [{ ...one, weight: ["70"] }, TypeError, /weight\[0\] is not a number/],
    [{ ...one, adc: [500n] }, TypeError, /adc\[0\] is not a number/],
    [{ ...one, adc: new BigInt64Array([500n]) }, TypeError, /BigInt64Array/],
    [{ ...one, age: new DataView(new ArrayBuffer(8)) }, TypeError, /column age/],
    [null, TypeError, /computeMany takes \{ weight, height, age, adc, sex \}/],
  ];
  for (const [input, Kind, message] of cases) assert.throws(() => corvane.computeMany(input), (e) => e instanceof Kind && message.test(e.message));
});

test("computeMany into a previous result's arrays", () => {
  const rows = mixedRows(5000);
  const first = corvane.computeMany(columns(rows));
  const others = columns(rows.slice().reverse());
  const again = corvane.computeMany(others, { into: first });
  for (const name of NAMES) assert.equal(again.values[name], first.values[name], "the same arrays");
  assert.equal(again.status, first.status);
  assertRowsMatch(again, rows.slice().reverse(), "into");

  const one = { weight: [70], height: [170], age: [30], adc: [500], sex: [1] };
  const small = corvane.computeMany(one);
  const weight = new Float64Array([70]);
  const sharing = { ...small, values: { ...small.values, bmi: new Float64Array(weight.buffer) } };
  const cases = [
    [{ into: null }, TypeError, /into must be a result of computeMany/],
    [{ into: { ...small, status: new Int8Array(1) } }, TypeError, /into\.status must be a Uint8Array of 1 rows/],
    [{ into: { ...small, values: { ...small.values, bmr: new Float64Array(2) } } }, TypeError, /into\.values\.bmr must be a Float64Array of 1 rows/],
    [{ into: first }, TypeError, /into\.values\.bmi must be a Float64Array of 1 rows/],
  ];
  for (const [options, Kind, message] of cases) {
    assert.throws(() => corvane.computeMany(one, options), (e) => e instanceof Kind && message.test(e.message), message);
  }
  assert.throws(() => corvane.computeMany({ ...one, weight }, { into: sharing }), RangeError);
  // A subclass's own set is not the one called.
  class Lying extends Float64Array {
    set() { throw new Error("set ran"); }
  }
  const lying = { ...small, values: { ...small.values, fatPercent: new Lying(1) } };
  assert.equal(corvane.computeMany(one, { into: lying }).values.fatPercent[0], corvane.compute(70, 170, 30, 500, 1).values.fatPercent);
});

test("computeMany runs none of a typed array's own code", () => {
  // A subclass whose getters and species lie: the engine's own accessors are read instead.
  class Lying extends Float64Array {
    get length() { throw new Error("length getter ran"); }
    get buffer() { throw new Error("buffer getter ran"); }
    subarray() { throw new Error("subarray ran"); }
    static get [Symbol.species]() { throw new Error("species ran"); }
  }
  const height = new Lying(3);
  Float64Array.prototype.set.call(height, [170, 171, 300]);
  const many = corvane.computeMany({ weight: [70, 70, 70], height, age: [30, 30, 30], adc: [500, 500, 500], sex: [1, 2, 1] });
  assert.deepEqual([...many.status], [0, 0, 2]);
  assert.equal(many.values.bmi[1], corvane.compute(70, 171, 30, 500, 2).values.bmi);
});

test("instances are independent", async () => {
  const other = await loadCorvane();
  assert.notEqual(other, corvane);
  assert.deepEqual(other.compute(70, 175, 30, 500, 1), corvane.compute(70, 175, 30, 500, 1));
});
