// SPDX-License-Identifier: MIT
// Native.java - the JNI library's methods (java/native/corvane_jni.c), loaded by this class.
package org.corvane;

import java.nio.charset.StandardCharsets;

/**
 * The native methods, one per C interface call. Strings arrive as UTF-8 bytes. Loading the
 * class loads the library, once per class loader; every method is stateless.
 */
final class Native {
  /** Where the library came from: "java.library.path" or "resource /org/corvane/native/...". */
  static final String SOURCE;

  static final int RESULT_COUNT;
  static final int INPUT_COUNT;
  static final int TEXT_SIZE;

  static {
    final String source = NativeLoader.load();
    // The native methods are private to one release of this package: another release's
    // library (an older one on java.library.path, say) must not be used.
    final String library = string(version());
    if (!library.equals(NativeLoader.packageVersion())) {
      throw new UnsatisfiedLinkError(
          "the corvane_jni library from "
              + source
              + " is version "
              + library
              + "; this jar needs "
              + NativeLoader.packageVersion());
    }
    SOURCE = source;
    RESULT_COUNT = resultCount();
    INPUT_COUNT = inputCount();
    TEXT_SIZE = textSize();
  }

  private Native() {}

  static String string(byte[] utf8) {
    return utf8 == null ? null : new String(utf8, StandardCharsets.UTF_8);
  }

  static native int resultCount();

  static native int inputCount();

  static native int textSize();

  static native byte[] version();

  static native int versionNumber();

  static native byte[] resultName(int result);

  static native byte[] resultUnit(int result);

  static native byte[] resultTitle(int result);

  static native int resultScale(int result);

  static native byte[] inputName(int input);

  static native byte[] inputUnit(int input);

  static native byte[] inputRange(int input);

  static native double inputLowest(int input);

  static native double inputHighest(int input);

  static native boolean inputLowestExcluded(int input);

  static native boolean inputWhole(int input);

  static native byte[] describeRejection(
      int status, double weight, int height, int age, int adc, int sex);

  /**
   * Returns the status bits; when 0, {@code numbers} holds the RESULT_COUNT values then the
   * obesity level, and {@code texts} the record's RESULT_COUNT NUL-padded texts of TEXT_SIZE
   * bytes each.
   */
  static native int compute(
      double weight, int height, int age, int adc, int sex, int[] numbers, byte[] texts);

  /** All arrays of length n but values, RESULT_COUNT columns of length n. */
  static native void computeMany(
      int n,
      double[] weight,
      int[] height,
      int[] age,
      int[] adc,
      int[] sex,
      double[][] values,
      byte[] obesity,
      int[] status);
}
