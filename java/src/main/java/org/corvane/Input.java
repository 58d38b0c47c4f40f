// SPDX-License-Identifier: MIT
// Input.java - the five inputs of a measurement, described by the C interface.
package org.corvane;

import java.util.Collections;
import java.util.EnumSet;
import java.util.Set;

/**
 * The five inputs, in the order of {@link Corvane#compute}'s parameters. Their names, units
 * and accepted ranges are the C interface's, read from the native library when this class is
 * initialised: {@code WEIGHT.range()} gives the weight's accepted values in the words every
 * rejection's message uses.
 */
public enum Input {
  WEIGHT,
  HEIGHT,
  AGE,
  ADC,
  SEX;

  private final String inputName;
  private final String unit;
  private final String range;
  private final double lowest;
  private final double highest;
  private final boolean lowestExcluded;
  private final boolean whole;

  Input() {
    final int index = ordinal();
    inputName = Native.string(Native.inputName(index));
    unit = Native.string(Native.inputUnit(index));
    range = Native.string(Native.inputRange(index));
    lowest = Native.inputLowest(index);
    highest = Native.inputHighest(index);
    lowestExcluded = Native.inputLowestExcluded(index);
    whole = Native.inputWhole(index);
  }

  /**
   * The input's name in messages and records: {@code "weight"} ({@link #name()} is the
   * constant's, {@code "WEIGHT"}).
   */
  public String inputName() {
    return inputName;
  }

  /** The unit: {@code "kg"}, {@code "cm"}, {@code "years"}; {@code ""} when none. */
  public String unit() {
    return unit;
  }

  /** The accepted values in words, as the C interface states them. */
  public String range() {
    return range;
  }

  /** The lowest accepted value, itself accepted unless {@link #lowestExcluded()}. */
  public double lowest() {
    return lowest;
  }

  /** The highest accepted value, itself accepted. */
  public double highest() {
    return highest;
  }

  /** Whether {@link #lowest()} itself is rejected (the weight's 0). */
  public boolean lowestExcluded() {
    return lowestExcluded;
  }

  /** Whether the input is a whole number (every input but the weight). */
  public boolean whole() {
    return whole;
  }

  /** The inputs whose bits are set in a status of the C interface (input i's bit: 1 << i). */
  static Set<Input> fromStatus(int status) {
    final EnumSet<Input> inputs = EnumSet.noneOf(Input.class);
    for (Input input : values()) {
      if ((status & (1 << input.ordinal())) != 0) inputs.add(input);
    }
    return Collections.unmodifiableSet(inputs);
  }
}
