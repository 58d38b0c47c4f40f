// SPDX-License-Identifier: MIT
// transcription.mjs - the baseline computeMany is measured against: the model's formulas
// written out in plain JavaScript, one row at a time, into the same Float64Array columns. It
// is exact (JavaScript numbers are IEEE doubles, each operation rounded on its own), which the
// benchmark checks against the package on every row it times; it is not part of the package.

// A cut toward zero to 32 bits, as the C cast: `| 0`, never Math.trunc, whose -0 would
// divide to -0 where the library gives 0.
const truncateToTenth = (x) => (x * 10) | 0;
const roundToTenth = (x) => ((x * 10) + 0.5) | 0;
const roundHalfTowardZero = (x) => (x + 0.5) | 0;
const isInt32 = (x) => (x | 0) === x; // -0 included, as 0

export const RESULT_NAMES = ["bmi", "boneMass", "musclePercent", "waterPercent", "fatPercent",
  "subcutaneousFatPercent", "proteinPercent", "visceralFatLevel", "bmr", "bodyAge", "standardWeight",
  "weightDifference", "fatMass", "leanBodyMass", "muscleMass", "proteinMass"];

// Writes row i of the shown values (counts of tenths, or whole numbers) into v[0..15] and
// returns the obesity level. The inputs are accepted ones.
function evaluate(weight, height, age, adc, sex, v) {
  const male = sex === 1;
  const metres = height / 100;
  const square = metres * metres;
  const bmiCount = truncateToTenth(weight / square);
  const bmi = bmiCount / 10;
  const a = adc;

  let bone = 1, muscle = 5, fat = 5, water = 60;
  if (age >= 10) {
    // bone mass
    let raw;
    if (male) {
      let t = a * 0.00055;
      t = 2 - t;
      t = t * metres;
      t = t + weight * 0.015;
      if (age < 15) {
        t = t + age * 0.035;
        raw = t - 1.79;
      } else {
        raw = t - 1.15;
      }
    } else {
      let t = a * 0.00284;
      t = 4.99 - t;
      t = t * metres;
      let w = a * 0.000022;
      w = w * weight;
      t = t + w;
      t = t + a * 0.0012;
      raw = t - 4.45;
    }
    const lower = weight * 0.02;
    if (raw < lower) raw = lower;
    const upper = weight * 0.15;
    if (raw > upper) raw = upper;
    if (raw < 1) raw = 1;
    bone = raw;

    // muscle percentage
    const younger = age < 16;
    let t = a * (male ? 0.031 : 0.032);
    t = (male ? 49.64 : 55.76) - t;
    t = t * metres;
    let w = a * (male ? 0.0001262 : 0.0001555);
    w = w + (male ? 0.2196 : 0.0448);
    w = w * weight;
    t = t + w;
    if (male) {
      t = t + a * 0.018;
      if (younger) {
        t = t + age * 0.52;
        raw = t - 46.5;
      } else {
        raw = t - 36.12;
      }
    } else {
      t = t + a * (younger ? 0.0225 : 0.026);
      raw = t - (younger ? 44.41 : 45.51);
    }
    if (raw > 75) raw = 75;
    if (raw < 15) raw = 15;
    muscle = raw;
  }
  if (age >= 5) {
    let d = a * (male ? 2.688 : 2.467);
    d = d - (male ? 78.28 : 75.37);
    d = d * bmi;
    let raw = 1000000 / d;
    raw = raw - (male ? 10058 : 14215) / a;
    raw = raw - age * (male ? 0.05 : 0.034);
    raw = raw + (male ? 47.1 : 43.2);
    if (raw < 20) raw = 20;
    if (raw > 70) raw = 70;
    water = raw;
  }
  if (age >= 10) {
    let common = (male ? 13176 : 18911) / a;
    let d = a * (male ? 1.966 : 1.803);
    d = d - (male ? 58.46 : 45.22);
    d = d * bmi;
    common = common - 1000000 / d;
    let raw;
    if (age < 15) {
      raw = common - age * (male ? 1.8 : 0.485);
      raw = raw + (male ? 67.04 : 49.1);
    } else {
      raw = common + age * (male ? 0.067 : 0.046);
      raw = raw + (male ? 36.79 : 41.5);
    }
    if (raw > 50) raw = 50;
    if (raw < 5) raw = 5;
    fat = raw;
  }

  let subcutaneous = 10, protein = 10, visceral = 1, bmr = 0, bodyAge = age;
  if (age >= 5) {
    let s = fat * (male ? 0.898 : 0.876);
    if (!male) s = s + 1.66;
    if (s < 10) s = 10;
    subcutaneous = s;

    const boneRatio = bone / weight;
    let t = 100 - fat;
    t = t - water;
    t = t - boneRatio;
    let p = t * (male ? 0.8 : 0.75);
    if (p < 10) p = 10;
    if (p > 50) p = 50;
    protein = p;

    let sum = weight * (male ? 0.224 : 0.183);
    sum = sum - metres * (male ? 25.58 : 15.34);
    sum = sum + age * (male ? 0.151 : 0.063);
    sum = sum + adc * 0.005;
    sum = sum + (male ? 29 : 14.2);
    visceral = roundHalfTowardZero(sum);
    if (visceral < 1) visceral = 1;
    else if (visceral > 20) visceral = 20;

    let heightFactor = a * (male ? 0.88 : 0.989);
    heightFactor = (male ? 1350 : 1459) - heightFactor;
    let weightFactor = a * (male ? 0.0015 : 0.00307);
    weightFactor = weightFactor + (male ? 9.937 : 7.194);
    let rate = heightFactor * metres;
    rate = rate + weightFactor * weight;
    rate = rate + (male ? 3088 : 3105) / age;
    rate = rate + a * (male ? 0.748 : 0.923);
    rate = rate - (male ? 1263 : 1386);
    bmr = roundHalfTowardZero(rate);

    if (age >= 18) {
      const reference = male ? 22 : 21.2;
      const difference = bmi - reference;
      const slope = reference > bmi ? 0.04 : 0.02;
      let estimate = difference * slope;
      estimate = estimate + 1;
      estimate = estimate * age;
      const lowest = age - 10;
      const highest = age + 10;
      if (lowest > estimate) estimate = lowest;
      if (highest < estimate) estimate = highest;
      bodyAge = roundHalfTowardZero(estimate);
    }
  }

  const fatCount = roundToTenth(fat);
  const muscleCount = truncateToTenth(muscle);
  const proteinCount = truncateToTenth(protein);
  const standardCount = roundToTenth((height - (male ? 80 : 70)) * (male ? 0.7 : 0.6));
  const standard = standardCount / 10;
  const difference = weight - standard;
  const deviation = (difference / standard) * 100;
  const fatMassCount = roundToTenth((weight * (fatCount / 10)) / 100);

  v[0] = bmiCount;
  v[1] = truncateToTenth(bone);
  v[2] = muscleCount;
  v[3] = truncateToTenth(water);
  v[4] = fatCount;
  v[5] = truncateToTenth(subcutaneous);
  v[6] = proteinCount;
  v[7] = visceral;
  v[8] = bmr;
  v[9] = bodyAge;
  v[10] = standardCount;
  v[11] = roundToTenth(difference);
  v[12] = fatMassCount;
  v[13] = roundToTenth(weight - fatMassCount / 10);
  v[14] = roundToTenth((weight * (muscleCount / 10)) / 100);
  v[15] = roundToTenth((weight * (proteinCount / 10)) / 100);

  if (deviation < -20) return 0;
  if (-20 <= deviation && deviation < -10) return 1;
  if (-10 <= deviation && deviation <= 10) return 2;
  if (10 < deviation && deviation <= 20) return 3;
  return 4;
}

