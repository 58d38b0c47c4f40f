// SPDX-License-Identifier: MIT
// worker.js - the page's Web Worker: runs the corvane program itself (corvane-worker.js, the
// tool compiled to WebAssembly) with the arguments the page gives, one module per run. The
// user's file is read in slices as the program reads it; what the program writes to standard
// output goes, as it is written, to the download (a file in the origin's private storage, or
// parts posted to the page) and past a reader that keeps what the page shows: a bounded
// preview, counts for the histogram, check's summary. Nothing else reads the input.

const PREVIEW_ROWS = 10;
const PREVIEW_CARRIED = 8; // carried columns shown before the tool's own
const CELL_LIMIT = 200; // characters of a cell kept for the preview
const SHOWN_FINDINGS = 500; // check's findings kept for the page's table
const PART_SIZE = 4 << 20; // bytes per part posted to the page
const PROGRESS_EVERY = 100; // ms

const utf8 = new TextDecoder();

// The download, written as the program writes: a file of the origin's private storage through
// a synchronous handle where the browser gives one (never in memory), else parts posted to
// the page, which assembles them into a Blob.
async function openSink(output, post, id) {
  if (!output) return { write() {}, finish: () => null };
  if (output.storage) {
    try {
      const root = await navigator.storage.getDirectory();
      const folder = await root.getDirectoryHandle(output.storage.folder, { create: true });
      const file = await folder.getFileHandle(output.storage.name, { create: true });
      const handle = await file.createSyncAccessHandle();
      handle.truncate(0);
      let at = 0;
      return {
        write(bytes) {
          let done = 0;
          try {
            while (done < bytes.length) {
              const n = handle.write(bytes.subarray(done), { at: at + done });
              if (n <= 0) throw Object.assign(new Error("no space"), { errno: 51 });
              done += n;
            }
          } catch (e) {
            // The storage quota is the disk that is full: ENOSPC, as the tool says it.
            if (!e.errno) e.errno = e.name === "QuotaExceededError" ? 51 : 29;
            throw e;
          }
          at += done;
        },
        finish() {
          handle.flush();
          handle.close();
          return { storage: output.storage, size: at };
        },
      };
    } catch (e) {
      // No private storage here (a page opened from a file, a private window): parts.
    }
  }
  let part = new Uint8Array(PART_SIZE);
  let used = 0;
  let size = 0;
  const flush = () => {
    if (used === 0) return;
    const buffer = used === part.length ? part.buffer : part.slice(0, used).buffer;
    post({ type: "part", id, part: buffer }, [buffer]);
    part = new Uint8Array(PART_SIZE);
    used = 0;
  };
  return {
    write(bytes) {
      size += bytes.length;
      let from = 0;
      while (from < bytes.length) {
        const n = Math.min(part.length - used, bytes.length - from);
        part.set(bytes.subarray(from, from + n), used);
        used += n;
        from += n;
        if (used === part.length) flush();
      }
    },
    finish() {
      flush();
      return { parts: true, size };
    },
  };
}

// All of a small output (compute, explain), as text.
function textReader() {
  const chunks = [];
  return {
    rows: 0,
    feed(bytes) {
      chunks.push(bytes.slice());
    },
    end() {
      const all = new Uint8Array(chunks.reduce((n, c) => n + c.length, 0));
      let at = 0;
      for (const c of chunks) {
        all.set(c, at);
        at += c.length;
      }
      return { text: utf8.decode(all) };
    },
  };
}

// Counts of each result's values over the rows, for the histogram: value times scale, as a
// whole number, to its count: a dense array over the values seen, grown as they spread; a
// field whose values spread wider stops counting.
const SPREAD = 1 << 20; // values a field's counts may spread over: 4 MB of counts at most
function valueCounts(fields) {
  const counts = fields.map(() => ({ base: 0, array: null }));
  function count(f, key) {
    const c = counts[f];
    if (c === null) return;
    let at = key - c.base;
    if (c.array === null || at < 0 || at >= c.array.length) {
      const low = c.array === null ? key : Math.min(key, c.base);
      const high = c.array === null ? key : Math.max(key, c.base + c.array.length - 1);
      if (high - low >= SPREAD) {
        counts[f] = null;
        return;
      }
      const length = Math.min(SPREAD, Math.max(64, 2 * (high - low + 1)));
      const base = key < (c.array === null ? key : c.base) ? high - length + 1 : low;
      const array = new Uint32Array(length);
      if (c.array !== null) array.set(c.array, c.base - base);
      c.base = base;
      c.array = array;
      at = key - base;
    }
    c.array[at]++;
  }
  const scales = Int32Array.from(fields, (f) => f.scale);
  return {
    // The characters from to to of a line: a cell.
    add(f, text, from, to) {
      const key = scaledValue(text, from, to, scales[f]);
      if (key === null) return;
      const c = counts[f];
      if (c !== null && c.array !== null) {
        const at = key - c.base;
        if (at >= 0 && at < c.array.length) {
          c.array[at]++;
          return;
        }
      }
      count(f, key);
    },
    result() {
      return fields.map((field, f) => {
        const c = counts[f];
        const list = [];
        if (c !== null && c.array !== null) {
          c.array.forEach((n, i) => {
            if (n > 0) list.push([c.base + i, n]);
          });
        }
        return { name: field.name, scale: field.scale, counts: c === null ? null : list };
      });
    },
  };
}

