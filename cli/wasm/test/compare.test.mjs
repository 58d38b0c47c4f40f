// SPDX-License-Identifier: MIT
// compare.test.mjs - the WebAssembly tool under Node against the native tool, byte for byte:
// standard output, standard error (its timings masked), exit status and -o files, for every
// fixture of cli/tests/data under a table of option sets, a seeded file of awkward rows,
// standard input, and the options the page offers. CORVANE_NATIVE_TOOL and CORVANE_WASM_TOOL
// name the two (corvane.mjs is run with this Node).
import { test } from "node:test";
import assert from "node:assert/strict";
import { spawn } from "node:child_process";
import { mkdtempSync, readdirSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { availableParallelism, tmpdir } from "node:os";
import { join } from "node:path";

const native = process.env.CORVANE_NATIVE_TOOL;
const wasm = process.env.CORVANE_WASM_TOOL;
const data = new URL("../../tests/data/", import.meta.url).pathname;
const work = mkdtempSync(join(tmpdir(), "corvane-wasm-"));
process.on("exit", () => rmSync(work, { recursive: true, force: true }));

// At most as many runs at once as there are cores.
let running = 0;
const waiting = [];
async function slot() {
  if (running >= availableParallelism()) await new Promise((r) => waiting.push(r));
  running++;
}
function release() {
  running--;
  if (waiting.length) waiting.shift()();
}

async function run(command, args, stdin) {
  await slot();
  try {
    return await new Promise((resolve, reject) => {
      const child = spawn(command[0], [...command.slice(1), ...args], { stdio: ["pipe", "pipe", "pipe"] });
      const out = [];
      const err = [];
      child.stdout.on("data", (b) => out.push(b));
      child.stderr.on("data", (b) => err.push(b));
      child.on("error", reject);
      child.on("close", (status, signal) =>
        resolve({ status, signal, out: Buffer.concat(out), err: Buffer.concat(err).toString("latin1") }));
      child.stdin.on("error", () => {});
      child.stdin.end(stdin || "");
    });
  } finally {
    release();
  }
}

// batch's summary ends with its time, which differs from run to run.
const masked = (err) => err.replace(/, \d+\.\d{3} s\n/g, ", T s\n");

// Runs both tools; out names an -o file each writes (the same name in its own folder).
async function same(args, { stdin, out } = {}) {
  const results = [];
  for (const [name, command] of [["native", [native]], ["wasm", [process.execPath, wasm]]]) {
    const a = args.map((x) => (x === "OUT" ? join(work, `${name}-${out}`) : x));
    const r = await run(command, a, stdin);
    if (out) {
      try {
        r.file = readFileSync(join(work, `${name}-${out}`));
      } catch {
        r.file = null;
      }
      rmSync(join(work, `${name}-${out}`), { force: true });
    }
    results.push(r);
  }
  const [n, w] = results;
  const what = `corvane ${args.join(" ")}`;
  assert.equal(w.status, n.status, `${what}: exit status\n${w.err}`);
  assert.equal(masked(w.err), masked(n.err).replaceAll(join(work, "native-"), join(work, "wasm-")), `${what}: standard error`);
  assert.ok(w.out.equals(n.out), `${what}: standard output differs (${w.out.length} and ${n.out.length} bytes)`);
  if (out) assert.ok(n.file === null ? w.file === null : n.file.equals(w.file), `${what}: -o file differs`);
  return n;
}

const fixtures = readdirSync(data).sort().map((name) => join(data, name));

// Every fixture under the options that change how it is read or written; the rest of the
// options on some files below.
const BATCH = [
  [],
  ["--format", "jsonl", "--numbers"],
  ["--strict", "--output-delimiter", ";"],
  ["--encoding", "latin1"],
  ["--encoding", "utf-16", "--decimal-comma"],
  ["--delimiter", "tab", "--jobs", "4", "-q"],
];
const CHECK = [
  [],
  ["--format", "csv", "--tolerance", "0.1"],
  ["--tolerance", "fatPercent=0.1", "--tolerance", "bmr=1", "--format", "json"],
];

for (const file of fixtures) {
  test(`batch and check of ${file.split("/").pop()}`, async () => {
    await Promise.all([
      ...BATCH.map((options) => same(["batch", file, ...options])),
      ...CHECK.map((options) => same(["check", file, ...options])),
    ]);
  });
}

test("standard input, -o, the Latin-1 file with its columns", async () => {
  const latin1 = ["--encoding", "latin1", "--column", "weight=Gewicht", "--column", "height=Größe",
    "--column", "age=Alter", "--column", "sex=Geschlecht"];
  await Promise.all([
    same(["batch", "-q"], { stdin: readFileSync(join(data, "mixed.csv")) }),
    same(["batch", "-"], { stdin: readFileSync(join(data, "utf16.txt")) }),
    same(["check", "-"], { stdin: readFileSync(join(data, "device.csv")) }),
    same(["batch", join(data, "mixed.csv"), "-o", "OUT"], { out: "mixed.csv" }),
    same(["batch", join(data, "mixed.csv"), "--strict", "-o", "OUT"], { out: "strict.csv" }),
    same(["batch", join(data, "latin1.csv"), ...latin1]),
    same(["batch", join(data, "latin1.csv"), ...latin1, "--format", "jsonl", "--numbers"]),
    same(["batch", join(data, "latin1.csv"), "--column", "wieght=x"]),
    same(["batch", join(data, "german.csv"), "-d", ","]),
    same(["batch", join(data, "mixed.csv"), "--format", "jsonl"]),
    same(["batch", join(data, "mixed.csv"), "--numbers"]),
    same(["batch", join(data, "german.csv"), "--encoding", "cp1252", "--delimiter", ";"]),
    same(["check", join(data, "device.csv"), "--format", "json"]),
  ]);
});

test("compute, explain, help and errors", async () => {
  const cases = [
    ["compute", "-w", "70", "-H", "175", "-a", "30", "-i", "500", "-s", "m"],
    ["compute", "-w", "70", "-H", "175", "-a", "30", "-i", "500", "-s", "m", "--format", "json"],
    ["compute", "-w", "0.0001", "-H", "1", "-a", "1", "-i", "1", "-s", "female", "--format", "json"],
    ["compute", "-w", "1e-320", "-H", "1", "-a", "1", "-i", "1", "-s", "2"],
    ["compute", "-w", "70kg", "-H", "1000", "-a", "30", "-i", "500", "-s", "x"],
    ["compute", "-w", "220.00000000000003", "-H", "175", "-a", "30", "-i", "500", "-s", "m"],
    ["compute", "-w", "", "-H", "175", "-a", "30", "-i", "500", "-s", "m"],
    ["explain"], ["explain", "fatPercent"], ["explain", "--format", "markdown"], ["explain", "--format", "json"],
    ["explain", "obesityLevel", "--format", "json"], ["explain", "shoeSize"],
    ["--help"], ["batch", "--help"], ["check", "--help"], ["frobnicate"], ["batch", "--format", "xml"],
    ["check", join(data, "device.csv"), "--tolerance", "abc"],
    ["batch", join(work, "no-such-file.csv")], ["batch", data],
    ["--locale", "C", "compute", "-w", "70", "-H", "175", "-a", "30", "-i", "500", "-s", "m"],
  ];
  await Promise.all(cases.map((args) => same(args)));
});

test("--locale other than C is refused; --jobs runs one thread", async () => {
  const r = await run([process.execPath, wasm], ["--locale", "de_DE.UTF-8", "explain"]);
  assert.equal(r.status, 64);
  assert.match(r.err, /--locale de_DE.UTF-8: this build of corvane \(WebAssembly\) has no locales but C/);
  const jobs = await run([process.execPath, wasm], ["batch", join(data, "mixed.csv"), "--jobs", "64", "-q"]);
  assert.equal(jobs.status, 0, jobs.err);
  assert.ok(jobs.out.equals(readFileSync(join(data, "mixed.expected.csv"))));
});

// Seeded rows of every kind the reader meets: quotes, blanks, CR and CRLF ends, bad numbers,
// values at and past the ranges, long cells, reported results a little off.
function seededFile(seed, rows) {
  let state = seed;
  const next = () => {
    state = (state * 1103515245 + 12345) % 2147483648;
    return state / 2147483648;
  };
  const pick = (list) => list[Math.floor(next() * list.length)];
  const lines = ["id,weight,height,age,adc,sex,note,fatPercent,bmr"];
  for (let i = 0; i < rows; i++) {
    const weight = pick([`${(next() * 230).toFixed(1)}`, "70", "0", "220", "220.05", "7e1", " 65.5 ", "abc", "", "1e999"]);
    const height = pick([`${Math.floor(next() * 280)}`, "175", "175.0", "0", "99999999999"]);
    const age = pick([`${Math.floor(next() * 125)}`, "30", "3", "-1"]);
    const adc = pick([`${Math.floor(next() * 1100)}`, "500", "1000"]);
    const sex = pick(["1", "2", "m", "f", "male", "FEMALE", "3", ""]);
    const note = pick(["plain", '"a, b"', '"say ""hi"""', '"two\nlines"', "", "x".repeat(Math.floor(next() * 300))]);
    const fat = pick(["", "17.7", "17.70e0", `${(next() * 50).toFixed(1)}`, "x"]);
    const bmr = pick(["", "1555", `${Math.floor(next() * 2000)}`]);
    const end = pick(["\n", "\n", "\r\n"]);
    lines.push([i, weight, height, age, adc, sex, note, fat, bmr].join(",") + end);
  }
  return lines.join("").replace(/^([^\n]*)/, "$1\n");
}

test("seeded files", async () => {
  const files = [];
  for (const seed of [1, 2, 3]) {
    const path = join(work, `seeded-${seed}.csv`);
    writeFileSync(path, seededFile(seed, 3000));
    files.push(path);
  }
  // The same rows with CR alone as the line end.
  const cr = join(work, "seeded-cr.csv");
  writeFileSync(cr, readFileSync(files[0], "latin1").replace(/\r?\n/g, "\r"), "latin1");
  files.push(cr);
  await Promise.all(files.flatMap((file) => [
    same(["batch", file]), same(["batch", file, "--format", "jsonl"]), same(["batch", file, "--numbers"]),
    same(["check", file]), same(["check", file, "--format", "json", "--tolerance", "0.1"]),
  ]));
});
