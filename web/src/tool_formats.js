// SPDX-License-Identifier: MIT
// tool_formats.js - the corvane tool's formats, so the page gives what the tool gives for the
// same file: its CSV reading, its number parsing and messages, the rows of `corvane batch`, the
// report of `corvane check` and the table of `corvane compute`. Text here is "binary": one
// char per byte (0 to 255), so bytes that are not UTF-8 pass through unchanged, as they do
// through the tool. Plain script (no import or export): it is part of the page's bundle.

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

function bytesToBinary(bytes) {
  const parts = [];
  for (let i = 0; i < bytes.length; i += 32768) {
    parts.push(String.fromCharCode.apply(null, bytes.subarray(i, i + 32768)));
  }
  return parts.join("");
}

function binaryToBytes(text) {
  const bytes = new Uint8Array(text.length);
  for (let i = 0; i < text.length; ++i) bytes[i] = text.charCodeAt(i);
  return bytes;
}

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
const trimSpaces = (text) => text.replace(/^ +| +$/g, "");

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

// RFC 4180 records from a binary string, as the tool reads them: a quote opens a quoted field
// only at the start of a field, CRLF and LF end records, a bad record keeps its text and says
// what is wrong with it.
class CsvReader {
  constructor(text, delimiter = ",") {
    this.text = text.startsWith("\xEF\xBB\xBF") ? text.slice(3) : text;
    this.delimiter = delimiter;
    this.p = 0;
    this.line = 1;
  }

  atEnd() {
    return this.p >= this.text.length;
  }

  next() {
    const s = this.text;
    const end = s.length;
    const delimiter = this.delimiter;
    const stop = delimiter.charCodeAt(0);
    let p = this.p;
    const record = { fields: [], error: "", blank: false, plain: true, line: this.line, start: p };
    if (s[p] === "\n" || (s[p] === "\r" && s[p + 1] === "\n")) {
      this.p = p + (s[p] === "\n" ? 1 : 2);
      this.line++;
      record.blank = true;
      return record;
    }
    for (;;) {
      let value;
      if (p < end && s[p] === '"') {
        record.plain = false;
        ++p;
        let closed = false;
        const parts = [];
        while (p < end) {
          const q = s.indexOf('"', p);
          const piece = s.slice(p, q < 0 ? end : q);
          parts.push(piece);
          for (let i = piece.indexOf("\n"); i >= 0; i = piece.indexOf("\n", i + 1)) this.line++;
          if (q < 0) {
            p = end;
            break;
          }
          p = q + 1;
          if (s[p] === '"') {
            parts.push('"');
            ++p;
            continue;
          }
          closed = true;
          break;
        }
        if (!closed) record.error = "an unterminated quoted field";
        // Text between the closing quote and the next separator is kept, but marks the row.
        while (p < end && s[p] !== delimiter && s[p] !== "\n") {
          if (s[p] === "\r" && s[p + 1] === "\n") {
            ++p;
            break;
          }
          if (!record.error) record.error = "text after a closing quote";
          parts.push(s[p++]);
        }
        value = parts.join("");
      } else {
        const start = p;
        for (;;) {
          while (p < end) {
            const c = s.charCodeAt(p);
            if (c === stop || c === 10 || c === 34 || c === 13) break;
            ++p;
          }
          if (p >= end || s[p] === delimiter || s[p] === "\n") break;
          if (s[p] === "\r" && s[p + 1] === "\n") break;
          // A quote inside an unquoted field is kept, but marks the row; so is a lone CR.
          if (s[p] === '"' && !record.error) record.error = "a quote inside an unquoted field";
          record.plain = false;
          ++p;
        }
        value = s.slice(start, p);
        if (p < end && s[p] === "\r") ++p;
      }
      record.fields.push(value);
      if (p >= end) break;
      const lineEnd = s[p] === "\n";
      ++p;
      if (lineEnd) {
        this.line++;
        break;
      }
    }
    this.p = p;
    return record;
  }
}

class ToolError extends Error {}

const TOOL_DELIMITERS = [",", ";", "\t", "|"];
const TOOL_CARRIED_PREFIX = "input.";

