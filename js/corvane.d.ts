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

export interface ResultInfo {
  readonly name: ResultName;
  /** "kg", "%", "kg/m2", "kcal/day", "years", or "" when the result has none. */
  readonly unit: string;
  /** 10 for the one-decimal results, 1 for the whole numbers. */
  readonly scale: 10 | 1;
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

/** Thrown by compute for inputs outside their accepted ranges. */
export interface CorvaneRangeError extends RangeError {
  /** Every input out of range, in input order. */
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
  /** The library's version, "1.1.0". */
  readonly version: string;
  readonly inputs: readonly InputName[];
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
   * says why.
   * @throws {TypeError} when a column is missing or holds something other than numbers.
   * @throws {RangeError} when the columns differ in length.
   */
  computeMany(columns: Columns): ManyResults;
}

/** Instantiates the module (inlined: no file or network access). Each call gives its own. */
export function loadCorvane(): Promise<Corvane>;
