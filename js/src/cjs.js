// SPDX-License-Identifier: MIT
// cjs.js - the Node CommonJS module's one export, after the glue and api.js.
module.exports = { loadCorvane };
