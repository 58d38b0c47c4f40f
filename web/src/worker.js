// SPDX-License-Identifier: MIT
// worker.js - the page's Web Worker: a whole CSV file in, batch rows or a check report out,
// with progress on the way, so the page stays responsive on large files.

const WORKER_PREVIEW_ROWS = 10;

function corvaneWorkerMain(scope) {
  const ready = loadCorvane();
  scope.onmessage = async (event) => {
    const { kind, file } = event.data;
    try {
      const corvane = await ready;
      const bytes = new Uint8Array(await file.arrayBuffer());
      let lastPost = 0;
      const progress = (rows, read) => {
        const now = Date.now();
        if (now - lastPost < 50) return;
        lastPost = now;
        scope.postMessage({ type: "progress", rows, bytes: read, total: bytes.length });
      };
      if (kind === "batch") {
        const parts = [];
        let preview = "";
        const { counts, form } = batchCsv(corvane, bytes, (piece, rows, read) => {
          if (parts.length === 0) preview = piece;
          parts.push(binaryToBytes(piece));
          progress(rows, read);
        });
        // The first rows as the page shows them: fields read back from the output itself.
        const reader = new CsvReader(preview, form.delimiter);
        const decoder = new TextDecoder();
        const rows = [];
        while (!reader.atEnd() && rows.length <= WORKER_PREVIEW_ROWS) {
          rows.push(reader.next().fields.map((f) => decoder.decode(binaryToBytes(f))));
        }
        const csv = new Blob(parts, { type: "text/csv" });
        scope.postMessage({ type: "batch", counts, form, rows, csv, name: file.name });
      } else {
        const result = checkLog(corvane, bytes, progress);
        const decoder = new TextDecoder();
        const utf8 = (binary) => decoder.decode(binaryToBytes(binary));
        result.report = utf8(result.report);
        for (const d of result.differences) d.reported = utf8(d.reported);
        for (const n of result.notComputed) n.detail = utf8(n.detail);
        scope.postMessage({ type: "check", ...result, name: file.name });
      }
    } catch (e) {
      scope.postMessage({ type: "error", message: e instanceof ToolError ? e.message : `internal error: ${e}` });
    }
  };
}
