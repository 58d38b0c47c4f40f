// SPDX-License-Identifier: MIT
// measurement.js - the five inputs as the corvane tool reads them from text: its number
// grammar, its ranges and its messages, word for word, so the page says what the tool says.
// Plain script (no import or export): it is part of the page's bundle, after the package's
// interface.

const CORVANE_INPUTS = ["weight", "height", "age", "adc", "sex"]; // the tool's input names, in its order
const TOOL_INPUT_RANGES = [
  "greater than 0 and at most 220 kg",
  "1 to 270 cm",
  "1 to 120 years",
  "1 to 1000",
  "1 or 2, male or female",
];
const TOOL_LOWEST = [0, 1, 1, 1, 1];
const TOOL_HIGHEST = [0, 270, 120, 1000, 2];
const TOOL_INT64_MIN = -(2n ** 63n);
const TOOL_INT64_MAX = 2n ** 63n - 1n;

// ASCII only, as the tool compares: no locale folds other bytes.
function equalsIgnoringCase(a, b) {
  if (a.length !== b.length) return false;
  for (let i = 0; i < a.length; ++i) {
    let x = a.charCodeAt(i);
    let y = b.charCodeAt(i);
    if (x >= 65 && x <= 90) x += 32;
    if (y >= 65 && y <= 90) y += 32;
    if (x !== y) return false;
  }
  return true;
}

const isBlank = (c) => c === " " || c === "\t";
const trimBlanks = (text) =>
  text.length && (isBlank(text[0]) || isBlank(text[text.length - 1])) ? text.replace(/^[ \t]+|[ \t]+$/g, "") : text;

// A leading "+" goes; the tool's number reader only takes "-".
function withoutPlus(text) {
  return text.length > 1 && text[0] === "+" && text[1] !== "-" && text[1] !== "+" ? text.slice(1) : text;
}

// A finite decimal: "17.7", "1.77e1", "+3", " 70 ". No "nan", "inf", hex or trailing text; a
// value beyond the doubles (1e400) or one that underflows to zero (1e-400) is no number either.
function parseNumber(text) {
  text = withoutPlus(trimBlanks(text));
  const match = /^-?(?:\d+\.?\d*|\.\d+)(?:[eE][+-]?\d+)?$/.exec(text);
  if (!match) return null;
  const value = Number(text);
  if (!Number.isFinite(value)) return null;
  if (value === 0 && /[1-9]/.test(text.replace(/[eE].*$/, ""))) return null;
  return value;
}

// A number in that notation with an exponent, but beyond the doubles: 1e999, or 1e-400,
// which would read as 0. The infinity or zero of its sign; null for any other text.
function parseBeyondDouble(text) {
  text = withoutPlus(trimBlanks(text));
  if (!/^-?(?:\d+\.?\d*|\.\d+)[eE][+-]?\d+$/.test(text)) return null;
  const value = Number(text);
  const zero = value === 0 && /[1-9]/.test(text.replace(/[eE].*$/, ""));
  if (Number.isFinite(value) && !zero) return null;
  const magnitude = /[eE]-/.test(text) ? 0 : Infinity;
  return text[0] === "-" ? -magnitude : magnitude;
}

// A whole number (a BigInt beyond 15 digits, which may be beyond 64 bits: out of range, not
// malformed); "175.0" counts, since spreadsheets write integers that way.
function parseInteger(text) {
  text = withoutPlus(trimBlanks(text));
  const match = /^(-?\d+)(?:\.0*)?$/.exec(text);
  if (!match) return null;
  return match[1].length <= 15 ? Number(match[1]) : BigInt(match[1]);
}

const beyondInt64 = (v) => typeof v === "bigint" && (v < TOOL_INT64_MIN || v > TOOL_INT64_MAX);

function parseSex(text) {
  text = trimBlanks(text);
  if (equalsIgnoringCase(text, "male") || equalsIgnoringCase(text, "m")) return 1;
  if (equalsIgnoringCase(text, "female") || equalsIgnoringCase(text, "f")) return 2;
  return parseInteger(text);
}