// A result's text ("22.800000", or 22.8 with --numbers) times its scale (10 or 1), as a whole
// number; null for an empty cell. The usual forms are read digit by digit, which is what keeps
// two million rows quick; any other goes through Number.
function scaledValue(text, from, to, scale) {
  if (to <= from) return null;
  let i = from;
  let negative = false;
  if (text.charCodeAt(i) === 45) {
    negative = true;
    i++;
  }
  let whole = 0;
  let digits = 0;
  for (; i < to; i++) {
    const c = text.charCodeAt(i) - 48;
    if (c < 0 || c > 9) break;
    whole = whole * 10 + c;
    digits++;
  }
  let tenth = 0;
  if (i < to && text.charCodeAt(i) === 46) {
    i++;
    if (i < to) {
      const c = text.charCodeAt(i) - 48;
      if (c >= 0 && c <= 9) tenth = c;
    }
    for (; i < to; i++) {
      const c = text.charCodeAt(i) - 48;
      if (c < 0 || c > 9) break;
    }
  }
  if (i !== to || digits === 0 || digits > 12) {
    const cell = text.slice(from, to);
    const value = Number(cell);
    return Number.isFinite(value) && cell.trim() !== "" ? Math.round(value * scale) : null;
  }
  const key = scale === 10 ? whole * 10 + tenth : whole;
  return negative ? -key : key;
}

// The columns of the preview: the first carried ones, then the tool's own (which carry their
// exact names: a carried column of the same name is written as input.NAME).
function previewColumns(names, own) {
  const ownAt = [];
  names.forEach((name, i) => {
    if (own.has(name)) ownAt.push(i);
  });
  const firstOwn = ownAt.length ? ownAt[0] : names.length;
  const carried = Math.min(firstOwn, PREVIEW_CARRIED);
  return { shown: [...Array(carried).keys(), ...ownAt], hidden: firstOwn - carried };
}

const cut = (text) => (text.length > CELL_LIMIT ? text.slice(0, CELL_LIMIT) + "\u2026" : text);

// The program's output as lines of text, a record at a time: decoded chunk by chunk, a line
// handed on once its end has come. For CSV a record ends at a line end outside quotes.
function records(onRecord, csv) {
  const decoder = new TextDecoder();
  let rest = "";
  let from = 0; // where the scan for the record's end goes on
  let quotes = 0; // quotes in rest before from
  function drain(text) {
    let start = 0;
    let quote = csv ? text.indexOf('"', from) : -1; // the next quote, -1 when none is left
    for (;;) {
      const end = text.indexOf("\n", from);
      if (end < 0) break;
      if (csv) {
        // An odd count of quotes: the line end is inside a quoted field.
        while (quote >= 0 && quote < end) {
          quotes++;
          quote = text.indexOf('"', quote + 1);
        }
        from = end + 1;
        if (quotes % 2 === 1) continue;
      } else {
        from = end + 1;
      }
      onRecord(text.slice(start, end));
      start = end + 1;
      quotes = 0;
    }
    from -= start;
    return text.slice(start);
  }
  return {
    feed(bytes) {
      rest = drain(rest + decoder.decode(bytes, { stream: true }));
    },
    end() {
      rest = drain(rest + decoder.decode());
      if (rest !== "") onRecord(rest);
      rest = "";
    },
  };
}

// One CSV record split into its fields: RFC 4180, quotes doubled inside quoted fields.
function splitCsv(line, delimiter) {
  const fields = [];
  let i = 0;
  for (;;) {
    if (line.charCodeAt(i) === 34) {
      let field = "";
      let j = i + 1;
      for (;;) {
        const q = line.indexOf('"', j);
        if (q < 0) {
          field += line.slice(j);
          i = line.length;
          break;
        }
        field += line.slice(j, q);
        if (line.charCodeAt(q + 1) === 34) {
          field += '"';
          j = q + 2;
        } else {
          i = q + 1;
          break;
        }
      }
      const next = line.indexOf(delimiter, i);
      fields.push(field + (next < 0 ? line.slice(i) : line.slice(i, next)));
      if (next < 0) return fields;
      i = next + 1;
    } else {
      const next = line.indexOf(delimiter, i);
      if (next < 0) {
        fields.push(line.slice(i));
        return fields;
      }
      fields.push(line.slice(i, next));
      i = next + 1;
    }
  }
}

