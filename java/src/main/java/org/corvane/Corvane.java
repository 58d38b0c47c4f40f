// SPDX-License-Identifier: MIT
// Corvane.java - the package's entry points: one measurement, a batch, the version.
package org.corvane;

import java.util.Objects;

/**
 * Body-composition results from one impedance measurement, exact to the last bit and byte for
 * byte the texts of every other Corvane host. Every method is safe from any number of threads
 * at once; nothing is shared between calls.
 *
 * <pre>{@code
 * Record r = Corvane.compute(70.5, 175, 30, 500, 1);
 * r.text(Result.FAT_PERCENT);   // "18.100000"
 * r.value(Result.FAT_PERCENT);  // 18.1
 * }</pre>
 */
public final class Corvane {
  private Corvane() {}

  /**
   * Computes one measurement. The texts have a point for decimal separator, whatever the
   * default {@link java.util.Locale} and the process's C locale.
   *
   * @param weight kg, within {@code Input.WEIGHT.range()}
   * @param height cm, within {@code Input.HEIGHT.range()}
   * @param age years, within {@code Input.AGE.range()}
   * @param adc the scale's raw impedance count, within {@code Input.ADC.range()}
   * @param sex 1 male, 2 female ({@code Input.SEX.range()})
   * @throws RejectedInputException when any input is out of range (NaN included): its message
   *     is the library's sentence naming every such input with its value and range
   */
  public static Record compute(double weight, int height, int age, int adc, int sex) {
    final int[] numbers = new int[Native.RESULT_COUNT + 1];
    final byte[] texts = new byte[Native.RESULT_COUNT * Native.TEXT_SIZE];
    final int status = Native.compute(weight, height, age, adc, sex, numbers, texts);
    if (status != 0) {
      throw new RejectedInputException(
          status,
          Native.string(Native.describeRejection(status, weight, height, age, adc, sex)));
    }
    return new Record(weight, height, age, adc, sex, numbers, texts);
  }

  /**
   * Computes the rows of five columns of one length, in one native call: row {@code i} is
   * {@code weight[i], height[i], age[i], adc[i], sex[i]}. A row out of range does not stop the
   * others: its values are NaN, its obesity level -1 and its status the rejected inputs' bits.
   * The columns are read, never kept; they must not change during the call.
   *
   * @throws NullPointerException when a column is null
   * @throws IllegalArgumentException when the columns differ in length
   */
  public static ManyResults computeMany(
      double[] weight, int[] height, int[] age, int[] adc, int[] sex) {
    Objects.requireNonNull(weight, "weight");
    Objects.requireNonNull(height, "height");
    Objects.requireNonNull(age, "age");
    Objects.requireNonNull(adc, "adc");
    Objects.requireNonNull(sex, "sex");
    final int n = weight.length;
    if (height.length != n || age.length != n || adc.length != n || sex.length != n) {
      throw new IllegalArgumentException(
          "computeMany: the columns differ in length: weight "
              + n
              + ", height "
              + height.length
              + ", age "
              + age.length
              + ", adc "
              + adc.length
              + ", sex "
              + sex.length);
    }
    final double[][] values = new double[Native.RESULT_COUNT][n];
    final byte[] obesity = new byte[n];
    final int[] status = new int[n];
    if (n > 0) Native.computeMany(n, weight, height, age, adc, sex, values, obesity, status);
    return new ManyResults(values, obesity, status);
  }

  /** The native library's version, {@code "1.2.0"}: the same as this package's. */
  public static String version() {
    return Native.string(Native.version());
  }
}
