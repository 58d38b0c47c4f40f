// SPDX-License-Identifier: MIT
// memory.test.mjs - the module's memory under a hostile caller: columns whose elements call
// back into the same instance (and so grow its memory under the outer call), memory that
// cannot grow, and a module that cannot load at all. Each process with a memory limit is a
// child: V8 takes the limit only at start.
import { test } from "node:test";
import assert from "node:assert/strict";
import { spawnSync } from "node:child_process";
import { ENTRY, entryScript, loadCorvane } from "./entry.mjs";

const corvane = await loadCorvane();

// The recursion both processes run: a column of `rows` rows (more than one block) whose
// element `trigger` reads compute a nested call of the same kind, `depth` deep. Each level
// holds a block of the module's memory while its column's elements are read, about 0.7 MB,
// so that 30 levels take more than the module's initial 16 MiB. Every result is checked
// against compute; the count of mismatches is returned.
const RECURSION = String.raw`
function recurse(corvane, depth, rows = 5000, trigger = 4500) {
  let wrong = 0;
  const weights = Array.from({ length: rows }, (_, i) => 40 + (i % 600) / 10);
  const weight = new Proxy(weights, {
    get(target, key, receiver) {
      if (key === String(trigger) && depth > 1) wrong += recurse(corvane, depth - 1, rows, trigger);
      return Reflect.get(target, key, receiver);
    },
  });
  const fill = (x) => new Int32Array(rows).fill(x);
  const many = corvane.computeMany({ weight, height: fill(170), age: fill(40), adc: fill(480), sex: fill(2) });
  for (let i = 0; i < rows; i += 7) {
    const one = corvane.compute(weights[i], 170, 40, 480, 2);
    if (many.status[i] !== 0 || many.obesityLevel[i] !== one.obesityLevel) ++wrong;
    for (const { name } of corvane.results) if (!Object.is(many.values[name][i], one.values[name])) ++wrong;
  }
  return wrong;
}`;
const recurse = new Function(`${RECURSION}; return recurse;`)();

// node with V8's flags and the module of this run, the script's last lines printed as JSON.
function child(flags, body) {
  const run = spawnSync(process.execPath, [...flags, "--input-type=module", "-e", entryScript(body)], { encoding: "utf8" });
  return { status: run.status, stderr: run.stderr, out: run.stdout.trim() === "" ? null : JSON.parse(run.stdout) };
}

test("re-entrant calls that grow the memory give the right results", () => {
  assert.equal(recurse(corvane, 30), 0);
  // The instance is whole afterwards.
  assert.equal(corvane.compute(70, 175, 30, 500, 1).texts.fatPercent, "17.700000");
});

test("a caller's exception in the middle of a call frees what the call took", () => {
  // In memory that cannot grow, where leaked blocks (0.7 MB each) would soon leave none.
  const run = child(["--wasm-max-mem-pages=256"], `
    const corvane = await loadCorvane();
    const rows = 9000;
    const weight = new Proxy(new Array(rows).fill(70), {
      get(target, key, receiver) {
        if (key === "8000") throw new SyntaxError("the caller's own");
        return Reflect.get(target, key, receiver);
      },
    });
    const fill = (x) => new Array(rows).fill(x);
    const thrown = new Set();
    for (let round = 0; round < 200; ++round) {
      try {
        corvane.computeMany({ weight, height: fill(170), age: fill(40), adc: fill(480), sex: fill(2) });
        thrown.add("nothing");
      } catch (e) {
        thrown.add(e.constructor.name);
      }
    }
    const after = corvane.computeMany({ weight: fill(70), height: fill(175), age: fill(30), adc: fill(500), sex: fill(1) });
    console.log(JSON.stringify({ thrown: [...thrown], fat: after.values.fatPercent[rows - 1] }));`);
  assert.equal(run.status, 0, run.stderr);
  assert.deepEqual(run.out, { thrown: ["SyntaxError"], fat: 17.7 });
});

test("memory that cannot grow gives a RangeError and an instance that still works", () => {
  // 256 pages are the module's initial 16 MiB: the limit leaves no room to grow.
  const run = child(["--wasm-max-mem-pages=256"], `${RECURSION}
    const corvane = await loadCorvane();
    const outcome = {};
    try {
      outcome.wrong = recurse(corvane, 30);
    } catch (e) {
      outcome.error = [e.constructor.name, e.message];
    }
    outcome.fat = corvane.compute(70, 175, 30, 500, 1).texts.fatPercent;
    outcome.shallow = recurse(corvane, 3);
    try {
      corvane.compute(70, 175.5, 30, 500, 1);
    } catch (e) {
      outcome.rejection = e.message;
    }
    console.log(JSON.stringify(outcome));`);
  assert.equal(run.status, 0, run.stderr);
  assert.equal(run.stderr, "");
  assert.equal(run.out.wrong, undefined, "the recursion needs more than the initial memory");
  assert.equal(run.out.error[0], "RangeError");
  assert.match(run.out.error[1], /^corvane: computeMany needs \d+ bytes of WebAssembly memory, and the module has no more$/);
  assert.equal(run.out.fat, "17.700000");
  assert.equal(run.out.shallow, 0);
  assert.equal(run.out.rejection, "height 175.5 is not a whole number");
});

test(`a module that cannot load rejects, and prints nothing (${ENTRY})`, () => {
  // One page cannot hold the module's initial memory: instantiation fails.
  const run = child(["--wasm-max-mem-pages=1"], `
    const outcome = await loadCorvane().then(() => "loaded", (e) => [e.constructor.name, e.message, String(e.cause)]);
    console.log(JSON.stringify(outcome));`);
  assert.equal(run.status, 0, run.stderr);
  assert.equal(run.stderr, "", "nothing of the glue's own on stderr");
  const [kind, message, cause] = run.out;
  assert.equal(kind, "Error");
  assert.match(message, /^corvane: the WebAssembly module could not be loaded: RangeError: WebAssembly\.instantiate\(\): Out of memory/);
  assert.match(cause, /^RangeError/);
});
