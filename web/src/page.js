// SPDX-License-Identifier: MIT
// page.js - the page: forms whose values become the corvane program's arguments, the runs of
// that program in Web Workers (worker.js), and what comes back drawn as tables and pictures.
// Every result, message and download is the program's; the page computes nothing itself.
"use strict";

(function () {
  const $ = (id) => document.getElementById(id);
  const el = (name, attributes = {}, ...children) => {
    const element = document.createElement(name);
    for (const [key, value] of Object.entries(attributes)) {
      if (value === false || value === null || value === undefined) continue;
      if (key === "text") element.textContent = value;
      else if (key === "className") element.className = value;
      else element.setAttribute(key, value === true ? "" : value);
    }
    for (const child of children) if (child) element.append(child);
    return element;
  };

  if (typeof corvaneWorker !== "function") {
    $("unbuilt").hidden = false;
    for (const control of document.querySelectorAll("main button, main input, main select")) control.disabled = true;
    document.body.dataset.ready = "unbuilt";
    return;
  }

  // ---- Runs of the program ------------------------------------------------------------------

  const workerUrl = URL.createObjectURL(new Blob([`(${corvaneWorker.toString()})();`], { type: "text/javascript" }));

  // A worker of its own per section, so that one can be stopped without the others.
  class Runner {
    constructor() {
      this.next = 1;
      this.pending = new Map();
      this.start();
    }
    start() {
      this.worker = new Worker(workerUrl);
      this.worker.onmessage = (event) => {
        const message = event.data;
        const run = this.pending.get(message.id);
        if (!run) return;
        if (message.type === "done") {
          this.pending.delete(message.id);
          run.resolve(message);
        } else if (run.on[message.type]) {
          run.on[message.type](message);
        }
      };
      this.worker.onerror = (event) => {
        event.preventDefault();
        for (const run of this.pending.values()) run.reject(new Error(event.message || "the worker failed"));
        this.pending.clear();
      };
    }
    // args: the program's arguments; input: a File, seen by it as /input/NAME.
    run(job, on = {}) {
      const id = this.next++;
      return new Promise((resolve, reject) => {
        this.pending.set(id, { resolve, reject, on });
        this.worker.postMessage({ ...job, id });
      });
    }
    // Stops whatever runs, at once: the worker goes, with every byte it held.
    cancel() {
      this.worker.terminate();
      for (const run of this.pending.values()) run.reject(Object.assign(new Error("cancelled"), { cancelled: true }));
      this.pending.clear();
      this.start();
    }
  }

  const INPUT_FOLDER = "/input/";
  const runners = { compute: new Runner(), batch: new Runner(), check: new Runner() };

  // The downloads: where the origin has a private file system, the program's output goes to a
  // file there as it is written (memory stays flat whatever the size); else into parts held by
  // the page. Each tab holds a lock for its files, so a new tab removes only what no tab holds.
  const tab = Math.random().toString(36).slice(2, 10);
  const STORAGE_FOLDER = "corvane-page";
  let storage = null;
  const storageReady = (async () => {
    try {
      const root = await navigator.storage.getDirectory();
      const folder = await root.getDirectoryHandle(STORAGE_FOLDER, { create: true });
      if (navigator.locks) {
        navigator.locks.request(`corvane-page-${tab}`, () => new Promise(() => {}));
        for await (const name of folder.keys()) {
          const owner = name.split("-")[0];
          if (owner === tab) continue;
          navigator.locks.request(`corvane-page-${owner}`, { ifAvailable: true }, async (lock) => {
            if (lock) await folder.removeEntry(name).catch(() => {});
          });
        }
      }
      storage = folder;
    } catch (e) {
      storage = null; // a page opened from a file: no private file system
    }
  })();
  let outputs = 0;
  function newOutput() {
    return storage ? { storage: { folder: STORAGE_FOLDER, name: `${tab}-${++outputs}` } } : {};
  }
  async function removeOutput(output) {
    if (!output || !output.storage || !storage) return;
    // A stopped worker may hold its handle a moment longer.
    for (let i = 0; i < 50; i++) {
      try {
        await storage.removeEntry(output.storage.name);
        return;
      } catch (e) {
        if (e.name === "NotFoundError") return;
        await new Promise((r) => setTimeout(r, 200));
      }
    }
  }
  async function outputBlob(output, parts, type) {
    if (output.storage) return (await storage.getFileHandle(output.storage.name)).getFile();
    return new Blob(parts, { type });
  }

  // Without a private file system (a page opened from a file) the parts would be held until
  // downloaded; where the browser lets the user pick a file, they can go there as they come.
  const canSaveAs = () => storage === null && typeof window.showSaveFilePicker === "function";
  async function openTarget(handle) {
    return { handle, writable: await handle.createWritable(), writing: Promise.resolve(), closed: false };
  }
  function writeTarget(target, part) {
    target.writing = target.writing.then(() => target.writable.write(part));
  }
  async function closeTarget(target) {
    await target.writing;
    await target.writable.close();
    target.closed = true;
    return target.handle.getFile();
  }
  // A run that failed or was cancelled leaves the picked file as it was.
  function discardTarget(target) {
    if (!target || target.closed) return;
    target.closed = true;
    target.writing.catch(() => {}).then(() => target.writable.abort()).catch(() => {});
  }

  // ---- Facts from the program ---------------------------------------------------------------

  let facts = null; // corvane explain --format json
  const factsReady = runners.compute.run({ args: ["explain", "--format", "json"], reader: "text" })
    .then((done) => {
      if (done.status !== 0) throw new Error(done.stderr);
      facts = JSON.parse(done.read.text);
      return facts;
    });

  // ---- Messages and the fields at fault -----------------------------------------------------

  // The tool's message of a failed run, without its "corvane: " prefix.
  const toolMessage = (stderr) => {
    const lines = stderr.trim().split("\n");
    const last = lines[lines.length - 1] || "";
    return last.replace(/^corvane( \w+)?: /, "");
  };

  function showError(box, message, fields) {
    for (const field of box.marked || []) {
      field.removeAttribute("aria-invalid");
      field.removeAttribute("aria-errormessage");
    }
    box.marked = [];
    box.textContent = message;
    for (const field of fields) {
      field.setAttribute("aria-invalid", "true");
      field.setAttribute("aria-errormessage", box.id);
      box.marked.push(field);
    }
  }

  // The controls a message of the tool names: an option (--tolerance fatPercent=x, --column
  // weight=Gewicht, use --delimiter ','), a mapped column ("(for weight)"), or else the file.
  function faultyFields(message, job) {
    const fields = [];
    const option = /^--([a-z-]+)(?: ([A-Za-z]+)=)?/.exec(message);
    if (option) {
      const name = option[1];
      const key = option[2];
      if (name === "column" && key && job.columns[key]) fields.push(job.columns[key]);
      else if (name === "tolerance") fields.push(key && job.tolerances[key] ? job.tolerances[key] : job.controls.tolerance);
      else if (job.controls[name]) fields.push(job.controls[name]);
      return fields;
    }
    for (const m of message.matchAll(/\(for (\w+)\)/g)) if (job.columns[m[1]]) fields.push(job.columns[m[1]]);
    const suggested = /use --([a-z-]+)/.exec(message);
    if (suggested && job.controls[suggested[1]]) fields.push(job.controls[suggested[1]]);
    if (fields.length === 0) fields.push(job.file);
    return fields;
  }

  // ---- One measurement ----------------------------------------------------------------------

  const INPUT_FLAGS = { weight: "--weight", height: "--height", age: "--age", adc: "--adc", sex: "--sex" };
  const computeInputs = {};

  function buildComputeForm() {
    const box = $("compute-fields");
    for (const input of facts.inputs) {
      const id = `compute-${input.name}`;
      const hint = el("span", { className: "hint", id: `${id}-hint`, text: input.range });
      let control;
      if (input.name === "sex") {
        control = el("select", { id, name: input.name, "aria-describedby": `${id}-hint` },
          el("option", { value: "", text: "choose" }), el("option", { value: "male", text: "male" }),
          el("option", { value: "female", text: "female" }));
      } else {
        control = el("input", { id, name: input.name, inputmode: input.whole ? "numeric" : "decimal",
          "aria-describedby": `${id}-hint`, autocomplete: "off" });
      }
      computeInputs[input.name] = control;
      const unit = input.unit ? el("span", { className: "muted", text: ` ${input.unit}` }) : null;
      box.append(el("label", { for: id }, el("span", { className: "label" }, input.name, unit), control, hint));
    }
  }

  function buildExplanations() {
    const body = $("explanations").tBodies[0];
    for (const r of facts.results) {
      const meaning = r.bands
        ? `${r.meaning}: ${r.bands.map((b) => `${b.level} when ${b.condition}`).join("; ")}`
        : r.meaning;
      const row = body.insertRow();
      row.dataset.field = r.name;
      row.append(el("th", { scope: "row" }, r.title, el("br"), el("code", { text: r.name })),
        el("td", { text: meaning }), el("td", { text: r.unit || "none" }), el("td", { text: r.range }),
        el("td", { text: r.reduction }), el("td", { text: r.ages }));
    }
  }

  // The value of a result as compute's table shows it: the table's line for a result starts
  // with its title and ends with its name.
  function shownValues(text) {
    const shown = {};
    const lines = text.split("\n");
    for (const r of facts.results) {
      const line = lines.find((l) => l.startsWith(`  ${r.title} `) && (r.bands || l.endsWith(` ${r.name}`)));
      if (!line) continue;
      const rest = line.slice(r.title.length + 2);
      shown[r.name] = (r.bands ? rest : rest.slice(0, rest.length - r.name.length)).trim();
    }
    return shown;
  }

  const SVG = "http://www.w3.org/2000/svg";
  const svg = (name, attributes = {}, text) => {
    const element = document.createElementNS(SVG, name);
    for (const [k, v] of Object.entries(attributes)) element.setAttribute(k, v);
    if (text !== undefined) element.textContent = text;
    return element;
  };

  // A bar over the result's range with the value marked, where the library gives the range as
  // numbers and the bar can show the value: bmi's range, which runs to the heaviest weight over
  // the shortest height, would put every body at its left end.
  const WIDEST_DRAWN = 10000; // a range this many times the value's size, or less
  function rangeBar(result, value, shown) {
    if (typeof result.lowest !== "number" || typeof result.highest !== "number" || !(result.highest > result.lowest)) {
      return el("span", { className: "muted", text: "no fixed range" });
    }
    if (result.highest - result.lowest > WIDEST_DRAWN * Math.abs(value)) {
      return el("span", { className: "muted", text: "range too wide to draw" });
    }
    const width = 240;
    const at = Math.min(1, Math.max(0, (value - result.lowest) / (result.highest - result.lowest)));
    const picture = svg("svg", { viewBox: `0 0 ${width} 22`, width, height: 22, class: "bar", role: "img",
      "aria-label": `${result.title}: ${shown} on a range from ${result.lowest} to ${result.highest}` });
    picture.append(svg("rect", { x: 0, y: 7, width, height: 8, rx: 4, class: "track" }));
    picture.append(svg("rect", { x: 0, y: 7, width: Math.max(at * width, 1), height: 8, rx: 4, class: "fill" }));
    picture.append(svg("line", { x1: at * width, x2: at * width, y1: 1, y2: 21, class: "marker" }));
    return picture;
  }

  let showExact = false;
  const headings = [...$("results").tHead.rows[0].cells].map((c) => c.textContent);
  function renderResults(text, json) {
    const record = JSON.parse(json);
    const shown = shownValues(text);
    const body = $("results").tBodies[0];
    body.replaceChildren();
    for (const r of facts.results) {
      const exact = r.bands ? String(record[r.name]) : record[r.name];
      const short = r.bands ? String(record[r.name]) : shown[r.name] || exact;
      const unit = r.unit ? ` ${r.unit}` : "";
      const button = el("button", { type: "button", className: "value", "aria-pressed": String(showExact),
        "data-shown": short, "data-exact": exact + (r.bands ? "" : unit),
        text: showExact ? exact + (r.bands ? "" : unit) : short });
      button.title = "Show the exact text";
      button.addEventListener("click", () => {
        const exactNow = button.getAttribute("aria-pressed") !== "true";
        button.setAttribute("aria-pressed", String(exactNow));
        button.textContent = exactNow ? button.dataset.exact : button.dataset.shown;
      });
      const row = body.insertRow();
      row.dataset.field = r.name;
      row.setAttribute("role", "row");
      const cell = { role: "cell" };
      const range = r.bands
        ? el("td", cell, r.range, el("br"), el("span", { className: "muted",
          text: (r.bands.find((b) => b.level === record[r.name]) || {}).meaning || "" }))
        : el("td", { ...cell, text: r.range });
      row.append(el("th", { scope: "row", role: "rowheader" }, r.title, el("br"), el("code", { text: r.name })),
        el("td", { ...cell, className: "number" }, button), el("td", cell, rangeBar(r, Number(exact), short)), range);
      // The headings' words, which a narrow screen shows in the cells it stacks.
      [...row.cells].forEach((c, k) => c.setAttribute("data-label", headings[k]));
    }
    $("compute-text").textContent = text;
    $("compute-json").textContent = json;
  }

  $("exact-toggle").addEventListener("click", () => {
    showExact = !showExact;
    $("exact-toggle").setAttribute("aria-pressed", String(showExact));
    $("exact-toggle").textContent = showExact ? "Show the values as the table shows them" : "Show the exact texts";
    for (const button of document.querySelectorAll("#results button.value")) {
      button.setAttribute("aria-pressed", String(showExact));
      button.textContent = showExact ? button.dataset.exact : button.dataset.shown;
    }
  });

  async function computeOne(event) {
    event.preventDefault();
    $("compute-output").hidden = true;
    showError($("compute-error"), "", []);
    const args = ["compute"];
    for (const input of facts.inputs) args.push(INPUT_FLAGS[input.name], computeInputs[input.name].value);
    $("compute-run").disabled = true;
    try {
      const text = await runners.compute.run({ args, reader: "text" });
      if (text.status !== 0) {
        const message = toolMessage(text.stderr);
        // Each clause of the message starts with the input it is about.
        const named = message.replace(/^measurement rejected: /, "").split("; ").map((c) => c.split(" ")[0]);
        showError($("compute-error"), message, named.filter((n) => computeInputs[n]).map((n) => computeInputs[n]));
        return;
      }
      const json = await runners.compute.run({ args: [...args, "--format", "json"], reader: "text" });
      renderResults(text.read.text, json.read.text);
      $("compute-output").hidden = false;
    } finally {
      $("compute-run").disabled = false;
    }
  }

  // ---- Files: batch and check ---------------------------------------------------------------

  // The shell's form of an argument, to copy.
  const quoted = (arg) => (/^[A-Za-z0-9_./=,:+@%-]+$/.test(arg) ? arg : `'${arg.replace(/'/g, "'\\''")}'`);

  // The download's name: the input's stem and the suffix, cut (on a character boundary) so that
  // it fits in 240 bytes; longer names are refused by most file systems (255) once a browser
  // adds its own " (1)".
  const NAME_BYTES = 240;
  function downloadName(fileName, suffix) {
    const encoder = new TextEncoder();
    let stem = fileName.replace(/\.[^.]*$/, "") || "corvane";
    const room = NAME_BYTES - encoder.encode(suffix).length;
    while (encoder.encode(stem).length > room) stem = [...stem].slice(0, -1).join("");
    return stem + suffix;
  }

  function control(option, prefix) {
    const id = `${prefix}-${option.id}`;
    const hint = option.hint ? el("span", { className: "hint", id: `${id}-hint`, text: option.hint }) : null;
    if (option.kind === "flag") {
      const box = el("input", { type: "checkbox", id, "aria-describedby": hint ? `${id}-hint` : null });
      return { element: el("label", { className: "check", for: id }, box, el("span", { text: ` ${option.label}` }), hint),
        control: box, args: () => (box.checked ? [option.flag] : []) };
    }
    if (option.kind === "text") {
      const input = el("input", { id, inputmode: "decimal", "aria-describedby": hint ? `${id}-hint` : null, autocomplete: "off" });
      return { element: el("label", { for: id }, el("span", { className: "label", text: option.label }), input, hint),
        control: input, args: () => (input.value.trim() ? [option.flag, input.value.trim()] : []) };
    }
    const select = el("select", { id, "aria-describedby": hint ? `${id}-hint` : null },
      ...option.choices.map(([value, label]) => el("option", { value, text: value === option.default ? `${label} (default)` : label })));
    select.value = option.default;
    return { element: el("label", { for: id }, el("span", { className: "label", text: option.label }), select, hint),
      control: select, args: () => (select.value !== option.default ? [option.flag, select.value] : []) };
  }

  // A section that runs one command on a file: its file, options, command line, progress,
  // messages and download.
  function buildJob(command) {
    const box = document.querySelector(`.job[data-command="${command}"]`);
    const job = { command, controls: {}, columns: {}, tolerances: {}, file: null, chosen: null,
      output: null, url: null, parts: [], options: [] };
    const fileId = `${command}-file`;
    job.file = el("input", { type: "file", id: fileId, accept: ".csv,.tsv,.txt,text/csv,text/plain",
      "aria-describedby": `${command}-file-name` });
    const drop = el("label", { className: "drop", id: `${command}-drop`, for: fileId },
      el("span", { text: command === "batch" ? "Drop a CSV file here, or " : "Drop a device log here, or " }),
      el("span", { className: "link", text: "choose one" }), job.file,
      el("span", { className: "file-name", id: `${command}-file-name`, text: "No file chosen" }));

    const fieldsets = [];
    const optionBox = el("div", { className: "fields" });
    for (const option of [...CORVANE_PAGE_OPTIONS.input, ...CORVANE_PAGE_OPTIONS[command]]) {
      const c = control(option, command);
      job.controls[option.flag.slice(2)] = c.control;
      job.options.push({ option, ...c });
      optionBox.append(c.element);
    }
    fieldsets.push(el("fieldset", {}, el("legend", { text: "Options" }), optionBox));

    // --column NAME=HEADER: the inputs, and for check the reported results too.
    const columnBox = el("div", { className: "fields" });
    const columnNames = [...facts.inputs.map((i) => i.name), ...(command === "check" ? facts.results.map((r) => r.name) : [])];
    for (const name of columnNames) {
      const id = `${command}-column-${name}`;
      const input = el("input", { id, placeholder: name, autocomplete: "off", "aria-describedby": `${command}-column-hint` });
      job.columns[name] = input;
      columnBox.append(el("label", { for: id }, el("span", { className: "label", text: name }), input));
    }
    fieldsets.push(el("details", {}, el("summary", { text: "Column names (--column)" }),
      el("p", { className: "hint", id: `${command}-column-hint`,
        text: "The file's header name for a column whose name differs; empty: the name itself, in any case." }),
      columnBox));

    if (command === "check") {
      const toleranceBox = el("div", { className: "fields" });
      for (const r of facts.results) {
        const id = `check-tolerance-${r.name}`;
        const input = el("input", { id, inputmode: "decimal", autocomplete: "off", "aria-describedby": "check-tolerance-hint" });
        job.tolerances[r.name] = input;
        toleranceBox.append(el("label", { for: id }, el("span", { className: "label", text: r.name }), input));
      }
      fieldsets.push(el("details", {}, el("summary", { text: "Tolerance per field (--tolerance FIELD=X)" }),
        el("p", { className: "hint", id: "check-tolerance-hint", text: "Overrides the tolerance of every field for this one." }),
        toleranceBox));
    }

    const commandLine = el("code", { id: `${command}-command` });
    const copy = el("button", { type: "button", className: "secondary", id: `${command}-copy`, text: "Copy" });
    const run = el("button", { type: "button", id: `${command}-run`, text: command === "batch" ? "Compute the file" : "Check the log" });
    const cancel = el("button", { type: "button", className: "secondary", id: `${command}-cancel`, text: "Cancel", hidden: true });
    const progress = el("progress", { id: `${command}-progress`, max: 1, value: 0, hidden: true,
      "aria-label": `Progress of ${command}` });
    const status = el("p", { id: `${command}-status`, role: "status" });
    const messages = el("pre", { className: "messages", id: `${command}-messages`, hidden: true, tabindex: 0,
      "aria-label": `What corvane ${command} said` });
    const error = el("div", { className: "error", id: `${command}-error`, role: "alert" });
    const download = el("a", { className: "button", id: `${command}-download`, hidden: true });
    const saved = el("span", { id: `${command}-saved`, role: "status" });
    const saveAs = el("input", { type: "checkbox", id: `${command}-save-as`, "aria-describedby": `${command}-save-as-hint` });
    const saveAsBox = el("label", { className: "check", for: saveAs.id, hidden: !canSaveAs() }, saveAs,
      el("span", { text: "Write the results to a file as they are made" }),
      el("span", { className: "hint", id: `${command}-save-as-hint`,
        text: "Asks where when the run starts. Opened from a file, the page otherwise holds the results until you download them." }));
    box.append(drop, ...fieldsets,
      el("div", { className: "command" }, el("span", { className: "muted", text: "The same with the tool: " }), commandLine, copy),
      saveAsBox, el("div", { className: "actions" }, run, cancel), progress, status, error, messages, el("p", {}, download, saved));
    Object.assign(job, { drop, commandLine, copy, run, cancel, progress, status, messages, error, download, saved, target: null });

    job.args = () => {
      const args = [];
      for (const o of job.options) {
        if (o.option.when && Object.entries(o.option.when).some(([k, v]) => job.controls[k].value !== v)) continue;
        args.push(...o.args());
      }
      for (const [name, input] of Object.entries(job.columns)) {
        if (input.value !== "") args.push("--column", `${name}=${input.value}`);
      }
      for (const [name, input] of Object.entries(job.tolerances)) {
        if (input.value.trim() !== "") args.push("--tolerance", `${name}=${input.value.trim()}`);
      }
      return args;
    };
    job.format = () => job.controls.format.value;
    job.suffix = () => CORVANE_PAGE_OPTIONS.suffix[command][job.format()];
    job.update = () => {
      const name = job.chosen ? job.chosen.name : command === "batch" ? "scale.csv" : "device-log.csv";
      const out = downloadName(name, job.suffix());
      const words = ["corvane", command, name, ...job.args()].map(quoted);
      commandLine.textContent = words.join(" ") + (command === "batch" ? ` -o ${quoted(out)}` : ` > ${quoted(out)}`);
      const outputDelimiter = job.options.find((o) => o.option.id === "output-delimiter");
      if (outputDelimiter) outputDelimiter.element.hidden = job.format() !== "csv";
    };
    box.addEventListener("input", job.update);
    box.addEventListener("change", job.update);
    copy.addEventListener("click", async () => {
      try {
        await navigator.clipboard.writeText(commandLine.textContent);
        status.textContent = "The command line is copied.";
      } catch (e) {
        getSelection().selectAllChildren(commandLine);
        status.textContent = "The command line is selected: copy it with the keyboard.";
      }
    });
    job.choose = (file) => {
      clearJob(job);
      job.chosen = file;
      $(`${command}-file-name`).textContent = file ? `${file.name} (${file.size} bytes)` : "No file chosen";
      job.update();
    };
    job.file.addEventListener("change", () => job.choose(job.file.files[0] || null));
    drop.addEventListener("dragover", (event) => {
      event.preventDefault();
      drop.classList.add("over");
    });
    drop.addEventListener("dragleave", () => drop.classList.remove("over"));
    drop.addEventListener("drop", (event) => {
      event.preventDefault();
      drop.classList.remove("over");
      if (event.dataTransfer.files.length) job.choose(event.dataTransfer.files[0]);
    });
    // The picker needs the click itself: it is asked for before anything is awaited.
    run.addEventListener("click", async () => {
      if (!job.chosen || saveAsBox.hidden || !saveAs.checked) return startJob(job);
      let picked;
      try {
        picked = await window.showSaveFilePicker({ suggestedName: downloadName(job.chosen.name, job.suffix()) });
      } catch (e) {
        if (e.name !== "AbortError") showError(job.error, `No file to write to: ${e.message}`, []);
        return;
      }
      return startJob(job, picked);
    });
    cancel.addEventListener("click", () => {
      runners[command].cancel();
      job.cancelled = true;
    });
    job.update();
    return job;
  }

  // A run's output, wherever it was going: the private file, the parts, the picked file.
  function dropOutput(job) {
    removeOutput(job.output);
    job.output = null;
    job.parts = [];
    discardTarget(job.target);
    job.target = null;
  }

  // Old results go when a new file is chosen or a run starts: nothing from the last file stays.
  function clearJob(job) {
    if (job.url) URL.revokeObjectURL(job.url);
    job.url = null;
    dropOutput(job);
    job.download.hidden = true;
    job.download.removeAttribute("href");
    job.messages.hidden = true;
    job.messages.textContent = "";
    job.saved.textContent = "";
    job.status.textContent = "";
    job.progress.hidden = true;
    showError(job.error, "", []);
    $(`${job.command}-results`).hidden = true;
  }

  const plural = (n, word) => `${n} ${word}${n === 1 ? "" : "s"}`;
  function progressText(job, message, size) {
    const fraction = size > 0 ? Math.min(1, message.read / size) : 0;
    job.progress.value = fraction;
    const parts = [];
    if (job.command === "batch") parts.push(plural(message.rows, "row"));
    else parts.push(`${Math.floor(message.read / 1e6)} of ${Math.floor(size / 1e6)} MB read`);
    if (message.seconds > 0.5) {
      const rate = job.command === "batch" ? `${Math.round(message.rows / message.seconds)} rows/s`
        : `${(message.read / 1e6 / message.seconds).toFixed(1)} MB/s`;
      parts.push(rate);
      if (fraction > 0.01 && fraction < 1) {
        const left = Math.round((message.seconds * (1 - fraction)) / fraction);
        parts.push(left >= 60 ? `about ${Math.round(left / 60)} min left` : `about ${left} s left`);
      }
    }
    job.status.textContent = `${job.chosen.name}: ${parts.join(", ")}`;
  }

  async function startJob(job, picked = null) {
    if (!job.chosen) {
      showError(job.error, "Choose a file first.", [job.file]);
      job.file.focus();
      return;
    }
    clearJob(job);
    await storageReady;
    if (picked) {
      try {
        job.target = await openTarget(picked);
      } catch (e) {
        showError(job.error, `The file ${picked.name} cannot be written: ${e.message}`, []);
        return;
      }
    }
    const file = job.chosen;
    const path = INPUT_FOLDER + (file.name.includes("/") ? "input.csv" : file.name);
    const name = path.slice(INPUT_FOLDER.length);
    const options = job.args();
    job.cancelled = false;
    job.run.disabled = true;
    job.cancel.hidden = false;
    job.progress.hidden = false;
    job.progress.value = 0;
    job.status.textContent = `${file.name}: starting`;
    const stderr = [];
    const on = {
      progress: (m) => progressText(job, m, file.size),
      stderr: (m) => {
        stderr.push(m.text);
        job.messages.textContent = stderr.join("");
        job.messages.hidden = false;
      },
      part: (m) => (job.target ? writeTarget(job.target, m.part) : job.parts.push(new Blob([m.part]))),
    };
    try {
      if (job.command === "batch") await runBatch(job, file, name, options, on);
      else await runCheck(job, file, name, options, on);
    } catch (e) {
      dropOutput(job);
      if (e.cancelled) {
        job.status.textContent = `${file.name}: cancelled; nothing was kept.`;
        job.progress.hidden = true;
      } else {
        showError(job.error, `The page failed: ${e.message}`, []);
      }
    } finally {
      job.run.disabled = false;
      job.cancel.hidden = true;
    }
  }

  // A run that did not end as expected: the tool's message, the field at fault, no download.
  function failed(job, done) {
    dropOutput(job);
    job.progress.hidden = true;
    job.status.textContent = `${job.chosen.name}: corvane ${job.command} ended with status ${done.status}; nothing to download.`;
    const message = toolMessage(done.stderr);
    showError(job.error, message, faultyFields(message, job));
  }

  async function offerDownload(job, output, type) {
    if (job.target) {
      const file = await closeTarget(job.target);
      job.saved.textContent = `Saved as ${file.name} (${file.size} bytes).`;
      return file;
    }
    const blob = await outputBlob(output, job.parts, type);
    job.parts = [];
    job.url = URL.createObjectURL(blob);
    job.download.href = job.url;
    job.download.download = downloadName(job.chosen.name, job.suffix());
    job.download.textContent = `Download ${job.download.download} (${blob.size} bytes)`;
    job.download.hidden = false;
    return blob;
  }

  async function runBatch(job, file, name, options, on) {
    const format = job.format();
    job.output = { ...newOutput() };
    const done = await runners.batch.run({
      args: ["batch", INPUT_FOLDER + name, ...options], input: file, inputName: name,
      output: job.output, reader: format === "jsonl" ? "batch-jsonl" : "batch-csv",
      fields: facts.results.map((r) => ({ name: r.name, scale: r.scale })), inputs: facts.inputs.map((i) => i.name),
    }, on);
    if (done.status !== 0) return failed(job, done);
    job.progress.value = 1;
    const summary = done.stderr.trim().split("\n").pop();
    job.status.textContent = `${file.name}: ${summary.replace(/^corvane batch: /, "")}`;
    await offerDownload(job, done.output, format === "jsonl" ? "application/jsonl" : "text/csv");
    renderPreview(done.read);
    histogramData = done.read.values;
    drawHistogram();
    $("batch-results").hidden = false;
  }

  async function runCheck(job, file, name, options, on) {
    const format = job.format();
    const input = INPUT_FOLDER + name;
    const base = options.filter((a, i) => !(a === "--format" || options[i - 1] === "--format"));
    // The page's tables come from the JSON report; the download is the report in the format
    // asked for: the same run when that is JSON, else a second run.
    job.output = format === "json" ? { ...newOutput() } : null;
    const read = await runners.check.run({ args: ["check", input, ...base, "--format", "json"], input: file,
      inputName: name, output: job.output, reader: "check" }, on);
    if (read.status !== 0 && read.status !== 1) return failed(job, read);
    let report = read;
    if (format !== "json") {
      job.status.textContent = `${file.name}: writing the ${format} report`;
      job.output = { ...newOutput() };
      report = await runners.check.run({ args: ["check", input, ...options], input: file, inputName: name,
        output: job.output, reader: "none" }, { ...on, stderr: () => {} });
      if (report.status !== read.status) return failed(job, report);
    }
    job.progress.value = 1;
    const totals = read.read.totals;
    job.status.textContent = `${file.name}: ${plural(totals.rows, "row")}, ${totals.notComputed} not computed; ` +
      (read.status === 0 ? "everything matches" : "differences found") + ` (corvane check ended with status ${read.status})`;
    const blob = await offerDownload(job, report.output, format === "json" ? "application/json" : format === "csv" ? "text/csv" : "text/plain");
    renderCheck(read.read);
    const start = await blob.slice(0, 64 * 1024).text();
    $("check-report").textContent = start + (blob.size > 64 * 1024 ? "\n..." : "");
    $("check-report-box").querySelector("summary").textContent =
      blob.size > 64 * 1024 ? "The start of the report" : "The report";
    $("check-results").hidden = false;
  }

  // ---- Batch: preview and histogram ---------------------------------------------------------

  function renderPreview(read) {
    const table = $("batch-preview");
    table.replaceChildren();
    const [head, ...rows] = read.preview;
    if (!head) return;
    // The columns left out lie between the first carried ones and the tool's own.
    const ownStart = head.findIndex((name) => facts.inputs.some((i) => i.name === name));
    const gap = read.hidden > 0 ? (ownStart < 0 ? head.length : ownStart) : -1;
    const headRow = table.createTHead().insertRow();
    head.forEach((name, i) => {
      if (i === gap) headRow.append(el("th", { scope: "col", text: "\u2026" }));
      headRow.append(el("th", { scope: "col", text: name }));
    });
    const body = table.createTBody();
    for (const fields of rows) {
      const row = body.insertRow();
      fields.forEach((value, i) => {
        if (i === gap) row.append(el("td", { className: "muted", text: "\u2026" }));
        row.append(el("td", { text: value }));
      });
    }
    $("batch-preview-note").textContent = `${plural(rows.length, "row")} of ${read.rows}` +
      (read.hidden > 0 ? `; ${read.hidden} of the ${read.columns} columns are not shown (\u2026)` : "") + ".";
  }

  let histogramData = null;
  function drawHistogram() {
    const select = $("histogram-field");
    const box = $("histogram");
    box.replaceChildren();
    if (!histogramData) return;
    const data = histogramData.find((d) => d.name === select.value);
    const result = facts.results.find((r) => r.name === select.value);
    if (!data || !data.counts || data.counts.length === 0) {
      box.append(el("p", { className: "muted", text: data && !data.counts ? "Too many different values to count." : "No row has this result." }));
      return;
    }
    const low = data.counts[0][0];
    const high = data.counts[data.counts.length - 1][0];
    const bins = Math.min(40, high - low + 1);
    const step = Math.ceil((high - low + 1) / bins);
    const counts = new Array(Math.ceil((high - low + 1) / step)).fill(0);
    for (const [key, n] of data.counts) counts[Math.floor((key - low) / step)] += n;
    const total = data.counts.reduce((n, [, c]) => n + c, 0);
    const most = Math.max(...counts);
    const chartWidth = 640;
    const chartHeight = 220;
    const left = 56;
    const bottom = 30;
    const plotWidth = chartWidth - left - 10;
    const plotHeight = chartHeight - bottom - 10;
    const value = (key) => key / data.scale;
    const unit = result.unit ? ` ${result.unit}` : "";
    const picture = svg("svg", { viewBox: `0 0 ${chartWidth} ${chartHeight}`, class: "histogram", role: "img",
      "aria-label": `${result.title} over ${total} rows: from ${value(low)} to ${value(high)}${unit}, at most ${most} rows in one bar` });
    picture.append(svg("line", { x1: left, x2: chartWidth - 10, y1: chartHeight - bottom, y2: chartHeight - bottom, class: "axis" }));
    picture.append(svg("text", { x: left - 6, y: 16, "text-anchor": "end", class: "label" }, String(most)));
    picture.append(svg("text", { x: left - 6, y: chartHeight - bottom, "text-anchor": "end", class: "label" }, "0"));
    const barWidth = plotWidth / counts.length;
    counts.forEach((n, i) => {
      const h = most ? (n / most) * plotHeight : 0;
      const from = value(low + i * step);
      const to = value(Math.min(high, low + (i + 1) * step - 1));
      const bar = svg("rect", { x: left + i * barWidth + 1, y: chartHeight - bottom - h, width: Math.max(barWidth - 2, 1), height: h, class: "bin" });
      bar.append(svg("title", {}, `${from === to ? from : `${from} to ${to}`}${unit}: ${n} rows`));
      picture.append(bar);
    });
    picture.append(svg("text", { x: left, y: chartHeight - 8, class: "label" }, `${value(low)}${unit}`));
    picture.append(svg("text", { x: chartWidth - 10, y: chartHeight - 8, "text-anchor": "end", class: "label" }, `${value(high)}${unit}`));
    box.append(picture, el("p", { className: "muted", text: `${result.title} of ${total} rows (rows without it left out).` }));
  }
  $("histogram-field").addEventListener("change", drawHistogram);

  // ---- Check: summary, chart, findings ------------------------------------------------------

  function renderCheck(read) {
    const body = $("check-summary").tBodies[0];
    body.replaceChildren();
    const differing = (s) => s.compared - s.equal - s.withinTolerance - s.notANumber;
    for (const s of read.summary) {
      const row = body.insertRow();
      row.dataset.field = s.field;
      row.append(el("th", { scope: "row", text: s.field }));
      for (const v of [s.compared, s.equal, s.withinTolerance, s.notANumber, differing(s), s.largestDifference]) {
        row.append(el("td", { className: "number", text: String(v) }));
      }
    }
    // One bar per reported field: the share of its compared values that differ.
    const rowHeight = 26;
    const left = 180;
    const width = 640;
    const barWidth = 280;
    const chart = svg("svg", { viewBox: `0 0 ${width} ${read.summary.length * rowHeight + 26}`, class: "chart", role: "img",
      "aria-label": "The share of each field's compared values that differ" });
    chart.append(svg("text", { x: left, y: 14, class: "label" }, "values differing, of those compared"));
    read.summary.forEach((s, i) => {
      const y = 22 + i * rowHeight;
      const d = differing(s);
      const share = s.compared ? d / s.compared : 0;
      chart.append(svg("text", { x: left - 8, y: y + 15, "text-anchor": "end", class: "name" }, s.field));
      chart.append(svg("rect", { x: left, y: y + 4, width: barWidth, height: 14, class: "track" }));
      const bar = svg("rect", { x: left, y: y + 4, width: Math.max(share * barWidth, d ? 2 : 0), height: 14,
        class: d ? "bad" : "fill", "data-field": s.field, "data-differing": d });
      bar.append(svg("title", {}, `${s.field}: ${d} of ${s.compared} differ`));
      chart.append(bar);
      chart.append(svg("text", { x: left + barWidth + 8, y: y + 15, class: "label" },
        d ? `${d} of ${s.compared}` : `none of ${s.compared}`));
    });
    $("check-chart").replaceChildren(chart);

    const list = $("check-findings").tBodies[0];
    list.replaceChildren();
    for (const f of read.findings) {
      const row = list.insertRow();
      const cells = f.field
        ? [f.line, f.field, f.reported, f.library, f.difference === null ? "" : f.difference, f.status]
        : [f.line, "", "", "", "", `${f.status}: ${f.detail}`];
      cells.forEach((v, i) => row.append(el("td", { className: i === 0 || i === 4 ? "number" : "", text: String(v) })));
    }
    $("check-findings-note").textContent = read.found > read.findings.length
      ? `The first ${read.findings.length} of ${read.found} findings; the download has them all.`
      : `${plural(read.found, "finding")}.`;
  }

  // ---- Start --------------------------------------------------------------------------------

  $("compute-form").addEventListener("submit", computeOne);
  // The jobs' controls depend on where their downloads can go.
  Promise.all([factsReady, storageReady]).then(() => {
    $("version").textContent = `corvane ${facts.corvaneVersion}, compiled to WebAssembly.`;
    buildComputeForm();
    buildExplanations();
    for (const r of facts.results) $("histogram-field").append(el("option", { value: r.name, text: r.title }));
    $("histogram-field").value = "fatPercent";
    buildJob("batch");
    buildJob("check");
    document.body.dataset.ready = "true";
  }, (e) => {
    showError($("compute-error"), `The corvane program did not start: ${e.message}`, []);
    document.body.dataset.ready = "failed";
  });
})();
