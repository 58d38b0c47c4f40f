// SPDX-License-Identifier: MIT
// ComputeManyTest.java - the batch's arguments, and its rows against compute across slices.
package org.corvane;

import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertThrows;
import static org.junit.jupiter.api.Assertions.assertTrue;

import java.util.Arrays;
import org.junit.jupiter.api.Test;

class ComputeManyTest {
  @Test
  void columnsOfUnequalLengthAreRefused() {
    // Each column in turn one row short; the message gives every length.
    for (int shorter = 0; shorter < 5; ++shorter) {
      final int[] n = {3, 3, 3, 3, 3};
      n[shorter] = 2;
      final IllegalArgumentException e =
          assertThrows(
              IllegalArgumentException.class,
              () ->
                  Corvane.computeMany(
                      new double[n[0]], new int[n[1]], new int[n[2]], new int[n[3]], new int[n[4]]));
      assertEquals(
          "computeMany: the columns differ in length: weight " + n[0] + ", height " + n[1]
              + ", age " + n[2] + ", adc " + n[3] + ", sex " + n[4],
          e.getMessage());
    }
  }

  @Test
  void aNullColumnIsNamed() {
    final String[] names = {"weight", "height", "age", "adc", "sex"};
    for (int missing = 0; missing < 5; ++missing) {
      final int m = missing;
      final NullPointerException e =
          assertThrows(
              NullPointerException.class,
              () ->
                  Corvane.computeMany(
                      m == 0 ? null : new double[1],
                      m == 1 ? null : new int[1],
                      m == 2 ? null : new int[1],
                      m == 3 ? null : new int[1],
                      m == 4 ? null : new int[1]));
      assertEquals(names[m], e.getMessage());
    }
  }

  @Test
  void noRowsGiveEmptyColumns() {
    final ManyResults many = Frozen.Columns.first(0).compute();
    assertEquals(0, many.size());
    for (Result result : Result.values()) assertEquals(0, many.values(result).length);
    assertEquals(0, many.obesityLevel().length);
    assertEquals(0, many.status().length);
  }

  @Test
  void everyRowEqualsComputeAcrossChunksAndSlices() {
    // The native side works in chunks of 256 rows within slices of 16384: rejected rows on
    // both sides of those edges, and a last partial chunk.
    final int n = 2 * 16384 + 777;
    final Frozen.Columns c = Frozen.Columns.first(n);
    for (int i : new int[] {0, 255, 256, 257, 16383, 16384, 16385, 32767, 32768, n - 1}) {
      c.sex[i] = 3;
    }
    c.weight[1000] = Double.NaN;
    c.height[20000] = 0;
    final ManyResults many = c.compute();
    for (int i = 0; i < n; ++i) {
      RejectedInputException rejection = null;
      Record record = null;
      try {
        record = Corvane.compute(c.weight[i], c.height[i], c.age[i], c.adc[i], c.sex[i]);
      } catch (RejectedInputException e) {
        rejection = e;
      }
      if (rejection != null) {
        assertEquals(rejection.status(), many.status(i), "row " + i);
        assertEquals(-1, many.obesityLevel(i), "row " + i);
        for (Result result : Result.values()) assertTrue(Double.isNaN(many.value(result, i)));
      } else {
        assertEquals(0, many.status(i), "row " + i);
        assertEquals(record.obesityLevel(), many.obesityLevel(i), "row " + i);
        for (Result result : Result.values()) {
          assertEquals(record.value(result), many.value(result, i), result + " of row " + i);
        }
      }
    }
  }

  @Test
  void theColumnsAreTheCallersCopies() {
    final Frozen.Columns c = Frozen.Columns.first(10);
    final ManyResults many = c.compute();
    final double[] fat = many.values(Result.FAT_PERCENT);
    final byte[] obesity = many.obesityLevel();
    final int[] status = many.status();
    final double first = fat[0];
    Arrays.fill(fat, -1);
    Arrays.fill(obesity, (byte) 9);
    Arrays.fill(status, 9);
    assertEquals(first, many.values(Result.FAT_PERCENT)[0]);
    assertEquals(first, many.value(Result.FAT_PERCENT, 0));
    assertTrue(many.obesityLevel()[0] != 9 && many.status()[0] == 0);
    // Nor does the batch keep the inputs: changing them afterwards changes nothing.
    Arrays.fill(c.weight, Double.NaN);
    assertEquals(first, many.value(Result.FAT_PERCENT, 0));
  }
}