// The header of reader's text: which columns hold the five inputs (any order and case, blanks
// around the name ignored); every other column is carried along. The layout, or a problem.
function tryLayout(reader) {
  let header;
  do {
    if (reader.atEnd()) return { problem: "the input has no header row" };
    header = reader.next();
  } while (header.blank);
  if (header.error) return { problem: `line 1: ${header.error}` };
  const inputColumn = [-1, -1, -1, -1, -1];
  const carried = [];
  for (let i = 0; i < header.fields.length; ++i) {
    const k = CORVANE_INPUTS.findIndex((input) => equalsIgnoringCase(trimBlanks(header.fields[i]), input));
    if (k < 0) {
      carried.push(i);
      continue;
    }
    if (inputColumn[k] >= 0) return { problem: `line 1: the column ${CORVANE_INPUTS[k]} appears twice` };
    inputColumn[k] = i;
  }
  const missing = CORVANE_INPUTS.filter((_, k) => inputColumn[k] < 0);
  if (missing.length) {
    return { problem: `line 1: the header lacks the column(s) ${missing.join(", ")} (it needs weight, height, age, adc and sex)` };
  }
  return { layout: { names: header.fields, inputColumn, carried } };
}

// The file as the tool reads it with its defaults: UTF-16 when a byte order mark says so,
// else UTF-8 (bytes kept as they are); the delimiter found from the header, the first of
// , ; tab | that gives every input column; decimal commas with a semicolon.
function openInput(bytes) {
  let text = bytes[0] === 0xff && bytes[1] === 0xfe ? utf16ToUtf8(bytes, true)
    : bytes[0] === 0xfe && bytes[1] === 0xff ? utf16ToUtf8(bytes, false) : bytesToBinary(bytes);
  const encoding = bytes[0] === 0xff && bytes[1] === 0xfe ? "UTF-16LE" : bytes[0] === 0xfe && bytes[1] === 0xff ? "UTF-16BE" : "UTF-8";
  for (const delimiter of TOOL_DELIMITERS) {
    const reader = new CsvReader(withLineFeeds(text, delimiter), delimiter);
    const { layout } = tryLayout(reader);
    if (layout) return { reader, layout, delimiter, decimalComma: delimiter === ";", encoding };
  }
  let { problem } = tryLayout(new CsvReader(withLineFeeds(text, ","), ","));
  if (problem.includes("lacks")) problem += "; tried the delimiters , ; tab and |";
  throw new ToolError(problem);
}

// LF line ends, as the tool reads them: a lone CR at the first line end means CR line ends
// (old Mac files, some devices), and then every CR outside quotes ends a line; a CR that
// ends the input outside quotes is a line end in any case.
function withLineFeeds(text, delimiter) {
  const first = text.search(/[\r\n]/);
  const cr = first >= 0 && text[first] === "\r" && text[first + 1] !== "\n";
  if (!cr && !text.endsWith("\r")) return text;
  const FIELD_START = 0;
  const UNQUOTED = 1;
  const QUOTED = 2;
  let state = FIELD_START;
  const chars = cr ? text.split("") : null;
  for (let i = 0; i < text.length; ++i) {
    let c = text[i];
    if (state === QUOTED) {
      const q = text.indexOf('"', i);
      if (q < 0) break;
      i = q;
      state = FIELD_START; // after a closing quote, as at a field's start
      continue;
    }
    if (cr && c === "\r") {
      chars[i] = "\n";
      c = "\n";
    }
    if (state === UNQUOTED) {
      if (c === delimiter || c === "\n") state = FIELD_START;
    } else {
      state = c === '"' ? QUOTED : c === delimiter || c === "\n" ? FIELD_START : UNQUOTED;
    }
  }
  const out = cr ? chars.join("") : text;
  return state !== QUOTED && out.endsWith("\r") ? out.slice(0, -1) + "\n" : out;
}

// UTF-16 to UTF-8 (as a binary string), the byte order mark included; an unpaired surrogate
// or an odd last byte becomes U+FFFD.
function utf16ToUtf8(bytes, little) {
  const units = [];
  const n = bytes.length - (bytes.length % 2);
  for (let i = 0; i < n; i += 2) units.push(little ? bytes[i] | (bytes[i + 1] << 8) : (bytes[i] << 8) | bytes[i + 1]);
  const points = [];
  let high = 0;
  for (const unit of units) {
    if (high) {
      if (unit >= 0xdc00 && unit < 0xe000) {
        points.push(0x10000 + ((high - 0xd800) << 10) + (unit - 0xdc00));
        high = 0;
        continue;
      }
      points.push(0xfffd);
      high = 0;
    }
    if (unit >= 0xd800 && unit < 0xdc00) high = unit;
    else if (unit >= 0xdc00 && unit < 0xe000) points.push(0xfffd);
    else points.push(unit);
  }
  if (high || bytes.length % 2) points.push(0xfffd);
  const parts = [];
  for (let i = 0; i < points.length; i += 8192) {
    parts.push(String.fromCodePoint.apply(null, points.slice(i, i + 8192)));
  }
  return bytesToBinary(new TextEncoder().encode(parts.join("")));
}

