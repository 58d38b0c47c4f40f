// SPDX-License-Identifier: MIT
// RejectionTest.java - every input out of range, alone and combined, against the C interface.
package org.corvane;

import static org.junit.jupiter.api.Assertions.assertArrayEquals;
import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertThrows;
import static org.junit.jupiter.api.Assertions.assertTrue;

import java.util.ArrayList;
import java.util.Collections;
import java.util.EnumSet;
import java.util.List;
import org.junit.jupiter.api.BeforeAll;
import org.junit.jupiter.api.Test;

/**
 * Each case goes through compute and computeMany here, and through the C interface's
 * corvane_compute and corvane_describe_rejection in java/native/oracle.c: the statuses, the
 * sentences (byte for byte) and the records of the accepted edges must agree.
 */
class RejectionTest {
  private static final int MIN = Integer.MIN_VALUE;
  private static final int MAX = Integer.MAX_VALUE;

  /** A case and the C interface's answer for it. */
  private static final class Case {
    final Frozen.Row row;
    int status;
    int obesity;
    String[] texts;
    String sentence;

    Case(double weight, int height, int age, int adc, int sex) {
      row = new Frozen.Row(weight, height, age, adc, sex);
    }
  }

  private static final List<Case> cases = new ArrayList<>();

  private static void add(double weight, int height, int age, int adc, int sex) {
    cases.add(new Case(weight, height, age, adc, sex));
  }

  @BeforeAll
  static void askTheCInterface() throws Exception {
    // Each input at and beyond its edges, the others ordinary.
    final double[] weights = {
      0.0, -0.0, Double.MIN_VALUE, -Double.MIN_VALUE, 220.0, Math.nextUp(220.0), 220.5, -1.0,
      Double.NaN, Double.POSITIVE_INFINITY, Double.NEGATIVE_INFINITY, 1e300, Double.MAX_VALUE,
      0.1 + 0.2, 1e-310
    };
    for (double weight : weights) add(weight, 175, 30, 500, 1);
    for (int height : new int[] {0, 1, 270, 271, -1, MIN, MAX}) add(70.0, height, 30, 500, 2);
    for (int age : new int[] {0, 1, 120, 121, -1, MIN, MAX}) add(70.0, 175, age, 500, 1);
    for (int adc : new int[] {0, 1, 1000, 1001, -1, MIN, MAX}) add(70.0, 175, 30, adc, 2);
    for (int sex : new int[] {0, 1, 2, 3, -1, MIN, MAX}) add(70.0, 175, 30, 500, sex);
    // Every combination of rejected inputs, with two sets of bad values.
    for (int mask = 1; mask < 32; ++mask) {
      add(
          (mask & 1) != 0 ? Double.NaN : 70.0,
          (mask & 2) != 0 ? 0 : 175,
          (mask & 4) != 0 ? 121 : 30,
          (mask & 8) != 0 ? 0 : 500,
          (mask & 16) != 0 ? 3 : 1);
      add(
          (mask & 1) != 0 ? -1e-300 : 70.0,
          (mask & 2) != 0 ? MAX : 175,
          (mask & 4) != 0 ? MIN : 30,
          (mask & 8) != 0 ? 1001 : 500,
          (mask & 16) != 0 ? -2 : 2);
    }
    final StringBuilder input = new StringBuilder();
    for (Case c : cases) {
      input
          .append(Long.toHexString(Double.doubleToRawLongBits(c.row.weight)))
          .append(' ')
          .append(c.row.height)
          .append(' ')
          .append(c.row.age)
          .append(' ')
          .append(c.row.adc)
          .append(' ')
          .append(c.row.sex)
          .append('\n');
    }
    final String[] lines =
        Programs.run(Collections.singletonList(Programs.oracle().toString()), null, input.toString())
            .split("\n", -1);
    assertEquals(cases.size() + 1, lines.length, "one line per case from the oracle");
    for (int i = 0; i < cases.size(); ++i) {
      final String[] fields = lines[i].split("\t", -1);
      final Case c = cases.get(i);
      c.status = Integer.parseInt(fields[0]);
      c.obesity = Integer.parseInt(fields[1]);
      c.texts = fields[2].split(" ", -1);
      c.sentence = fields[3];
    }
  }

  @Test
  void computeRejectsWithTheSentenceOfTheCInterface() {
    int rejected = 0;
    for (Case c : cases) {
      final Frozen.Row r = c.row;
      if (c.status == 0) {
        final Record record = Corvane.compute(r.weight, r.height, r.age, r.adc, r.sex);
        final String[] texts = new String[c.texts.length];
        for (Result result : Result.values()) texts[result.ordinal()] = record.text(result);
        assertArrayEquals(c.texts, texts, "accepted " + r);
        assertEquals(c.obesity, record.obesityLevel(), "accepted " + r);
        continue;
      }
      ++rejected;
      final RejectedInputException e =
          assertThrows(
              RejectedInputException.class,
              () -> Corvane.compute(r.weight, r.height, r.age, r.adc, r.sex),
              "rejected " + r);
      assertEquals(c.sentence, e.getMessage(), "rejected " + r);
      assertEquals(c.status, e.status(), "rejected " + r);
      final EnumSet<Input> expected = EnumSet.noneOf(Input.class);
      for (Input input : Input.values()) {
        if ((c.status & (1 << input.ordinal())) != 0) expected.add(input);
      }
      assertEquals(expected, e.inputs(), "rejected " + r);
      assertTrue(e instanceof IllegalArgumentException);
    }
    assertTrue(rejected > 80, rejected + " rejected cases");
  }

  @Test
  void eachInputAloneNamesOnlyItself() {
    // The status bit of each input is the one Input.fromStatus reads for it.
    final Frozen.Row[] alone = {
      new Frozen.Row(0.0, 175, 30, 500, 1),
      new Frozen.Row(70.0, 0, 30, 500, 1),
      new Frozen.Row(70.0, 175, 0, 500, 1),
      new Frozen.Row(70.0, 175, 30, 0, 1),
      new Frozen.Row(70.0, 175, 30, 500, 0),
    };
    for (Input input : Input.values()) {
      final Frozen.Row r = alone[input.ordinal()];
      final RejectedInputException e =
          assertThrows(
              RejectedInputException.class,
              () -> Corvane.compute(r.weight, r.height, r.age, r.adc, r.sex));
      assertEquals(EnumSet.of(input), e.inputs());
      assertTrue(e.getMessage().startsWith(input.inputName() + " "), e.getMessage());
      assertTrue(e.getMessage().contains("(" + input.range() + ")"), e.getMessage());
    }
  }

  @Test
  void computeManyMarksTheSameRowsRejected() {
    final int n = cases.size();
    final List<Frozen.Row> rows = new ArrayList<>(n);
    for (Case c : cases) rows.add(c.row);
    final ManyResults many = new Frozen.Columns(rows).compute();
    for (int i = 0; i < n; ++i) {
      final Case c = cases.get(i);
      assertEquals(c.status, many.status(i), "row " + i + " " + c.row);
      assertEquals(Input.fromStatus(c.status), many.rejectedInputs(i));
      if (c.status != 0) {
        assertEquals(-1, many.obesityLevel(i));
        for (Result result : Result.values()) {
          assertTrue(Double.isNaN(many.value(result, i)), result + " of row " + i);
        }
      } else {
        assertEquals(c.obesity, many.obesityLevel(i));
        for (Result result : Result.values()) {
          assertEquals(
              Double.parseDouble(c.texts[result.ordinal()]), many.value(result, i), result + " of row " + i);
        }
      }
    }
  }
}
