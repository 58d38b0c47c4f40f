// SPDX-License-Identifier: MIT
// types.mts - a TypeScript consumer of the package, compiled with tsc --strict: the
// declarations must accept the documented uses and refuse the wrong ones (@ts-expect-error
// fails the compile when a line it marks is accepted).
import { loadCorvane, type Corvane, type CorvaneRangeError, type ManyResults, type ResultName } from "corvane";

const corvane: Corvane = await loadCorvane();
const record = corvane.compute(70, 175, 30, 500, 1);
const fat: string = record.texts.fatPercent;
const bmr: number = record.values.bmr;
const level: number = record.obesityLevel;
const names: ResultName[] = corvane.results.map((r) => r.name);
const scale: 10 | 1 = corvane.results[0].scale;
const version: string = corvane.version;
const range: string = corvane.inputInfo[0].range;
const whole: boolean = corvane.inputInfo[1].whole;
const reduction: "truncated" | "rounded" | "whole" = corvane.results[4].reduction;
const title: string = corvane.results[4].title;

const many = corvane.computeMany({
  weight: new Float64Array([70]), height: [175], age: new Int32Array([30]), adc: [500], sex: new Uint8Array([1]),
});
const column: Float64Array = many.values.musclePercent;
const again: ManyResults = corvane.computeMany({ weight: [70], height: [175], age: [30], adc: [500], sex: [1] }, { into: many });
const status: Uint8Array = many.status;
const levels: Int8Array = many.obesityLevel;

try {
  corvane.compute(70, 300, 30, 500, 3);
} catch (e) {
  const inputs: readonly string[] = (e as CorvaneRangeError).inputs;
  void inputs;
}

// @ts-expect-error: a text input is not a number
corvane.compute("70", 175, 30, 500, 1);
// @ts-expect-error: five inputs, not four
corvane.compute(70, 175, 30, 500);
// @ts-expect-error: no such result
void record.texts.fatPercentage;
// @ts-expect-error: a column is missing
corvane.computeMany({ weight: [70], height: [175], age: [30], adc: [500] });
// @ts-expect-error: into takes a result, not a column
corvane.computeMany({ weight: [70], height: [175], age: [30], adc: [500], sex: [1] }, { into: column });
// @ts-expect-error: texts cannot be written
record.texts.bmi = "1";

// @ts-expect-error: not one of the three reductions
const wrong: "truncated" | "rounded" = corvane.results[4].reduction;

export const used = [again, fat, bmr, level, names, scale, version, range, whole, reduction, title, wrong, column, status, levels];
