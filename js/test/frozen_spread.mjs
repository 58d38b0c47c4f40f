// SPDX-License-Identifier: MIT
// frozen_spread.mjs - the frozen table's seeded inputs and canonical record lines, computed
// as tests/frozen/frozen_spread.cpp computes them, so the digests can be checked here.

const MASK = (1n << 64n) - 1n;
export const FROZEN_SEED = 0x434f5256414e4531n; // "CORVANE1"
export const FROZEN_RECORDS = 100000;
export const FROZEN_BLOCK_SIZE = 50;

// splitmix64, on 64-bit unsigned BigInts.
class Random {
  constructor(state) {
    this.state = state;
  }
  next() {
    this.state = (this.state + 0x9e3779b97f4a7c15n) & MASK;
    let z = this.state;
    z = ((z ^ (z >> 30n)) * 0xbf58476d1ce4e5b9n) & MASK;
    z = ((z ^ (z >> 27n)) * 0x94d049bb133111ebn) & MASK;
    return z ^ (z >> 31n);
  }
  between(low, high) {
    return low + Number(this.next() % BigInt(high - low + 1));
  }
}

const clampInt = (value, low, high) => (value < low ? low : value > high ? high : value);
const hundredths = (n) => n / 100;
const thousandths = (n) => n / 1000;

function bodyWeight(random, height, bmiTenths) {
  // A long long product and quotient truncated toward zero; every value here is positive.
  const n = Math.trunc((bmiTenths * height * height) / 1000);
  return hundredths(clampInt(n + random.between(-50, 50), 1, 22000));
}

const AGE_EDGES = [1, 4, 5, 6, 9, 10, 11, 14, 15, 16, 17, 18, 19, 119, 120];

export function frozenInputs(index) {
  const random = new Random((FROZEN_SEED ^ ((BigInt(index) * 0xd1b54a32d192ed03n) & MASK)) & MASK);
  const sex = random.between(1, 2);
  let weight, height, age, adc;
  switch (index % 10) {
    case 4:
      height = random.between(1, 270);
      weight = thousandths(random.between(1, 220000));
      age = random.between(1, 120);
      adc = random.between(1, 1000);
      break;
    case 5:
      age = AGE_EDGES[random.between(0, AGE_EDGES.length - 1)];
      height = random.between(90, 210);
      weight = bodyWeight(random, height, random.between(110, 450));
      adc = random.between(150, 900);
      break;
    case 6:
      height = random.between(100, 210);
      weight = bodyWeight(random, height, random.between(120, 450));
      age = random.between(1, 120);
      adc = random.between(20, 36);
      break;
    case 7:
      height = random.between(100, 270);
      weight = thousandths(random.between(1, Math.trunc((height * height) / 50)));
      age = random.between(1, 120);
      adc = random.between(1, 1000);
      break;
    case 8:
      height = random.between(1, 90);
      weight = random.between(0, 9) === 0 ? 220.0 : hundredths(random.between(100, 22000));
      age = random.between(1, 120);
      adc = random.between(1, 1000);
      break;
    case 9:
      height = random.between(120, 210);
      weight = bodyWeight(random, height, random.between(80, 800));
      age = random.between(5, 120);
      adc = random.between(0, 1) === 0 ? random.between(1, 120) : random.between(880, 1000);
      break;
    default:
      height = random.between(100, 210);
      weight = bodyWeight(random, height, random.between(120, 450));
      age = random.between(1, 120);
      adc = random.between(150, 900);
      break;
  }
  return { weight, height, age, adc, sex };
}

const bitsView = new DataView(new ArrayBuffer(8));
function bits(x) {
  bitsView.setFloat64(0, x);
  return bitsView.getBigUint64(0).toString(16).padStart(16, "0");
}

// The sixteen texts, the obesity level, the bit patterns of weight and height (the record
// holds the height in cm as a double), then age, adc and sex.
export function canonicalLine(record, inputs) {
  return (
    Object.values(record.texts).join(" ") +
    ` ${record.obesityLevel} ${bits(inputs.weight)} ${bits(inputs.height)} ${inputs.age} ${inputs.adc} ${inputs.sex}`
  );
}

// FNV-1a 64 over the bytes of an ASCII string, in two 32-bit halves: the prime is
// 2^40 + 0x1b3, so the product is the hash times 0x1b3 plus the hash shifted by 40.
export function fnv1a(text, hash = [0xcbf29ce4, 0x84222325]) {
  let [hi, lo] = hash;
  for (let i = 0; i < text.length; ++i) {
    lo = (lo ^ text.charCodeAt(i)) >>> 0;
    const low = lo * 0x1b3;
    const carry = Math.floor(low / 0x100000000);
    hi = (hi * 0x1b3 + carry + ((lo << 8) >>> 0)) % 0x100000000;
    lo = low >>> 0;
  }
  return [hi, lo];
}

export const hex64 = ([hi, lo]) => hi.toString(16).padStart(8, "0") + lo.toString(16).padStart(8, "0");
