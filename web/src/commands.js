// SPDX-License-Identifier: MIT
// commands.js - what the corvane tool's commands print, for the page: the rows of
// `corvane batch`, the report of `corvane check` and the table of `corvane compute`, byte for
// byte (the tests hold them against the live tool). Plain script, part of the page's bundle.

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
