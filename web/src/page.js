// SPDX-License-Identifier: MIT
// page.js - the page: one measurement in the main thread, whole files in a Web Worker.
"use strict";

(function () {
  const bundle = corvaneBundle();
  const $ = (id) => document.getElementById(id);
  const ready = bundle.loadCorvane();

  function cell(row, text, className) {
    const td = row.insertCell();
    td.textContent = text;
    if (className) td.className = className;
    return td;
  }

  function show(id, visible) {
    $(id).hidden = !visible;
  }

  // One measurement, read as the tool reads its options: the same messages for the same texts.
  async function computeOne(event) {
    if (event) event.preventDefault();
    const corvane = await ready;
    const form = $("compute-form");
    const texts = bundle.CORVANE_INPUT_NAMES.map((name) => form.elements[name].value);
    const m = bundle.readMeasurement(texts);
    const message = bundle.computeProblem(m);
    $("compute-error").textContent = message;
    show("compute-error", message !== "");
    show("compute-output", message === "");
    if (message) return;
    const record = corvane.compute(...m.inputs);
    $("record-table").textContent = bundle.computeTable(CORVANE_EXPLAIN, record, m.inputs);
    const body = $("explanations").tBodies[0];
    body.replaceChildren();
    for (const field of CORVANE_EXPLAIN.fields) {
      const row = body.insertRow();
      row.dataset.field = field.name;
      cell(row, field.label).title = field.name;
      cell(row, `${record.texts[field.name]}${field.unit ? " " + field.unit : ""}`, "number");
      cell(row, field.meaning);
      cell(row, field.range);
      cell(row, field.reduction);
      cell(row, field.ages);
    }
    const obesity = CORVANE_EXPLAIN.obesity;
    const row = body.insertRow();
    row.dataset.field = obesity.name;
    cell(row, obesity.label).title = obesity.name;
    cell(row, String(record.obesityLevel), "number");
    cell(row, `${obesity.meaning}: ` + obesity.bands.map((b) => `${b.level} ${b.condition}`).join(", "));
    cell(row, obesity.range);
    cell(row, obesity.reduction);
    cell(row, obesity.ages);
  }

  // The worker is started from this script's own bundle: a blob URL works from file://,
  // where a worker file could not be loaded.
  const workerSource = `(${corvaneBundle.toString()})().corvaneWorkerMain(self);`;
  const workerUrl = URL.createObjectURL(new Blob([workerSource], { type: "text/javascript" }));
  const workers = {};

  function run(kind, file, handlers) {
    if (workers[kind]) workers[kind].terminate();
    const worker = new Worker(workerUrl);
    workers[kind] = worker;
    const progress = $(`${kind}-progress`);
    progress.value = 0;
    show(`${kind}-progress`, true);
    show(`${kind}-error`, false);
    $(`${kind}-status`).textContent = `Reading ${file.name}...`;
    worker.onmessage = (event) => {
      const message = event.data;
      if (message.type === "progress") {
        progress.value = message.total ? message.bytes / message.total : 0;
        $(`${kind}-status`).textContent = `${file.name}: ${message.rows.toLocaleString("en")} rows...`;
        return;
      }
      worker.terminate();
      workers[kind] = null;
      progress.value = 1;
      if (message.type === "error") {
        $(`${kind}-status`).textContent = "";
        $(`${kind}-error`).textContent = `${file.name}: ${message.message}`;
        show(`${kind}-error`, true);
        return;
      }
      handlers(message);
    };
    worker.postMessage({ kind, file });
  }

  let downloadUrl = null;
  function batchDone(message) {
    const { counts, form, rows, csv, name } = message;
    // What was found out rather than given, as the tool says on standard error.
    const found = [];
    if (form.delimiter !== ",") {
      found.push(`the delimiter is ${form.delimiter === "\t" ? "tab" : `'${form.delimiter}'`} (from the header)` +
        (form.decimalComma ? ", decimal commas read" : ""));
    }
    if (form.encoding !== "UTF-8") found.push(`the input is ${form.encoding} (from its byte order mark)`);
    if (form.renamed.length) {
      found.push(`the input column(s) ${form.renamed.join(", ")} are written as ` +
        `${form.renamed.map((n) => "input." + n).join(", ")}, since the output has its own columns of those names`);
    }
    $("batch-status").textContent =
      `${name}: ${counts.rows} rows, ${counts.ok} ok, ${counts.rejected} rejected, ${counts.invalid} invalid` +
      (found.length ? `; ${found.join("; ")}` : "");
    if (downloadUrl) URL.revokeObjectURL(downloadUrl);
    downloadUrl = URL.createObjectURL(csv);
    const link = $("batch-download");
    link.href = downloadUrl;
    link.download = name.replace(/\.csv$/i, "") + "-results.csv";
    link.textContent = `Download the results (${link.download}, ${csv.size.toLocaleString("en")} bytes)`;
    show("batch-download", true);
    const table = $("batch-preview");
    table.replaceChildren();
    rows.forEach((fields, i) => {
      const row = i === 0 ? table.createTHead().insertRow() : (table.tBodies[0] || table.createTBody()).insertRow();
      for (const f of fields) {
        if (i === 0) row.appendChild(document.createElement("th")).textContent = f;
        else cell(row, f);
      }
    });
  }

  const SVG = "http://www.w3.org/2000/svg";
  function svg(name, attributes, text) {
    const element = document.createElementNS(SVG, name);
    for (const [k, v] of Object.entries(attributes)) element.setAttribute(k, v);
    if (text !== undefined) element.textContent = text;
    return element;
  }

  // One bar per reported field: the share of compared rows that differ, with the largest
  // difference beside it.
  function drawChart(summary) {
    const rowHeight = 24;
    const left = 170;
    const width = 640;
    const barWidth = 300;
    const chart = svg("svg", { width, height: summary.length * rowHeight + 30, role: "img",
      "aria-label": "Differing rows per field" });
    chart.appendChild(svg("text", { x: left, y: 14, class: "muted", "font-size": 12 }, "rows differing, of the rows compared"));
    summary.forEach((s, i) => {
      const y = 22 + i * rowHeight;
      const share = s.compared ? s.differing / s.compared : 0;
      chart.appendChild(svg("text", { x: left - 8, y: y + 15, "text-anchor": "end", "font-size": 13 }, s.field));
      chart.appendChild(svg("rect", { x: left, y: y + 3, width: barWidth, height: 16, fill: "#eef2f5" }));
      const bar = svg("rect", { x: left, y: y + 3, width: Math.max(share * barWidth, s.differing ? 2 : 0), height: 16,
        fill: s.differing ? "#b3261e" : "#1f6f8b", "data-field": s.field, "data-differing": s.differing });
      bar.appendChild(svg("title", {}, `${s.field}: ${s.differing} of ${s.compared} differ`));
      chart.appendChild(bar);
      const label = s.differing ? `${s.differing} of ${s.compared}, largest ${s.largestText}` : `all ${s.compared} equal`;
      chart.appendChild(svg("text", { x: left + barWidth + 8, y: y + 15, "font-size": 12 }, label));
    });
    $("check-chart").replaceChildren(chart);
  }

  const SHOWN_DIFFERENCES = 500;
  function checkDone(message) {
    const { summary, differences, notComputed, rows, verdict, problem, report, name } = message;
    $("check-status").textContent = `${name}: ${rows} rows, ${notComputed.length} not computed; ${verdict}`;
    $("check-error").textContent = problem ? `${name}: ${problem}` : "";
    show("check-error", problem !== "");
    drawChart(summary);
    const body = $("check-summary").tBodies[0];
    body.replaceChildren();
    for (const s of summary) {
      const row = body.insertRow();
      row.dataset.field = s.field;
      cell(row, s.field);
      cell(row, String(s.compared), "number");
      cell(row, String(s.equal), "number");
      cell(row, String(s.notANumber), "number");
      cell(row, String(s.differing), "number");
      cell(row, s.largestText, "number");
    }
    const list = $("check-differences").tBodies[0];
    list.replaceChildren();
    const shown = [...notComputed.map((n) => [n.line, "-", "-", "-", `${n.status}: ${n.detail}`]),
      ...differences.map((d) => [d.line, d.field, d.reported, d.library, d.difference])]
      .sort((a, b) => a[0] - b[0]);
    for (const d of shown.slice(0, SHOWN_DIFFERENCES)) {
      const row = list.insertRow();
      d.forEach((v, i) => cell(row, String(v), i === 0 || i === 4 ? "number" : ""));
    }
    if (shown.length > SHOWN_DIFFERENCES) {
      cell(list.insertRow(), `... and ${shown.length - SHOWN_DIFFERENCES} more, in the report below`).colSpan = 5;
    }
    $("check-report").textContent = report;
    show("check-output", true);
  }

  function acceptFiles(kind, done) {
    const input = $(`${kind}-file`);
    const zone = $(`${kind}-drop`);
    input.addEventListener("change", () => {
      if (input.files.length) run(kind, input.files[0], done);
    });
    zone.addEventListener("dragover", (event) => {
      event.preventDefault();
      zone.classList.add("over");
    });
    zone.addEventListener("dragleave", () => zone.classList.remove("over"));
    zone.addEventListener("drop", (event) => {
      event.preventDefault();
      zone.classList.remove("over");
      if (event.dataTransfer.files.length) run(kind, event.dataTransfer.files[0], done);
    });
  }

  $("compute-form").addEventListener("submit", computeOne);
  acceptFiles("batch", batchDone);
  acceptFiles("check", checkDone);
  ready.then((corvane) => {
    $("version").textContent = `Library ${corvane.version}.`;
    document.body.dataset.ready = "true";
    computeOne();
  });
})();
