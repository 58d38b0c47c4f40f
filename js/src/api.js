// SPDX-License-Identifier: MIT
// api.js - the JavaScript interface over the C interface compiled to WebAssembly. It is
// appended to emscripten's glue (which defines createCorvaneModule) in every build: the
// package's browser ES module and Node CommonJS module, and the classic script the page
// loads, so it uses no import or export of its own. Names, units, ranges and the sentences of
// rejections come from the C interface; only the tool's words for a number that is not whole
// are written here.

const CORVANE_POINT = 1; // texts with "." whatever the locale: the tool's and the record's C-locale form
// Rows per round trip of computeMany into the module: the block's inputs and results (186
// bytes a row) stay within the second-level cache while they are copied in and out.
const CORVANE_BLOCK_ROWS = 4096;
// enum corvane_reduction, in its order, as JavaScript names it.
const CORVANE_REDUCTIONS = [null, "truncated", "rounded", "whole"];

// An integer input as the C function takes it, or null when it is none: int32 conversion
// would wrap 4294967471 to 175 or cut 175.5 to 175 and compute a record for a body never
// measured.
function corvaneInt32(x) {
  return Number.isInteger(x) && x >= -2147483648 && x <= 2147483647 ? x : null;
}

// The engine's own accessors of typed arrays: a subclass's getters or species constructor
// would run the caller's code where computeMany must run none.
const corvaneTypedArray = Object.getPrototypeOf(Int8Array.prototype);
const corvaneTypedGetter = (key) => Object.getOwnPropertyDescriptor(corvaneTypedArray, key).get;
const corvaneTypedTag = corvaneTypedGetter(Symbol.toStringTag);
const corvaneTypedBuffer = corvaneTypedGetter("buffer");
const corvaneTypedOffset = corvaneTypedGetter("byteOffset");
const corvaneTypedLength = corvaneTypedGetter("length");
const corvaneTypedSet = corvaneTypedArray.set;
const corvaneTypedKinds = { Int8Array, Uint8Array, Uint8ClampedArray, Int16Array, Uint16Array, Int32Array,
  Uint32Array, Float32Array, Float64Array };
// The kinds whose every element is an int32 as it stands.
const corvaneInt32Kinds = [Int8Array, Uint8Array, Uint8ClampedArray, Int16Array, Uint16Array, Int32Array];

