// SPDX-License-Identifier: MIT
// Result.java - the sixteen results of a record, in its order, described by the C interface.
package org.corvane;

/**
 * The sixteen results of a {@link Record}, in the record's order. Names, units, scales and
 * titles are the C interface's, read from the native library when this class is initialised.
 */
public enum Result {
  BMI,
  BONE_MASS,
  MUSCLE_PERCENT,
  WATER_PERCENT,
  FAT_PERCENT,
  SUBCUTANEOUS_FAT_PERCENT,
  PROTEIN_PERCENT,
  VISCERAL_FAT_LEVEL,
  BMR,
  BODY_AGE,
  STANDARD_WEIGHT,
  WEIGHT_DIFFERENCE,
  FAT_MASS,
  LEAN_BODY_MASS,
  MUSCLE_MASS,
  PROTEIN_MASS;

  private final String fieldName;
  private final String unit;
  private final String title;
  private final int scale;

  Result() {
    final int index = ordinal();
    fieldName = Native.string(Native.resultName(index));
    unit = Native.string(Native.resultUnit(index));
    title = Native.string(Native.resultTitle(index));
    scale = Native.resultScale(index);
  }

  /** The name of the record's field, as every Corvane host writes it: {@code "fatPercent"}. */
  public String fieldName() {
    return fieldName;
  }

  /** The unit: {@code "%"}, {@code "kg"}, {@code "kcal/day"}; {@code ""} when none. */
  public String unit() {
    return unit;
  }

  /** A short English title: {@code "Body fat"}. */
  public String title() {
    return title;
  }

  /**
   * 10 for the results shown with one decimal (their value is a whole number of tenths), 1
   * for the whole numbers.
   */
  public int scale() {
    return scale;
  }
}
