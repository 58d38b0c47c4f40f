// SPDX-License-Identifier: MIT
// app.mjs - the page the tarball test bundles, as a browser application imports the package:
// the frozen table's first blocks through compute, their digests, and computeMany's values
// of the same rows against compute's.
import { loadCorvane } from "corvane";
import { FROZEN_BLOCK_SIZE, canonicalLine, fnv1a, frozenInputs, hex64 } from "./frozen_spread.mjs";

const BLOCKS = 20;

async function run() {
  const corvane = await loadCorvane();
  const rows = Array.from({ length: BLOCKS * FROZEN_BLOCK_SIZE }, (_, i) => frozenInputs(i));
  const records = rows.map(({ weight, height, age, adc, sex }) => corvane.compute(weight, height, age, adc, sex));
  const digests = [];
  for (let b = 0; b < BLOCKS; ++b) {
    let hash = fnv1a("");
    for (let i = b * FROZEN_BLOCK_SIZE; i < (b + 1) * FROZEN_BLOCK_SIZE; ++i) {
      hash = fnv1a(canonicalLine(records[i], rows[i]) + "\n", hash);
    }
    digests.push(hex64(hash));
  }
  const column = (name) => Float64Array.from(rows, (r) => r[name]);
  const many = corvane.computeMany({ weight: column("weight"), height: column("height"), age: column("age"),
    adc: column("adc"), sex: column("sex") });
  let differing = 0;
  records.forEach((record, i) => {
    for (const { name } of corvane.results) if (!Object.is(many.values[name][i], record.values[name])) ++differing;
  });
  let rejection = "";
  try {
    corvane.compute(0, 175, 30, 500, 3);
  } catch (e) {
    rejection = e.message;
  }
  return { version: corvane.version, digests, differing, rejection };
}

window.corvaneResult = run().catch((e) => ({ error: String(e) }));
