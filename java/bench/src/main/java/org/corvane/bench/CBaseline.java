// SPDX-License-Identifier: MIT
// CBaseline.java - corvane_compute and corvane_compute_many called with no binding between.
package org.corvane.bench;

import java.nio.file.Paths;

/**
 * java/bench/native/c_baseline.c, built by the java preset as libcorvane_jni_bench.so. Found
 * through the system property or environment variable CORVANE_BASELINE (JMH's forks inherit
 * the environment), else in the java preset's build folder under the working directory.
 */
final class CBaseline {
  static {
    String path = System.getProperty("CORVANE_BASELINE", System.getenv("CORVANE_BASELINE"));
    if (path == null) path = "build/java/java-native/libcorvane_jni_bench.so";
    System.load(Paths.get(path).toAbsolutePath().toString());
  }

  private CBaseline() {}

  /** Every row through corvane_compute, texts included; a sum of values. */
  static native long computeEach(double[] weight, int[] height, int[] age, int[] adc, int[] sex);

  /** All rows through one corvane_compute_many; the number computed and a value. */
  static native long computeMany(double[] weight, int[] height, int[] age, int[] adc, int[] sex);
}
