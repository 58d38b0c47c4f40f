// SPDX-License-Identifier: MIT
// csv_input.js - a CSV file as the corvane tool reads it with its defaults: UTF-16 by its byte
// order mark, the delimiter from the header, CR or LF line ends, RFC 4180 records, the header's
// layout. Text here is "binary": one char per byte (0 to 255), so bytes that are not UTF-8
// pass through unchanged, as they do through the tool. Plain script, part of the page's bundle.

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
  // The problem as the delimiter that splits the first line most sees it, as the tool has it.
  const line = text.slice(0, text.search(/[\r\n]|$/));
  let likely = ",", most = 0;
  for (const candidate of TOOL_DELIMITERS) {
    const count = line.split(candidate).length - 1;
    if (count > most) { most = count; likely = candidate; }
  }
  let { problem } = tryLayout(new CsvReader(withLineFeeds(text, likely), likely));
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
