// SPDX-License-Identifier: MIT
// NativeToolTest.java - seeded rows, valid and not, against the corvane tool's batch output.
package org.corvane;

import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertThrows;
import static org.junit.jupiter.api.Assertions.assertTrue;

import java.nio.file.Files;
import java.nio.file.Path;
import java.util.ArrayList;
import java.util.Arrays;
import java.util.HashMap;
import java.util.List;
import java.util.Map;
import java.util.SplittableRandom;
import org.junit.jupiter.api.Test;
import org.junit.jupiter.api.io.TempDir;

/**
 * The tool is another host of the library with its own path from text to record: its CSV must
 * show this package's texts, obesity levels and rejection sentences for the same rows.
 */
class NativeToolTest {
  private static final long SEED = 0x4a415641L; // "JAVA"
  private static final int ROWS = 4000;

  /** Hundredths as the tool reads them: the decimal text of the double n / 100.0. */
  private static String decimal(int hundredths) {
    final int magnitude = Math.abs(hundredths);
    final String fraction = String.valueOf(100 + magnitude % 100).substring(1);
    return (hundredths < 0 ? "-" : "") + magnitude / 100 + "." + fraction;
  }

  /** Mostly valid values, one in twenty beyond an edge. */
  private static int pick(SplittableRandom random, int low, int high, int... bad) {
    return random.nextInt(20) == 0 ? bad[random.nextInt(bad.length)] : low + random.nextInt(high - low + 1);
  }

  /** Fields of one CSV record (RFC 4180, no line breaks inside fields). */
  private static List<String> fields(String line) {
    final List<String> fields = new ArrayList<>();
    final StringBuilder field = new StringBuilder();
    boolean quoted = false;
    for (int i = 0; i < line.length(); ++i) {
      final char c = line.charAt(i);
      if (quoted) {
        if (c != '"') {
          field.append(c);
        } else if (i + 1 < line.length() && line.charAt(i + 1) == '"') {
          field.append('"');
          ++i;
        } else {
          quoted = false;
        }
      } else if (c == '"') {
        quoted = true;
      } else if (c == ',') {
        fields.add(field.toString());
        field.setLength(0);
      } else {
        field.append(c);
      }
    }
    fields.add(field.toString());
    return fields;
  }

  @Test
  void seededRowsMatchTheToolsBatch(@TempDir Path folder) throws Exception {
    final Path tool = Programs.tool();
    final SplittableRandom random = new SplittableRandom(SEED);
    final String[] weightTexts = new String[ROWS];
    final double[] weight = new double[ROWS];
    final int[] height = new int[ROWS];
    final int[] age = new int[ROWS];
    final int[] adc = new int[ROWS];
    final int[] sex = new int[ROWS];
    final StringBuilder csv = new StringBuilder("weight,height,age,adc,sex\n");
    for (int i = 0; i < ROWS; ++i) {
      final int hundredths = pick(random, 1, 22000, 0, -50, 22001, 30000);
      weightTexts[i] = decimal(hundredths);
      weight[i] = hundredths / 100.0;
      height[i] = pick(random, 1, 270, 0, -3, 271, 400);
      age[i] = pick(random, 1, 120, 0, 121, -1);
      adc[i] = pick(random, 1, 1000, 0, 1001, -7);
      sex[i] = pick(random, 1, 2, 0, 3);
      csv.append(weightTexts[i]).append(',').append(height[i]).append(',').append(age[i])
          .append(',').append(adc[i]).append(',').append(sex[i]).append('\n');
    }
    final Path input = folder.resolve("rows.csv");
    Files.write(input, csv.toString().getBytes("UTF-8"));
    final String[] lines =
        Programs.run(Arrays.asList(tool.toString(), "batch", input.toString(), "--quiet"), null, "")
            .split("\n");
    assertEquals(ROWS + 1, lines.length, "the tool's output rows");
    final List<String> header = fields(lines[0]);
    final Map<String, Integer> column = new HashMap<>();
    for (int c = 0; c < header.size(); ++c) column.put(header.get(c), c);

    final ManyResults many = Corvane.computeMany(weight, height, age, adc, sex);
    int computed = 0;
    int rejected = 0;
    for (int i = 0; i < ROWS; ++i) {
      final List<String> row = fields(lines[i + 1]);
      final String where = "row " + i + ": " + lines[i + 1];
      assertEquals(weightTexts[i], row.get(column.get("weight")), where);
      final String status = row.get(column.get("status"));
      if (status.equals("ok")) {
        ++computed;
        final Record record = Corvane.compute(weight[i], height[i], age[i], adc[i], sex[i]);
        for (Result result : Result.values()) {
          final String text = row.get(column.get(result.fieldName()));
          assertEquals(text, record.text(result), where);
          assertEquals(Double.parseDouble(text), many.value(result, i), where);
        }
        final int level = Integer.parseInt(row.get(column.get("obesityLevel")));
        assertEquals(level, record.obesityLevel(), where);
        assertEquals(level, many.obesityLevel(i), where);
        assertEquals(0, many.status(i), where);
      } else {
        ++rejected;
        assertEquals("rejected", status, where);
        final int r = i;
        final RejectedInputException e =
            assertThrows(
                RejectedInputException.class,
                () -> Corvane.compute(weight[r], height[r], age[r], adc[r], sex[r]),
                where);
        assertEquals(row.get(column.get("detail")), e.getMessage(), where);
        assertEquals(e.status(), many.status(i), where);
        assertEquals(-1, many.obesityLevel(i), where);
      }
    }
    assertTrue(computed > ROWS / 2 && rejected > ROWS / 10, computed + " computed, " + rejected + " rejected");
  }
}
