// SPDX-License-Identifier: MIT
// api.js - the JavaScript interface over the C interface compiled to WebAssembly. It is
// appended to emscripten's glue (which defines createCorvaneModule) in both builds: the ES
// module of the npm package, and the classic script the page loads, so it uses no import or
// export of its own.

const CORVANE_INPUTS = ["weight", "height", "age", "adc", "sex"];
const CORVANE_POINT = 1; // texts with "." whatever the locale: the tool's and the record's C-locale form
const CORVANE_BLOCK_ROWS = 65536; // rows per call of computeMany's C function

// An integer input as the C function takes it, or null when it is none: int32 conversion
// would wrap 4294967471 to 175 or cut 175.5 to 175 and compute a record for a body never
// measured.
function corvaneInt32(x) {
  return typeof x === "number" && Number.isInteger(x) && x >= -2147483648 && x <= 2147483647
    ? x
    : null;
}

function corvaneRejection(names, values) {
  const list = names.map((name, i) => `${name} ${String(values[i])}`).join(", ");
  const error = new RangeError(`corvane: input out of range: ${list}`);
  error.inputs = names;
  return error;
}

function corvaneApi(m) {
  const C = {
    compute: m.cwrap("corvane_compute", "number", ["number", "number", "number", "number", "number", "number", "number"]),
    computeMany: m.cwrap("corvane_compute_many", "number", Array(10).fill("number")),
    name: m.cwrap("corvane_result_name", "string", ["number"]),
    unit: m.cwrap("corvane_result_unit", "string", ["number"]),
    scale: m.cwrap("corvane_result_scale", "number", ["number"]),
    version: m.cwrap("corvane_version", "string", []),
  };

  const layoutPtr = m._malloc(10 * 4);
  m._corvane_wasm_layout(layoutPtr);
  const layout = Array.from(m.HEAP32.subarray(layoutPtr >> 2, (layoutPtr >> 2) + 10));
  m._free(layoutPtr);
  const [recordSize, valueAt, textAt, obesityAt, textSize] = layout;
  const badBits = layout.slice(5); // per input, in CORVANE_INPUTS order

  // Every result the C interface knows, in the record's order.
  const results = [];
  for (let r = 0; C.name(r); ++r) {
    results.push(Object.freeze({ name: C.name(r), unit: C.unit(r), scale: C.scale(r) }));
  }
  const count = results.length;
  const record = m._malloc(recordSize);

  function compute(weight, height, age, adc, sex) {
    const given = [weight, height, age, adc, sex];
    for (let i = 0; i < 5; ++i) {
      if (typeof given[i] !== "number") {
        throw new TypeError(`corvane: ${CORVANE_INPUTS[i]} must be a number, not ${typeof given[i]}`);
      }
    }
    const ints = [height, age, adc, sex].map(corvaneInt32);
    let status = C.compute(weight, ints[0] ?? 0, ints[1] ?? 0, ints[2] ?? 0, ints[3] ?? 0, CORVANE_POINT, record);
    ints.forEach((v, i) => {
      if (v === null) status |= badBits[i + 1];
    });
    if (status !== 0) {
      const bad = CORVANE_INPUTS.filter((_, i) => status & badBits[i]);
      throw corvaneRejection(bad, bad.map((name) => given[CORVANE_INPUTS.indexOf(name)]));
    }
    const numbers = m.HEAP32;
    const heap = m.HEAPU8;
    const texts = {};
    const values = {};
    for (let r = 0; r < count; ++r) {
      const { name, scale } = results[r];
      // Texts are short ASCII: a character at a time beats a typed-array call here.
      let text = "";
      for (let at = record + textAt + r * textSize; heap[at] !== 0; ++at) text += String.fromCharCode(heap[at]);
      texts[name] = text;
      values[name] = numbers[(record + valueAt) / 4 + r] / scale;
    }
    return { texts, values, obesityLevel: numbers[(record + obesityAt) / 4] };
  }

  function column(columns, name, n) {
    const c = columns[name];
    if (c === undefined || c === null || typeof c.length !== "number") {
      throw new TypeError(`corvane: computeMany needs a column ${name} (an array or a typed array)`);
    }
    if (n !== undefined && c.length !== n) {
      throw new RangeError(`corvane: column ${name} has ${c.length} rows where weight has ${n}`);
    }
    return c;
  }

  function computeMany(columns) {
    if (columns === null || typeof columns !== "object") {
      throw new TypeError("corvane: computeMany takes { weight, height, age, adc, sex }");
    }
    const n = column(columns, "weight").length;
    const inputs = CORVANE_INPUTS.map((name) => column(columns, name, n));
    const values = {};
    for (const { name } of results) values[name] = new Float64Array(n);
    const obesityLevel = new Int8Array(n);
    const status = new Uint8Array(n);
    const outputs = results.map(({ name }) => values[name]);
    const scales = results.map(({ scale }) => scale);

    const block = Math.min(n, CORVANE_BLOCK_ROWS);
    const bytes = block * (8 + 4 * 4 + count * 4 + 4 + 4);
    const base = m._malloc(Math.max(bytes, 8));
    try {
      for (let first = 0; first < n; first += block) {
        const rows = Math.min(block, n - first);
        // The heap may have grown (and its views been replaced) since the last block.
        const f64 = m.HEAPF64;
        const i32 = m.HEAP32;
        const u32 = m.HEAPU32;
        const wAt = base / 8;
        const intAt = (base + block * 8) / 4; // height, age, adc, sex: one column of block each
        const valuesAt = intAt + 4 * block;
        const obesityOut = valuesAt + count * block;
        const statusOut = obesityOut + block;
        const badRows = new Uint8Array(rows);
        for (let i = 0; i < rows; ++i) {
          const w = inputs[0][first + i];
          if (typeof w !== "number") {
            throw new TypeError(`corvane: weight[${first + i}] is not a number`);
          }
          f64[wAt + i] = w;
          for (let k = 1; k < 5; ++k) {
            const x = inputs[k][first + i];
            if (typeof x !== "number") {
              throw new TypeError(`corvane: ${CORVANE_INPUTS[k]}[${first + i}] is not a number`);
            }
            const v = corvaneInt32(x);
            if (v === null) badRows[i] |= badBits[k];
            i32[intAt + (k - 1) * block + i] = v ?? 0;
          }
        }
        C.computeMany(rows, base, 4 * intAt, 4 * (intAt + block), 4 * (intAt + 2 * block), 4 * (intAt + 3 * block),
          CORVANE_POINT, 4 * valuesAt, 4 * obesityOut, 4 * statusOut);
        for (let i = 0; i < rows; ++i) {
          const s = u32[statusOut + i] | badRows[i];
          const row = first + i;
          status[row] = s;
          if (s !== 0) {
            obesityLevel[row] = -1;
            for (const output of outputs) output[row] = NaN;
            continue;
          }
          obesityLevel[row] = i32[obesityOut + i];
          for (let r = 0, at = valuesAt + i * count; r < count; ++r) {
            outputs[r][row] = i32[at + r] / scales[r];
          }
        }
      }
    } finally {
      m._free(base);
    }
    return { values, obesityLevel, status };
  }

  return Object.freeze({
    version: C.version(),
    inputs: Object.freeze(CORVANE_INPUTS.slice()),
    results: Object.freeze(results),
    compute,
    computeMany,
  });
}

// Compiles and instantiates the module (the WebAssembly is inlined: no file or network
// access). Each call gives an independent instance.
async function loadCorvane() {
  return corvaneApi(await createCorvaneModule());
}
