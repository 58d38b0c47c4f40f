// SPDX-License-Identifier: MIT
// Record.java - the results of one measurement: texts, values, obesity level and the inputs.
package org.corvane;

import java.nio.charset.StandardCharsets;
import java.util.Arrays;

/**
 * The results of one measurement, immutable. Each result has a text, exactly as the library
 * writes it ({@code "17.700000"}, {@code "20"}; always with a point), and a value, the number
 * the text shows ({@code 17.7}, {@code 20.0}).
 *
 * <p>From Java 16 on, {@code java.lang.Record} is another class of this simple name: import
 * this one by name ({@code import org.corvane.Record;}), which a wildcard import does not do.
 */
public final class Record {
  private final double weight;
  private final int height;
  private final int age;
  private final int adc;
  private final int sex;
  // As the C record holds them: counts of tenths, or whole numbers (Result.scale()), then the
  // obesity level.
  private final int[] numbers;
  // The C record's text slots; each String is made on first use, as most callers read few.
  private final byte[] block;
  private final String[] texts;

  /** numbers: the values then the obesity level; block: the C record's text slots. */
  Record(double weight, int height, int age, int adc, int sex, int[] numbers, byte[] block) {
    this.weight = weight;
    this.height = height;
    this.age = age;
    this.adc = adc;
    this.sex = sex;
    this.numbers = numbers;
    this.block = block;
    this.texts = new String[Native.RESULT_COUNT];
  }

  /** The result's text, as the C and C++ records hold it: {@code "23.400000"}, {@code "7"}. */
  public String text(Result result) {
    final int index = result.ordinal();
    String text = texts[index];
    if (text == null) {
      // Threads that race here each make an equal String: Strings are immutable, so any one
      // of them may be seen by any thread (String.hashCode caches the same way).
      final int start = index * Native.TEXT_SIZE;
      int end = start;
      while (block[end] != 0) ++end;
      // The texts are ASCII: digits, '-' and the point.
      text = new String(block, start, end - start, StandardCharsets.ISO_8859_1);
      texts[index] = text;
    }
    return text;
  }

  /**
   * The number the result's text shows: the count of tenths divided by 10, as a double (so
   * {@code 17.7} for {@code "17.700000"}), or the whole number.
   */
  public double value(Result result) {
    final int index = result.ordinal();
    return numbers[index] / (double) result.scale();
  }

  /**
   * Deviation d from the standard weight, in %: 0 d &lt; -20, 1 -20 &le; d &lt; -10, 2 |d|
   * &le; 10, 3 10 &lt; d &le; 20, 4 d &gt; 20.
   */
  public int obesityLevel() {
    return numbers[Native.RESULT_COUNT];
  }

  /** The weight, kg, as given. */
  public double weight() {
    return weight;
  }

  /** The height, cm, as given. */
  public int height() {
    return height;
  }

  /** The age, years, as given. */
  public int age() {
    return age;
  }

  /** The scale's impedance count, as given. */
  public int adc() {
    return adc;
  }

  /** The sex, 1 male or 2 female, as given. */
  public int sex() {
    return sex;
  }

  @Override
  public boolean equals(Object other) {
    if (this == other) return true;
    if (!(other instanceof Record)) return false;
    final Record that = (Record) other;
    return Double.doubleToLongBits(weight) == Double.doubleToLongBits(that.weight)
        && height == that.height
        && age == that.age
        && adc == that.adc
        && sex == that.sex
        // The texts follow from the numbers: the same counts, the same texts.
        && Arrays.equals(numbers, that.numbers);
  }

  @Override
  public int hashCode() {
    int hash = Double.hashCode(weight);
    hash = 31 * hash + height;
    hash = 31 * hash + age;
    hash = 31 * hash + adc;
    hash = 31 * hash + sex;
    return 31 * hash + Arrays.hashCode(numbers);
  }

  /**
   * {@code Record{weight=70.5, height=175, age=30, adc=500, sex=1, bmi=23.000000, ...,
   * obesityLevel=2}}: the inputs, then each result's field name and text.
   */
  @Override
  public String toString() {
    final StringBuilder s = new StringBuilder(640);
    s.append("Record{weight=").append(weight);
    s.append(", height=").append(height);
    s.append(", age=").append(age);
    s.append(", adc=").append(adc);
    s.append(", sex=").append(sex);
    for (Result result : Result.values()) {
      s.append(", ").append(result.fieldName()).append('=').append(text(result));
    }
    return s.append(", obesityLevel=").append(obesityLevel()).append('}').toString();
  }
}
