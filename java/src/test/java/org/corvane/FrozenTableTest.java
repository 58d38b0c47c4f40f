// SPDX-License-Identifier: MIT
// FrozenTableTest.java - the frozen table through compute (texts) and computeMany (values).
package org.corvane;

import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertTrue;
import static org.junit.jupiter.api.Assertions.fail;

import java.io.IOException;
import java.util.ArrayList;
import java.util.List;
import java.util.Locale;
import java.util.Map;
import org.junit.jupiter.api.BeforeAll;
import org.junit.jupiter.api.Test;

class FrozenTableTest {
  private static List<Frozen.Row> rows;
  private static Map<Integer, String> digests;
  private static Map<Integer, String> sample;

  @BeforeAll
  static void readTable() throws IOException {
    rows = Frozen.allInputs();
    digests = Frozen.table("frozen_digests.txt");
    sample = Frozen.table("frozen_sample.txt");
    assertEquals(Frozen.BLOCKS, digests.size());
    assertTrue(sample.size() >= 100);
  }

  private static void check(List<String> lines) {
    for (Map.Entry<Integer, String> whole : sample.entrySet()) {
      final int index = whole.getKey();
      assertEquals(whole.getValue(), lines.get(index), "record " + index + ", " + rows.get(index));
    }
    final String[] actual = Frozen.blockDigests(lines);
    for (int b = 0; b < Frozen.BLOCKS; ++b) {
      if (!actual[b].equals(digests.get(b))) {
        final int first = b * Frozen.BLOCK_SIZE;
        fail("block " + b + " differs; its first record " + rows.get(first) + " gives " + lines.get(first));
      }
    }
  }

  @Test
  void computeGivesTheFrozenRecords() {
    final List<String> lines = new ArrayList<>(rows.size());
    final Result[] results = Result.values();
    final String[] texts = new String[results.length];
    for (Frozen.Row row : rows) {
      final Record r = Corvane.compute(row.weight, row.height, row.age, row.adc, row.sex);
      for (Result result : results) texts[result.ordinal()] = r.text(result);
      final Frozen.Row echoed = new Frozen.Row(r.weight(), r.height(), r.age(), r.adc(), r.sex());
      lines.add(Frozen.line(texts, r.obesityLevel(), echoed));
    }
    check(lines);
  }

  @Test
  void computeManyGivesTheFrozenValues() {
    final int n = rows.size();
    final ManyResults many = new Frozen.Columns(rows).compute();
    assertEquals(n, many.size());
    final Result[] results = Result.values();
    final double[][] values = new double[results.length][];
    for (Result result : results) values[result.ordinal()] = many.values(result);
    final byte[] obesity = many.obesityLevel();
    final int[] status = many.status();
    // The text of each value as the record writes it: "%f" of the tenths divided by 10, or the
    // whole number. Exact, because the value is the record's very double.
    final List<String> lines = new ArrayList<>(n);
    final String[] texts = new String[results.length];
    for (int i = 0; i < n; ++i) {
      assertEquals(0, status[i], "status of record " + i);
      for (Result result : results) {
        final double value = values[result.ordinal()][i];
        texts[result.ordinal()] =
            result.scale() == 1
                ? Long.toString((long) value)
                : String.format(Locale.ROOT, "%f", value);
      }
      lines.add(Frozen.line(texts, obesity[i], rows.get(i)));
    }
    check(lines);
  }
}
