// SPDX-License-Identifier: MIT
// ConcurrencyTest.java - eight threads computing at once get what one thread gets.
package org.corvane;

import static org.junit.jupiter.api.Assertions.assertArrayEquals;
import static org.junit.jupiter.api.Assertions.assertEquals;

import java.util.ArrayList;
import java.util.List;
import java.util.concurrent.Callable;
import java.util.concurrent.CyclicBarrier;
import java.util.concurrent.ExecutorService;
import java.util.concurrent.Executors;
import java.util.concurrent.Future;
import org.junit.jupiter.api.Test;

class ConcurrencyTest {
  private static final int THREADS = 8;
  private static final int ROWS = 20000;

  @Test
  void eightThreadsAtOnce() throws Exception {
    // What one thread gets: records, a rejection's sentence, one batch.
    final Record[] expected = new Record[ROWS];
    final double[] weight = new double[ROWS];
    final int[] height = new int[ROWS];
    final int[] age = new int[ROWS];
    final int[] adc = new int[ROWS];
    final int[] sex = new int[ROWS];
    for (int i = 0; i < ROWS; ++i) {
      final Frozen.Row r = Frozen.inputs(i);
      expected[i] = Corvane.compute(r.weight, r.height, r.age, r.adc, r.sex);
      weight[i] = r.weight;
      height[i] = r.height;
      age[i] = r.age;
      adc[i] = r.adc;
      sex[i] = r.sex;
    }
    final String sentence = rejection(Double.NaN);
    final double[] fat = Corvane.computeMany(weight, height, age, adc, sex).values(Result.FAT_PERCENT);

    final CyclicBarrier start = new CyclicBarrier(THREADS);
    final ExecutorService pool = Executors.newFixedThreadPool(THREADS);
    try {
      final List<Future<Integer>> done = new ArrayList<>();
      for (int t = 0; t < THREADS; ++t) {
        final int thread = t;
        final Callable<Integer> work =
            () -> {
              start.await();
              int checked = 0;
              for (int round = 0; round < 3; ++round) {
                for (int i = thread; i < ROWS; i += THREADS) {
                  final Record r = expected[i];
                  assertEquals(r, Corvane.compute(r.weight(), r.height(), r.age(), r.adc(), r.sex()));
                  ++checked;
                }
                assertEquals(sentence, rejection(Double.NaN));
                assertArrayEquals(
                    fat,
                    Corvane.computeMany(weight, height, age, adc, sex).values(Result.FAT_PERCENT));
              }
              return checked;
            };
        done.add(pool.submit(work));
      }
      int checked = 0;
      for (Future<Integer> f : done) checked += f.get();
      assertEquals(3 * ROWS, checked);
    } finally {
      pool.shutdownNow();
    }
  }

  private static String rejection(double weight) {
    try {
      Corvane.compute(weight, 0, 30, 500, 3);
    } catch (RejectedInputException e) {
      return e.getMessage();
    }
    throw new AssertionError("not rejected");
  }
}