function quotedText(text) {
  let q = '"';
  for (const c of text) {
    if (c === '"' || c === "\\") q += "\\";
    q += c.charCodeAt(0) < 0x20 ? "?" : c;
  }
  return q + '"';
}

// The shortest text that reads back as the same double, as std::to_chars writes it: fixed or
// exponent notation, whichever is shorter (fixed on a tie), the exponent with two digits at least.
function shortestText(value) {
  if (value === 0) return Object.is(value, -0) ? "-0" : "0";
  const sign = value < 0 ? "-" : "";
  const [mantissa, exponentText] = Math.abs(value).toExponential().split("e");
  const digits = mantissa.replace(".", "");
  const exponent = Number(exponentText);
  let fixed;
  if (exponent >= digits.length - 1) fixed = digits + "0".repeat(exponent - digits.length + 1);
  else if (exponent >= 0) fixed = digits.slice(0, exponent + 1) + "." + digits.slice(exponent + 1);
  else fixed = "0." + "0".repeat(-exponent - 1) + digits;
  const scientific = (digits.length > 1 ? digits[0] + "." + digits.slice(1) : digits) +
    "e" + (exponent < 0 ? "-" : "+") + String(Math.abs(exponent)).padStart(2, "0");
  return sign + (scientific.length < fixed.length ? scientific : fixed);
}

// The five input texts: what is wrong with them, or the measurement they give.
function readMeasurement(texts) {
  const problems = [];
  let weight = parseNumber(texts[0]);
  const weightBeyond = weight === null && parseBeyondDouble(texts[0]) !== null;
  if (weightBeyond) weight = parseBeyondDouble(texts[0]);
  if (weight === null) problems.push(`weight ${quotedText(texts[0])} is not a number`);
  const integers = [null];
  for (let i = 1; i <= 3; ++i) {
    integers.push(parseInteger(texts[i]));
    if (integers[i] === null) problems.push(`${CORVANE_INPUTS[i]} ${quotedText(texts[i])} is not a whole number`);
  }
  integers.push(parseSex(texts[4]));
  if (integers[4] === null) problems.push(`sex ${quotedText(texts[4])} is not 1, 2, m, f, male or female`);

  const range = [];
  if (weight !== null && !(weight > 0 && weight <= 220)) {
    // A number beyond the doubles is named as written.
    range.push(`weight ${weightBeyond ? trimBlanks(texts[0]) : shortestText(weight)} is out of range (${TOOL_INPUT_RANGES[0]})`);
  }
  for (let i = 1; i <= 4; ++i) {
    const v = integers[i];
    if (v !== null && (v < TOOL_LOWEST[i] || v > TOOL_HIGHEST[i])) {
      range.push(`${CORVANE_INPUTS[i]} ${beyondInt64(v) ? trimBlanks(texts[i]) : v} is out of range (${TOOL_INPUT_RANGES[i]})`);
    }
  }
  const inputs = [weight, ...integers.slice(1).map((v) => (v === null ? null : Number(v)))];
  return { malformed: problems.join("; "), outOfRange: range.join("; "), inputs };
}

// What `corvane compute` says of the texts when it refuses them (every bad input at once),
// or "" when it computes them.
function computeProblem(m) {
  if (m.malformed) return m.malformed + (m.outOfRange ? "; " + m.outOfRange : "");
  return m.outOfRange ? "measurement rejected: " + m.outOfRange : "";
}

// ok with the record, rejected or invalid with why, as the tool's batch and check decide.
function evaluateTexts(corvane, texts) {
  const m = readMeasurement(texts);
  // Every bad input is named, those out of range too.
  if (m.malformed) return { status: "invalid", detail: m.malformed + (m.outOfRange ? "; " + m.outOfRange : "") };
  if (m.outOfRange) return { status: "rejected", detail: m.outOfRange };
  try {
    return { status: "ok", record: corvane.compute(...m.inputs), inputs: m.inputs };
  } catch (e) {
    if (!(e instanceof RangeError)) throw e;
    return { status: "rejected", detail: "rejected by the library" };
  }
}
