// SPDX-License-Identifier: MIT
// node.mjs - the package's ES module for Node: the CommonJS build's export, so that import
// and require load one module, not two copies of it.
import corvane from "./corvane.cjs";

export const { loadCorvane } = corvane;
