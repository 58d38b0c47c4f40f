// SPDX-License-Identifier: MIT
// esm.mjs - the npm package's named export, after the glue and api.js.
export { loadCorvane };
