// SPDX-License-Identifier: MIT
// worker.js - the page's Web Worker: runs the corvane program itself (corvane-worker.js, the
// tool compiled to WebAssembly) with the arguments the page gives, one module per run. The
// user's file is read in slices as the program reads it; what the program writes to standard
// output goes, as it is written, to the download (a file in the origin's private storage, or
// parts posted to the page) and past a reader that keeps what the page shows: a bounded
// preview, counts for the histogram, check's summary. Nothing else reads the input.

const PREVIEW_ROWS = 10;
const PREVIEW_CARRIED = 8; // carried columns shown before the tool's own
const CELL_LIMIT = 200; // bytes of a cell kept for the preview
const SHOWN_FINDINGS = 500; // check's findings kept for the page's table
const PART_SIZE = 4 << 20; // bytes per part posted to the page
const PROGRESS_EVERY = 100; // ms
const HEADER_LIMIT = 64 << 20; // bytes of output searched for the end of the header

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
// whole number, to its count. A field with too many distinct values stops counting.
function valueCounts(fields) {
  const counts = fields.map(() => new Map());
  return {
    add(f, text) {
      if (text === "" || counts[f] === null) return;
      const value = Number(text);
      if (!Number.isFinite(value)) return;
      const key = Math.round(value * fields[f].scale);
      const map = counts[f];
      map.set(key, (map.get(key) || 0) + 1);
      if (map.size > 100000) counts[f] = null;
    },
    result() {
      return fields.map((field, f) => ({
        name: field.name,
        scale: field.scale,
        counts: counts[f] === null ? null : [...counts[f]].sort((a, b) => a[0] - b[0]),
      }));
    },
  };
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

// batch's CSV output read back: a header naming the columns, then one row per input row.
// Fields may be quoted (RFC 4180: quotes doubled), and a quoted field may hold line ends. The
// delimiter is the byte between the last two columns of the header, "status" and "detail".
function csvRowsReader(job) {
  const fields = job.fields;
  const resultAt = new Map(fields.map((f, i) => [f.name, i]));
  const own = new Set([...job.inputs, ...fields.map((f) => f.name), "status", "detail"]);
  const values = valueCounts(fields);
  const header = [];
  const preview = [];
  let delimiter = -1;
  let pending = []; // the bytes before the delimiter is known
  let pendingSize = 0;
  let columns = null; // per column: its result index, or -1
  let headerColumns = 0;
  let shown = null; // the preview's columns, as a set of indexes
  let layout = null;
  let column = 0;
  let quoted = false;
  let afterQuote = false;
  let cell = new Uint8Array(64);
  let cellSize = 0;
  let cellCut = false;
  let keep = true; // this cell is wanted
  let row = []; // the kept cells of this row, by column
  let rows = -1; // the header is row -1
  const ownHeader = new TextEncoder().encode("status?detail\n");

  function take(c) {
    if (!keep) return;
    if (cellSize === cell.length) {
      if (rows >= 0 && cellSize >= CELL_LIMIT) {
        cellCut = true;
        return;
      }
      const bigger = new Uint8Array(cell.length * 2);
      bigger.set(cell);
      cell = bigger;
    }
    cell[cellSize++] = c;
  }
  function wanted(index) {
    if (rows < 0) return true;
    if (columns !== null && columns[index] >= 0) return true;
    return rows < PREVIEW_ROWS && shown !== null && shown.has(index);
  }
  function endCell() {
    if (keep) {
      const text = utf8.decode(cell.subarray(0, cellSize)) + (cellCut ? "\u2026" : "");
      if (rows < 0) {
        header.push(text);
      } else {
        if (columns[column] >= 0) values.add(columns[column], text);
        if (rows < PREVIEW_ROWS && shown.has(column)) row.push(text);
      }
    }
    column++;
    cellSize = 0;
    cellCut = false;
    keep = wanted(column);
  }
  function endRow() {
    if (rows < 0) {
      columns = Int32Array.from(header, (name) => (resultAt.has(name) ? resultAt.get(name) : -1));
      layout = previewColumns(header, own);
      shown = new Set(layout.shown);
      preview.push(layout.shown.map((i) => header[i]));
      headerColumns = header.length;
      header.length = 0; // a header may have a million columns: only the count is kept
    } else if (rows < PREVIEW_ROWS) {
      preview.push(row);
    }
    rows++;
    row = [];
    column = 0;
    keep = wanted(0);
  }
  function scan(bytes) {
    for (let i = 0; i < bytes.length; i++) {
      const c = bytes[i];
      if (quoted) {
        if (c === 34) {
          quoted = false;
          afterQuote = true;
        } else {
          take(c);
        }
        continue;
      }
      if (c === 34) {
        if (afterQuote) take(34);
        quoted = true;
        afterQuote = false;
        continue;
      }
      afterQuote = false;
      if (c === delimiter) endCell();
      else if (c === 10) {
        endCell();
        endRow();
      } else take(c);
    }
  }
  // The header's end, "status<d>detail\n", found in the bytes kept so far.
  function findDelimiter() {
    const all = new Uint8Array(pendingSize);
    let at = 0;
    for (const p of pending) {
      all.set(p, at);
      at += p.length;
    }
    for (let i = 0; i + ownHeader.length <= all.length; i++) {
      let match = true;
      for (let j = 0; j < ownHeader.length && match; j++) {
        match = j === 6 ? true : all[i + j] === ownHeader[j];
      }
      if (match) {
        delimiter = all[i + 6];
        pending = null;
        scan(all);
        return;
      }
    }
  }
  return {
    get rows() {
      return Math.max(rows, 0);
    },
    feed(bytes) {
      if (delimiter >= 0) return scan(bytes);
      if (pending === null) return; // no header found: nothing to show
      pending.push(bytes.slice());
      pendingSize += bytes.length;
      findDelimiter();
      if (delimiter < 0 && pendingSize > HEADER_LIMIT) pending = null;
    },
    end() {
      if (delimiter >= 0 && (column > 0 || cellSize > 0)) {
        endCell();
        endRow();
      }
      return { rows: Math.max(rows, 0), preview, hidden: layout ? layout.hidden : 0,
        columns: headerColumns, values: values.result() };
    },
  };
}

// batch's JSON Lines output read back: one object per row, each on its own line.
function jsonRowsReader(job) {
  const fields = job.fields;
  const own = new Set([...job.inputs, ...fields.map((f) => f.name), "status", "detail"]);
  const values = valueCounts(fields);
  const preview = [];
  let layout = null;
  let line = [];
  let rows = 0;
  let columns = 0;
  function endLine(bytes) {
    const text = utf8.decode(bytes);
    if (text === "") return;
    const object = JSON.parse(text);
    fields.forEach((field, f) => {
      const v = object[field.name];
      if (v !== undefined && v !== null) values.add(f, String(v));
    });
    if (rows < PREVIEW_ROWS) {
      const names = Object.keys(object);
      if (!layout) {
        layout = previewColumns(names, own);
        columns = names.length;
        preview.push(layout.shown.map((i) => names[i]));
      }
      preview.push(layout.shown.map((i) => {
        const v = object[names[i]];
        const s = typeof v === "string" ? v : JSON.stringify(v);
        return s.length > CELL_LIMIT ? s.slice(0, CELL_LIMIT) + "\u2026" : s;
      }));
    }
    rows++;
  }
  return {
    get rows() {
      return rows;
    },
    feed(bytes) {
      let from = 0;
      for (let i = bytes.indexOf(10); i >= 0; i = bytes.indexOf(10, from)) {
        if (line.length) {
          line.push(bytes.slice(from, i));
          const whole = new Uint8Array(line.reduce((n, p) => n + p.length, 0));
          let at = 0;
          for (const p of line) {
            whole.set(p, at);
            at += p.length;
          }
          line = [];
          endLine(whole);
        } else {
          endLine(bytes.subarray(from, i));
        }
        from = i + 1;
      }
      if (from < bytes.length) line.push(bytes.slice(from));
    },
    end() {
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
