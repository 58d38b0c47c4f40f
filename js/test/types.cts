// SPDX-License-Identifier: MIT
// types.cts - a CommonJS TypeScript consumer of the package, compiled with tsc --strict: the
// declarations that `require` resolves to (corvane.d.cts) must give the same API.
import corvane = require("corvane");

async function main(): Promise<void> {
  const c: corvane.Corvane = await corvane.loadCorvane();
  const fat: string = c.compute(70, 175, 30, 500, 1).texts.fatPercent;
  const reduction: "truncated" | "rounded" | "whole" = c.results[0].reduction;
  const range: string = c.inputInfo[1].range;
  const many: Float64Array = c.computeMany({ weight: [70], height: [175], age: [30], adc: [500], sex: [1] }).values.bmi;
  // @ts-expect-error: no such result
  void c.compute(70, 175, 30, 500, 1).values.fat;
  void [fat, reduction, range, many];
}

export = main;