function corvaneApi(m) {
  const text = (address) => (address === 0 ? null : m.UTF8ToString(address));
  const describeRejectedInput = m.cwrap("corvane_describe_rejected_input", "number",
    ["number", "string", "number", "number"]);

  // Everything the C interface says about the inputs and results, in their order.
  const inputInfo = [];
  for (let i = 0; text(m._corvane_input_name(i)) !== null; ++i) {
    inputInfo.push(Object.freeze({
      name: text(m._corvane_input_name(i)),
      unit: text(m._corvane_input_unit(i)),
      range: text(m._corvane_input_range(i)),
      lowest: m._corvane_input_lowest(i),
      highest: m._corvane_input_highest(i),
      lowestExcluded: m._corvane_input_lowest_excluded(i) === 1,
      whole: m._corvane_input_whole(i) === 1,
    }));
  }
  const inputs = inputInfo.map((input) => input.name);
  const results = [];
  for (let r = 0; text(m._corvane_result_name(r)) !== null; ++r) {
    results.push(Object.freeze({
      name: text(m._corvane_result_name(r)),
      unit: text(m._corvane_result_unit(r)),
      scale: m._corvane_result_scale(r),
      reduction: CORVANE_REDUCTIONS[m._corvane_result_reduction(r)],
      mayBeNegative: m._corvane_result_may_be_negative(r) === 1,
      formulaFromAge: m._corvane_result_formula_from_age(r),
      fixedValue: text(m._corvane_result_fixed_value(r)),
      title: text(m._corvane_result_title(r)),
      meaning: text(m._corvane_result_meaning(r)),
      range: text(m._corvane_result_range(r)),
    }));
  }
  const count = results.length;

  const layoutAt = m._malloc(10 * 4);
  m._corvane_wasm_layout(layoutAt);
  const layout = Array.from(m.HEAP32.subarray(layoutAt >> 2, (layoutAt >> 2) + 10));
  m._free(layoutAt);
  const [recordSize, valueAt, textAt, obesityAt, textSize] = layout;
  const badBits = layout.slice(5); // per input, in the inputs' order

  // Memory of the instance's own, taken now so that compute and its rejections need no
  // allocation later, when the module's memory may be exhausted.
  const sentenceSize = 1024;
  const record = m._malloc(recordSize);
  const sentence = m._malloc(sentenceSize);

  // The C interface's sentence, in its buffer contract: the length it needs comes back when
  // the buffer is too small.
  function said(write) {
    const length = write(sentence, sentenceSize);
    if (length < sentenceSize) return m.UTF8ToString(sentence, length);
    const at = m._malloc(length + 1);
    if (at === 0) throw new RangeError("corvane: no WebAssembly memory left for a rejection's sentence");
    try {
      write(at, length + 1);
      return m.UTF8ToString(at, length);
    } finally {
      m._free(at);
    }
  }

  // The rejection of one measurement: inputs that are not whole numbers first, as the tool
  // names them, then those out of range in the C interface's words, each in the inputs' order.
  function rejection(given, status) {
    const ints = given.map((x, i) => (i === 0 ? 0 : corvaneInt32(x)));
    const notWhole = [];
    const outOfRange = [];
    for (let i = 1; i < 5; ++i) {
      if (!Number.isInteger(given[i])) notWhole.push(`${inputs[i]} ${String(given[i])} is not a whole number`);
    }
    for (let i = 0; i < 5; ++i) {
      if (!(status & badBits[i]) || (i > 0 && !Number.isInteger(given[i]))) continue;
      outOfRange.push(ints[i] === null
        ? said((at, size) => describeRejectedInput(i, String(given[i]), at, size))
        : said((at, size) => m._corvane_describe_rejection(badBits[i], given[0], ints[1] ?? 0, ints[2] ?? 0,
          ints[3] ?? 0, ints[4] ?? 0, at, size)));
    }
    const error = new RangeError([...notWhole, ...outOfRange].join("; "));
    error.inputs = inputs.filter((_, i) => status & badBits[i]);
    return error;
  }

  function compute(weight, height, age, adc, sex) {
    const given = [weight, height, age, adc, sex];
    for (let i = 0; i < 5; ++i) {
      if (typeof given[i] !== "number") {
        throw new TypeError(`corvane: ${inputs[i]} must be a number, not ${typeof given[i]}`);
      }
    }
    const ints = [height, age, adc, sex].map(corvaneInt32);
    let status = m._corvane_compute(weight, ints[0] ?? 0, ints[1] ?? 0, ints[2] ?? 0, ints[3] ?? 0, CORVANE_POINT,
      record);
    ints.forEach((v, i) => {
      if (v === null) status |= badBits[i + 1];
    });
    if (status !== 0) throw rejection(given, status);
    const numbers = m.HEAP32;
    const heap = m.HEAPU8;
    const texts = {};
    const values = {};
    for (let r = 0; r < count; ++r) {
      const { name, scale } = results[r];
      // Texts are short ASCII: a character at a time beats a typed-array call here.
      let t = "";
      for (let at = record + textAt + r * textSize; heap[at] !== 0; ++at) t += String.fromCharCode(heap[at]);
      texts[name] = t;
      values[name] = numbers[(record + valueAt) / 4 + r] / scale;
    }
    return { texts, values, obesityLevel: numbers[(record + obesityAt) / 4] };
  }

  // A column as computeMany reads it: a typed array through the engine's accessors, anything
  // else element by element.
  function column(columns, name, n) {
    const c = columns[name];
    if (ArrayBuffer.isView(c) && !(c instanceof DataView)) {
      const kind = corvaneTypedKinds[corvaneTypedTag.call(c)];
      if (kind === undefined) {
        throw new TypeError(`corvane: column ${name} is a ${corvaneTypedTag.call(c)}; computeMany takes numbers`);
      }
      return { kind, array: c, length: corvaneTypedLength.call(c) };
    }
    if (c === undefined || c === null || typeof c.length !== "number") {
      throw new TypeError(`corvane: computeMany needs a column ${name} (an array or a typed array)`);
    }
    return { kind: null, array: c, length: c.length };
  }

  // The arrays of a previous result to write into: of the kinds and length computeMany makes,
  // on memory of their own, not an input's.
  function outputsInto(into, n, cols) {
    const typed = (x, Kind, what) => {
      if (!ArrayBuffer.isView(x) || x instanceof DataView || corvaneTypedTag.call(x) !== Kind.name ||
        corvaneTypedLength.call(x) !== n) {
        throw new TypeError(`corvane: computeMany's into.${what} must be a ${Kind.name} of ${n} rows`);
      }
      const buffer = corvaneTypedBuffer.call(x);
      if (cols.some(({ kind, array }) => kind !== null && corvaneTypedBuffer.call(array) === buffer)) {
        throw new RangeError(`corvane: computeMany's into.${what} shares its memory with an input column`);
      }
      return x;
    };
    if (into === null || typeof into !== "object" || into.values === null || typeof into.values !== "object") {
      throw new TypeError("corvane: computeMany's into must be a result of computeMany: { values, obesityLevel, status }");
    }
    const values = {};
    const outputs = results.map(({ name }) => (values[name] = typed(into.values[name], Float64Array, `values.${name}`)));
    const obesityLevel = typed(into.obesityLevel, Int8Array, "obesityLevel");
    const status = typed(into.status, Uint8Array, "status");
    return { outputs, result: { values, obesityLevel, status } };
  }

  function computeMany(columns, options = {}) {
    if (columns === null || typeof columns !== "object") {
      throw new TypeError(`corvane: computeMany takes { ${inputs.join(", ")} }`);
    }
    const cols = inputs.map((name) => column(columns, name));
    const n = cols[0].length;
    cols.forEach(({ length }, k) => {
      if (length !== n) throw new RangeError(`corvane: column ${inputs[k]} has ${length} rows where ${inputs[0]} has ${n}`);
    });
    const into = options === null || options === undefined ? undefined : options.into;
    let outputs;
    let made;
    if (into === undefined) {
      outputs = results.map(() => new Float64Array(n));
      const values = {};
      results.forEach(({ name }, r) => {
        values[name] = outputs[r];
      });
      made = { values, obesityLevel: new Int8Array(n), status: new Uint8Array(n) };
    } else {
      ({ outputs, result: made } = outputsInto(into, n, cols));
    }
    const { obesityLevel, status } = made;
    if (n === 0) return made;

    // One block of the module's memory, each column of `block` rows: the weights; the other
    // inputs as doubles, for those held in doubles, which the module checks for whole numbers;
    // the same as int32, which typed arrays of small integers fill directly; one column per
    // result; the obesity levels and the status bits.
    const block = Math.min(n, CORVANE_BLOCK_ROWS);
    const bytes = block * (8 + 4 * 8 + 4 * 4 + count * 8 + 2);
    const scratch = cols.map(({ kind }) => (kind === null ? new Float64Array(block) : null));
    let fromDoubles = 0;
    for (let k = 1; k < 5; ++k) {
      if (!corvaneInt32Kinds.includes(cols[k].kind)) fromDoubles |= 1 << (k - 1);
    }
    const base = m._malloc(bytes);
    if (base === 0) {
      throw new RangeError(`corvane: computeMany needs ${bytes} bytes of WebAssembly memory, and the module has no more`);
    }
    try {
      const doublesAt = base + 8 * block;
      const intsAt = doublesAt + 4 * 8 * block;
      const valuesAt = intsAt + 4 * 4 * block;
      const obesityAt = valuesAt + count * 8 * block;
      const statusAt = obesityAt + block;
      for (let first = 0; first < n; first += block) {
        const rows = Math.min(block, n - first);
        // The caller's elements first, into memory of our own: reading them may run its code
        // (a getter, a Proxy), even a call of this instance that grows the module's memory.
        cols.forEach(({ kind, array }, k) => {
          if (kind !== null) return;
          const into = scratch[k];
          for (let i = 0; i < rows; ++i) {
            const x = array[first + i];
            if (typeof x !== "number") throw new TypeError(`corvane: ${inputs[k]}[${first + i}] is not a number`);
            into[i] = x;
          }
        });
        // From here on no code of the caller's runs, so views of the memory stay current.
        const f64 = m.HEAPF64;
        cols.forEach(({ kind, array }, k) => {
          const from = kind === null
            ? scratch[k].subarray(0, rows)
            : new kind(corvaneTypedBuffer.call(array), corvaneTypedOffset.call(array) + first * kind.BYTES_PER_ELEMENT, rows);
          if (k === 0) f64.set(from, base / 8);
          else if (fromDoubles & (1 << (k - 1))) f64.set(from, doublesAt / 8 + (k - 1) * block);
          else m.HEAP32.set(from, intsAt / 4 + (k - 1) * block);
        });
        m._corvane_js_compute_columns(rows, base, doublesAt, intsAt, fromDoubles, block, valuesAt, obesityAt, statusAt);
        for (let r = 0; r < count; ++r) {
          const at = valuesAt / 8 + r * block;
          corvaneTypedSet.call(outputs[r], f64.subarray(at, at + rows), first);
        }
        corvaneTypedSet.call(obesityLevel, m.HEAP8.subarray(obesityAt, obesityAt + rows), first);
        corvaneTypedSet.call(status, m.HEAPU8.subarray(statusAt, statusAt + rows), first);
      }
    } finally {
      m._free(base);
    }
    return made;
  }

  return Object.freeze({
    version: m.UTF8ToString(m._corvane_version()),
    inputs: Object.freeze(inputs),
    inputInfo: Object.freeze(inputInfo),
    results: Object.freeze(results),
    compute,
    computeMany,
  });
}

// Compiles and instantiates the module (the WebAssembly is inlined: no file or network
// access). Each call gives an independent instance. The glue writes nothing to the console:
// a failure is the rejection's alone.
async function loadCorvane() {
  let reason;
  const quiet = { print() {}, printErr() {}, onAbort(what) { reason = what; } };
  let m;
  try {
    m = await createCorvaneModule(quiet);
  } catch (e) {
    const cause = reason ?? e;
    throw new Error(`corvane: the WebAssembly module could not be loaded: ${String(cause)}`, { cause });
  }
  return corvaneApi(m);
}