const SCALES = RESULT_NAMES.map((name) => (/^(visceralFatLevel|bmr|bodyAge)$/.test(name) ? 1 : 10));

// computeMany's contract: columns in, one Float64Array per result (NaN in rejected rows), the
// obesity levels (-1 in rejected rows) and the status bits; into a previous result's arrays
// when options.into names one.
export function transcribedComputeMany({ weight, height, age, adc, sex }, { into } = {}) {
  const n = weight.length;
  const outputs = RESULT_NAMES.map((name) => (into ? into.values[name] : new Float64Array(n)));
  const obesityLevel = into ? into.obesityLevel : new Int8Array(n);
  const status = into ? into.status : new Uint8Array(n);
  const v = new Int32Array(16);
  for (let i = 0; i < n; ++i) {
    const w = weight[i], h = height[i], y = age[i], a = adc[i], s = sex[i];
    let bits = 0;
    if (!(w > 0 && w <= 220)) bits |= 1;
    if (!isInt32(h) || h < 1 || h > 270) bits |= 2;
    if (!isInt32(y) || y < 1 || y > 120) bits |= 4;
    if (!isInt32(a) || a < 1 || a > 1000) bits |= 8;
    if (!isInt32(s) || s < 1 || s > 2) bits |= 16;
    status[i] = bits;
    if (bits !== 0) {
      obesityLevel[i] = -1;
      for (let r = 0; r < 16; ++r) outputs[r][i] = NaN;
      continue;
    }
    obesityLevel[i] = evaluate(w, h, y, a, s, v);
    for (let r = 0; r < 16; ++r) outputs[r][i] = v[r] / SCALES[r];
  }
  const values = {};
  RESULT_NAMES.forEach((name, r) => {
    values[name] = outputs[r];
  });
  return { values, obesityLevel, status };
}