// batch's CSV output read back: a header naming the columns, then one row per input row, each
// with every column. The delimiter is the character between the header's last two columns,
// "status" and "detail". The results lie among the last columns, which are the tool's own:
// a row is read from its end, its carried columns never split unless a quote lies among those.
function csvRowsReader(job) {
  const fields = job.fields;
  const own = new Set([...job.inputs, ...fields.map((f) => f.name), "status", "detail"]);
  const values = valueCounts(fields);
  const preview = [];
  let delimiter = null;
  let columns = 0;
  let wanted = []; // [distance from the end, result index], nearest the end first
  let first = -1; // the results' first column counted from the end, when they follow each other
  let layout = null;
  let rows = -1;
  function onRecord(line) {
    if (line.endsWith("\r")) line = line.slice(0, -1);
    if (rows < 0) {
      const end = /status(.)detail$/.exec(line);
      if (!end) return;
      delimiter = end[1];
      const names = splitCsv(line, delimiter);
      columns = names.length;
      layout = previewColumns(names, own);
      preview.push(layout.shown.map((i) => cut(names[i])));
      wanted = [];
      fields.forEach((f, r) => {
        const at = names.lastIndexOf(f.name);
        if (at >= 0) wanted.push([columns - 1 - at, r]);
      });
      wanted.sort((a, b) => a[0] - b[0]);
      const at = names.lastIndexOf(fields[0].name);
      if (at >= 0 && fields.every((f, k) => names[at + k] === f.name)) first = columns - 1 - at;
      rows = 0;
      return;
    }
    // Back over the last columns to the first result's, then forward over the results; a
    // quote among those columns (a detail in quotes) means splitting the row whole.
    let from = -1;
    if (rows >= PREVIEW_ROWS && first >= 0) {
      const d = delimiter.charCodeAt(0);
      let i = line.length;
      let seen = 0;
      while (i > 0) {
        const c = line.charCodeAt(--i);
        if (c === 34) break;
        if (c === d && ++seen > first) {
          from = i + 1;
          break;
        }
      }
    }
    if (from >= 0) {
      for (let f = 0; f < fields.length; f++) {
        let to = line.indexOf(delimiter, from);
        if (to < 0) to = line.length;
        values.add(f, line, from, to);
        from = to + 1;
      }
    } else {
      const cells = splitCsv(line, delimiter);
      if (rows < PREVIEW_ROWS) preview.push(layout.shown.map((i) => cut(cells[i] === undefined ? "" : cells[i])));
      for (const [back, r] of wanted) {
        const cell = cells[cells.length - 1 - back];
        if (cell !== undefined) values.add(r, cell, 0, cell.length);
      }
    }
    rows++;
  }
  const lines = records(onRecord, true);
  return {
    get rows() {
      return Math.max(rows, 0);
    },
    feed: (bytes) => lines.feed(bytes),
    end() {
      lines.end();
      return { rows: Math.max(rows, 0), preview, hidden: layout ? layout.hidden : 0, columns,
        values: values.result() };
    },
  };
}

// batch's JSON Lines output read back: one object per row, each on its own line, the tool's
// keys last. Past the preview a row is not parsed whole: each result is found by its key, which
// no string holds unescaped and no carried key repeats (those are written as input.NAME).
function jsonRowsReader(job) {
  const fields = job.fields;
  const own = new Set([...job.inputs, ...fields.map((f) => f.name), "status", "detail"]);
  const values = valueCounts(fields);
  const keys = fields.map((f) => `"${f.name}":`);
  const preview = [];
  let layout = null;
  let rows = 0;
  let columns = 0;
  function onRecord(line) {
    if (line === "") return;
    if (rows < PREVIEW_ROWS) {
      const object = JSON.parse(line);
      const names = Object.keys(object);
      if (!layout) {
        layout = previewColumns(names, own);
        columns = names.length;
        preview.push(layout.shown.map((i) => cut(names[i])));
      }
      preview.push(layout.shown.map((i) => {
        const v = object[names[i]];
        return cut(typeof v === "string" ? v : JSON.stringify(v));
      }));
    }
    let end = line.length;
    for (let f = fields.length - 1; f >= 0; f--) {
      const at = line.lastIndexOf(keys[f], end);
      if (at < 0) continue;
      let from = at + keys[f].length;
      const quoted = line.charCodeAt(from) === 34;
      if (quoted) from++;
      let to = from;
      while (to < line.length && line.charCodeAt(to) !== (quoted ? 34 : 44) && line.charCodeAt(to) !== 125) to++;
      values.add(f, line, from, to);
      end = at;
    }
    rows++;
  }
  const lines = records(onRecord, false);
  return {
    get rows() {
      return rows;
    },
    feed: (bytes) => lines.feed(bytes),
    end() {
      lines.end();
      return { rows, preview, hidden: layout ? layout.hidden : 0, columns, values: values.result() };
    },
  };
}