function recordProblem(layout, record) {
  if (record.error) return record.error;
  if (record.fields.length !== layout.names.length) {
    return `${record.fields.length} fields where the header has ${layout.names.length}`;
  }
  return "";
}

const inputTexts = (layout, record) => layout.inputColumn.map((c) => (c < record.fields.length ? record.fields[c] : ""));

function csvField(value, delimiter) {
  return /["\n\r]/.test(value) || value.includes(delimiter) ? '"' + value.replace(/"/g, '""') + '"' : value;
}

// With a decimal comma, "70,5" is read as 70.5; the text as written goes to the output.
const pointed = (text, decimalComma) => (decimalComma ? text.replace(/,/g, ".") : text);

// `corvane batch` over a whole file (bytes): onOutput(text, rows so far, bytes read so far)
// receives the output in pieces of a few thousand rows, the header row first. Returns the
// counts of rows and the input's form; throws ToolError where the tool stops with an error.
function batchCsv(corvane, bytes, onOutput) {
  const input = openInput(bytes);
  const { reader, layout, delimiter, decimalComma } = input;
  const field = (value) => csvField(value, delimiter);
  const resultNames = corvane.results.map((r) => r.name);
  // A carried column named like one the tool writes itself would repeat that name.
  const own = [...resultNames, "obesityLevel", "status", "detail"];
  const renamed = [];
  const carriedNames = layout.carried.map((c) => {
    const name = layout.names[c];
    if (!own.some((o) => equalsIgnoringCase(trimBlanks(name), o))) return name;
    renamed.push(name);
    return TOOL_CARRIED_PREFIX + name;
  });
  const header = [...carriedNames, ...CORVANE_INPUTS, ...own];
  let out = [header.map(field).join(delimiter) + "\n"];
  const counts = { rows: 0, ok: 0, rejected: 0, invalid: 0 };
  const noResults = delimiter.repeat(resultNames.length + 1);
  while (!reader.atEnd()) {
    const record = reader.next();
    if (record.blank) continue;
    const texts = inputTexts(layout, record);
    const problem = recordProblem(layout, record);
    const outcome = problem ? { status: "invalid", detail: problem }
      : evaluateTexts(corvane, texts.map((t) => pointed(t, decimalComma)));
    if (outcome.status === "invalid") outcome.detail = `line ${record.line}: ${outcome.detail}`;
    ++counts.rows;
    ++counts[outcome.status];
    const fields = [];
    for (const c of layout.carried) fields.push(field(c < record.fields.length ? record.fields[c] : ""));
    for (const t of texts) fields.push(field(t));
    let row = fields.join(delimiter) + delimiter;
    if (outcome.status === "ok") {
      const r = outcome.record;
      row += resultNames.map((n) => r.texts[n]).join(delimiter) + delimiter + r.obesityLevel + delimiter;
    } else {
      row += noResults;
    }
    out.push(row + outcome.status + delimiter + (outcome.detail ? field(outcome.detail) : "") + "\n");
    if (out.length >= 4096) {
      onOutput(out.join(""), counts.rows, reader.p);
      out = [];
    }
  }
  onOutput(out.join(""), counts.rows, reader.p);
  return { counts, form: { delimiter, decimalComma, encoding: input.encoding, renamed } };
}

// A number as the decimal it is written as: mantissa x 10^exponent, exactly, so that 17.8
// against 17.7 differs by 0.1 and not by the binary 0.10000000000000142. null when the text
// is no number (the grammar and limits of parseNumber, and an exponent within 100000).
function parseDecimal(text) {
  if (parseNumber(text) === null) return null;
  const m = /^([+-]?)(\d*)(?:\.(\d*))?(?:[eE]\+?(-?\d+))?$/.exec(trimBlanks(text));
  const exponent = m[4] === undefined ? 0 : Number(m[4]);
  if (Math.abs(exponent) > 100000) return null;
  const fraction = m[3] || "";
  const mantissa = BigInt((m[2] || "") + fraction || "0");
  return { mantissa: m[1] === "-" ? -mantissa : mantissa, exponent: exponent - fraction.length };
}

function alignDecimals(a, b) {
  const e = Math.min(a.exponent, b.exponent);
  return [a.mantissa * 10n ** BigInt(a.exponent - e), b.mantissa * 10n ** BigInt(b.exponent - e), e];
}

function subtractDecimals(a, b) {
  const [x, y, exponent] = alignDecimals(a, b);
  return { mantissa: x - y, exponent };
}

const absBig = (x) => (x < 0n ? -x : x);

function compareMagnitude(a, b) {
  const [x, y] = alignDecimals(a, b);
  return absBig(x) < absBig(y) ? -1 : absBig(x) > absBig(y) ? 1 : 0;
}

// The double nearest to the decimal, in its shortest text ("0.1", "-11.5", "1e+308");
// beyond the doubles, seventeen digits of it.
function decimalText(d) {
  if (d.mantissa === 0n) return "0";
  const digits = absBig(d.mantissa).toString().replace(/0+$/, "");
  const exponent = d.exponent + (absBig(d.mantissa).toString().length - digits.length);
  const sign = d.mantissa < 0n ? "-" : "";
  const nearest = Number(`${sign}${digits}e${exponent}`);
  if (Number.isFinite(nearest) && nearest !== 0) return shortestText(nearest);
  const top = digits.slice(0, 17);
  return `${sign}${top[0]}${top.length > 1 ? "." + top.slice(1) : ""}e+${exponent + digits.length - 1}`;
}

// A cell from the input as check echoes it: control characters escaped (\n, \r, \t, \xHH,
// and the UTF-8 C1 controls as \xc2\xHH), so no cell can move a terminal's cursor.
function printable(text) {
  let out = "";
  for (let i = 0; i < text.length; ++i) {
    const c = text.charCodeAt(i);
    const next = i + 1 < text.length ? text.charCodeAt(i + 1) : -1;
    const hex = (b) => "\\x" + b.toString(16).padStart(2, "0");
    if (c === 10) out += "\\n";
    else if (c === 13) out += "\\r";
    else if (c === 9) out += "\\t";
    else if (c === 0xc2 && next >= 0x80 && next < 0xa0) {
      out += hex(c) + hex(next);
      ++i;
    } else if (c < 0x20 || c === 0x7f) out += hex(c);
    else out += text[i];
  }
  return out;
}

function checkColumns(columns) {
  const widths = [10, 24, 16, 16, 0];
  let line = "";
  columns.forEach((c, i) => {
    line += c;
    if (c.length < widths[i]) line += " ".repeat(widths[i] - c.length);
    else if (i + 1 < columns.length) line += " ";
  });
  return line.replace(/ +$/, "") + "\n";
}

const printfLeft = (text, width) => (text.length < width ? text + " ".repeat(width - text.length) : text);

// `corvane check` with its defaults (no tolerance): the device's reported results against the
// library's; onRows(rows so far, bytes read so far) is called every few thousand rows.
// Returns the tool's report text, and the same facts as data for the page.
function checkLog(corvane, bytes, onRows = () => {}) {
  const { reader, layout, decimalComma } = openInput(bytes);
  const names = [...corvane.results.map((r) => r.name), "obesityLevel"];
  const reported = [];
  for (const column of layout.carried) {
    const name = trimBlanks(layout.names[column]);
    const field = names.find((n) => equalsIgnoringCase(n, name));
    // A field given twice is compared once, from its first column.
    if (field && !reported.some((r) => r.field === field)) reported.push({ column, field });
  }
  if (reported.length === 0) {
    throw new ToolError("line 1: no column holds a reported result; name them like the record's fields (fatPercent, bmr, ...) or map them with --column");
  }
  const zero = { mantissa: 0n, exponent: 0 };
  const summary = new Map(reported.map((r) => [r.field, { field: r.field, compared: 0, equal: 0, notANumber: 0, differing: 0, largest: zero }]));
  const differences = [];
  const notComputed = [];
  let rows = 0;
  let report = checkColumns(["line", "field", "reported", "library", "difference"]);
  while (!reader.atEnd()) {
    const record = reader.next();
    if (record.blank) continue;
    if (++rows % 4096 === 0) onRows(rows, reader.p);
    const problem = recordProblem(layout, record);
    const outcome = problem ? { status: "invalid", detail: problem }
      : evaluateTexts(corvane, inputTexts(layout, record).map((t) => pointed(t, decimalComma)));
    if (outcome.status !== "ok") {
      notComputed.push({ line: record.line, status: outcome.status, detail: outcome.detail });
      report += checkColumns([String(record.line), "-", "-", "-", `${outcome.status}: ${printable(outcome.detail)}`]);
      continue;
    }
    const r = outcome.record;
    for (const rep of reported) {
      if (rep.column >= record.fields.length) continue;
      const value = trimBlanks(record.fields[rep.column]);
      if (value === "") continue;
      const library = rep.field === "obesityLevel" ? String(r.obesityLevel) : r.texts[rep.field];
      const s = summary.get(rep.field);
      ++s.compared;
      const reportedValue = parseDecimal(pointed(value, decimalComma));
      if (reportedValue === null) {
        ++s.notANumber;
        ++s.differing;
        differences.push({ line: record.line, field: rep.field, reported: value, library, difference: "not a number" });
        report += checkColumns([String(record.line), rep.field, printable(value), library, "not a number"]);
        continue;
      }
      const difference = subtractDecimals(reportedValue, parseDecimal(library));
      if (difference.mantissa === 0n) {
        ++s.equal;
        continue;
      }
      ++s.differing;
      if (compareMagnitude(difference, s.largest) > 0) s.largest = difference;
      const shown = decimalText(difference);
      differences.push({ line: record.line, field: rep.field, reported: value, library, difference: shown });
      report += checkColumns([String(record.line), rep.field, printable(value), library, shown]);
    }
  }
  let allEqual = notComputed.length === 0;
  let compared = 0;
  report += "\nfield                   compared  equal     within    not a number  largest difference\n";
  for (const rep of reported) {
    const s = summary.get(rep.field);
    s.largestText = decimalText(s.largest);
    report += `${printfLeft(rep.field, 23)} ${printfLeft(String(s.compared), 9)} ${printfLeft(String(s.equal), 9)} ` +
      `${printfLeft("0", 9)} ${printfLeft(String(s.notANumber), 13)} ${s.largestText}\n`;
    allEqual = allEqual && s.compared === s.equal;
    compared += s.compared;
  }
  // Matching needs something compared: a file whose reported cells are all empty proves nothing.
  const verdict = compared === 0 && allEqual ? "nothing compared" : allEqual ? "everything matches" : "differences found";
  report += `${rows} rows, ${notComputed.length} not computed; ${verdict}\n`;
  const fields = reported.map((r) => summary.get(r.field)).map(({ largest, ...rest }) => rest);
  return { report, differences, notComputed, summary: fields, rows, allEqual, verdict,
    problem: verdict === "nothing compared" ? "every reported cell is empty: nothing was compared" : "" };
}

// `corvane compute`'s table for one record, with the labels and units of `corvane explain`.
function computeTable(explain, record, inputs) {
  const pad = (text, width) => (text.length < width ? text + " ".repeat(width - text.length) : text);
  const [weight, height, age, adc, sex] = inputs;
  const shown = [`${shortestText(weight)} kg`, `${shortestText(height)} cm`, `${age} years`, `${adc}`,
    `${sex}${sex === 1 ? " (male)" : " (female)"}`];
  let out = "Measurement\n";
  CORVANE_INPUTS.forEach((name, i) => {
    out += "  " + pad(name, 24) + shown[i] + "\n";
  });
  out += "\nResults\n";
  for (const field of explain.fields) {
    const text = record.texts[field.name];
    let value = field.reduction === "a whole number" || !text.endsWith("00000") ? text : text.slice(0, -5);
    if (field.unit) value += " " + field.unit;
    out += "  " + pad(field.label, 24) + pad(value, 16) + field.name + "\n";
  }
  const band = explain.obesity.bands.find((b) => b.level === record.obesityLevel);
  out += "  " + pad(explain.obesity.label, 24) + record.obesityLevel + (band ? ` (${band.meaning})` : "") + "\n";
  return out;
}
