// SPDX-License-Identifier: MIT
// corvane.d.ts - types of the corvane package: the Corvane C library compiled to WebAssembly.

/** The sixteen results, named as the fields of the C++ record, in its order. */
export type ResultName =
  | "bmi" | "boneMass" | "musclePercent" | "waterPercent" | "fatPercent"
  | "subcutaneousFatPercent" | "proteinPercent" | "visceralFatLevel" | "bmr" | "bodyAge"
  | "standardWeight" | "weightDifference" | "fatMass" | "leanBodyMass" | "muscleMass"
  | "proteinMass";

/** The five inputs, in the order compute takes them. */
export type InputName = "weight" | "height" | "age" | "adc" | "sex";

/** What the C library says of an input. */
export interface InputInfo {
  readonly name: InputName;
  /** "kg", "cm", "years", or "" when the input has none. */
  readonly unit: string;
  /** The accepted values in words, as rejections name them: "1 to 270 cm". */
  readonly range: string;
  /** The accepted values lie from lowest to highest, both included but for lowestExcluded. */
  readonly lowest: number;
  readonly highest: number;
  /** true for the weight's 0. */
  readonly lowestExcluded: boolean;
  /** true for the integer inputs: height, age, adc and sex. */
  readonly whole: boolean;
}

/** What the C library says of a result. */
export interface ResultInfo {
  readonly name: ResultName;
  /** "kg", "%", "kg/m2", "kcal/day", "years", or "" when the result has none. */
  readonly unit: string;
  /** 10 for the one-decimal results, 1 for the whole numbers. */
  readonly scale: 10 | 1;
  /** How the shown value is reduced: cut toward zero to one decimal, 0.5 added to the tenfold
   *  value and then cut (so -12.0 shows -11.9), or a whole number. */
  readonly reduction: "truncated" | "rounded" | "whole";
  /** true for the metabolic rate, the standard weight and the weight difference. */
  readonly mayBeNegative: boolean;
  /** The age the formula starts at; 1 when it applies at every age. */
  readonly formulaFromAge: number;
  /** Below formulaFromAge, the fixed value in words ("5", "the age"); "" when none. */
  readonly fixedValue: string;
  /** A short English title: "Body fat". */
  readonly title: string;
  /** What the result means, in English. */
  readonly meaning: string;
  /** The values valid inputs give, in words. */
  readonly range: string;
}

export interface Record {
  /** The native record's texts byte for byte, with "." as the decimal separator:
   *  "17.700000" for one-decimal results, "1555" or "-72" for whole numbers. */
  readonly texts: { readonly [name in ResultName]: string };
  /** The same results as numbers: Number(texts[name]). */
  readonly values: { readonly [name in ResultName]: number };
  /** 0 to 4, by the deviation from the standard weight. */
  readonly obesityLevel: number;
}

/** Thrown by compute for inputs it does not accept. Its message is the library's sentence,
 *  the one the corvane tool prints: "weight 0 is out of range (greater than 0 and at most 220
 *  kg); sex 3 is out of range (1 or 2, male or female)", led by "height 175.5 is not a whole
 *  number" for an integer input that is none. */
export interface CorvaneRangeError extends RangeError {
  /** Every input at fault, in input order. */
  readonly inputs: InputName[];
}

/** A column: a plain array of numbers or any typed array. */
export type Column = ArrayLike<number>;

export interface Columns {
  weight: Column;
  height: Column;
  age: Column;
  adc: Column;
  sex: Column;
}

export interface ManyResults {
  /** One column per result; NaN in rejected rows. */
  readonly values: { readonly [name in ResultName]: Float64Array };
  /** -1 in rejected rows. */
  readonly obesityLevel: Int8Array;
  /** 0, or the bits of the rejected inputs: weight 1, height 2, age 4, adc 8, sex 16. */
  readonly status: Uint8Array;
}

export interface Corvane {
  /** The library's version, "1.2.0". */
  readonly version: string;
  /** The inputs' names, in the order compute takes them. */
  readonly inputs: readonly InputName[];
  /** The same inputs with their units and accepted ranges. */
  readonly inputInfo: readonly InputInfo[];
  readonly results: readonly ResultInfo[];
  /**
   * One measurement: weight in kg (greater than 0, at most 220), height in cm (1 to 270), age
   * in years (1 to 120), the scale's raw impedance count adc (1 to 1000), sex 1 (male) or 2
   * (female). height, age, adc and sex must be integers.
   * @throws {CorvaneRangeError} when any input is out of range (NaN and non-integers included).
   * @throws {TypeError} when an argument is not a number.
   */
  compute(weight: number, height: number, age: number, adc: number, sex: number): Record;
  /**
   * Many measurements from columns of equal length. Rejected rows do not throw: their status
   * says why. Typed arrays are read and checked inside the module; an array's elements are
   * read once each. With options.into, the results go into the arrays of a previous result
   * (of the same length, sharing no memory with the inputs), which the returned result holds.
   * @throws {TypeError} when a column is missing or holds something other than numbers, or
   *   into is not a result of this length.
   * @throws {RangeError} when the columns differ in length, when into shares memory with an
   *   input, or when the module's memory cannot grow by the block a call needs (the instance
   *   stays usable).
   */
  computeMany(columns: Columns, options?: { readonly into?: ManyResults }): ManyResults;
}

/** Instantiates the module (inlined: no file or network access). Each call gives its own.
 *  Rejects with an Error whose cause is the engine's when the module cannot be instantiated;
 *  nothing is written to the console. */
export function loadCorvane(): Promise<Corvane>;