// check --format json read back line by line: each finding and each field's summary is a line
// of its own. The differences keep the tool's text ("1e-07"), not JavaScript's.
function checkReader() {
  const findings = [];
  const summary = [];
  const perField = new Map();
  let found = 0;
  let totals = null;
  let line = "";
  const decoder = new TextDecoder();
  const exact = (key, value, context) =>
    (key === "difference" || key === "largestDifference") && value !== null && context && context.source
      ? context.source
      : value;
  const item = (text) => JSON.parse(text.replace(/\],?$|,$/, ""), exact);
  function endLine(text) {
    if (text.startsWith('{"line":')) {
      const finding = item(text);
      found++;
      const key = finding.field || "";
      const counts = perField.get(key) || {};
      counts[finding.status] = (counts[finding.status] || 0) + 1;
      perField.set(key, counts);
      if (findings.length < SHOWN_FINDINGS) findings.push(finding);
    } else if (text.startsWith('{"field":')) {
      summary.push(item(text));
    } else if (text.startsWith('"rows":')) {
      totals = JSON.parse("{" + text);
    }
  }
  return {
    rows: 0,
    feed(bytes) {
      const text = line + decoder.decode(bytes, { stream: true });
      const lines = text.split("\n");
      line = lines.pop();
      lines.forEach(endLine);
    },
    end() {
      if (line) endLine(line);
      return { findings, found, summary, totals, perField: [...perField] };
    },
  };
}

function makeReader(job) {
  if (job.reader === "batch-csv") return csvRowsReader(job);
  if (job.reader === "batch-jsonl") return jsonRowsReader(job);
  if (job.reader === "check") return checkReader();
  if (job.reader === "text") return textReader();
  return { rows: 0, feed() {}, end: () => null };
}

async function runJob(job, post) {
  const sink = await openSink(job.output, post, job.id);
  const reader = makeReader(job);
  const errors = [];
  const errorText = new TextDecoder();
  const started = Date.now();
  let lastProgress = 0;
  let read = 0;
  let written = 0;
  const progress = (force) => {
    const now = Date.now();
    if (!force && now - lastProgress < PROGRESS_EVERY) return;
    lastProgress = now;
    post({ type: "progress", id: job.id, read, written, rows: reader.rows, seconds: (now - started) / 1000 });
  };
  const tool = await createCorvaneTool({
    corvaneInput: job.input ? { name: job.inputName, file: job.input } : null,
    corvaneRead(offset) {
      read = offset;
      progress(false);
    },
    corvaneWrite(fd, bytes) {
      if (fd === 1) {
        sink.write(bytes);
        reader.feed(bytes);
        written += bytes.length;
        progress(false);
      } else {
        const text = errorText.decode(bytes, { stream: true });
        errors.push(text);
        post({ type: "stderr", id: job.id, text });
      }
    },
    // emscripten's own words, if the module itself fails (out of memory).
    print: (text) => errors.push(text + "\n"),
    printErr: (text) => errors.push(text + "\n"),
  });
  let status;
  try {
    status = tool.callMain(job.args);
  } catch (e) {
    status = 70;
    errors.push(`corvane: the program stopped: ${e && e.message ? e.message : e}\n`);
  }
  progress(true);
  const output = sink.finish();
  post({ type: "done", id: job.id, status, stderr: errors.join(""), output, read: reader.end(),
    seconds: (Date.now() - started) / 1000 });
}

function corvaneWorkerMain(scope) {
  const post = (message, transfer) => scope.postMessage(message, transfer || []);
  // One job at a time, in order.
  let queue = Promise.resolve();
  scope.onmessage = (event) => {
    const job = event.data;
    queue = queue.then(() => runJob(job, post)).catch((e) => {
      post({ type: "done", id: job.id, status: 70, stderr: `corvane: the page's worker failed: ${e}\n`,
        output: null, read: null, seconds: 0 });
    });
  };
}
