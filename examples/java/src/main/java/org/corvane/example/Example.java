// SPDX-License-Identifier: MIT
// Example.java - the smallest Java host: one measurement, one rejection, one batch.
//   mvn -f examples/java/pom.xml package exec:exec   (after mvn -f java/pom.xml install)
package org.corvane.example;

import org.corvane.Corvane;
import org.corvane.Input;
import org.corvane.ManyResults;
import org.corvane.Record;
import org.corvane.RejectedInputException;
import org.corvane.Result;

public final class Example {
  private Example() {}

  public static void main(String[] args) {
    System.out.println("corvane " + Corvane.version());

    // weight (kg), height (cm), age (years), adc (impedance count), sex (1 male, 2 female)
    final Record r = Corvane.compute(70.5, 175, 30, 500, 1);
    for (Result result : Result.values()) {
      System.out.println(result.fieldName() + " " + r.text(result) + " " + result.unit());
    }
    System.out.println("obesityLevel " + r.obesityLevel());

    try {
      Corvane.compute(0, 175, 30, 500, 3);
    } catch (RejectedInputException e) {
      System.out.println("rejected " + e.inputs() + ": " + e.getMessage());
    }

    final ManyResults many =
        Corvane.computeMany(
            new double[] {70.5, 0, 82.25},
            new int[] {175, 175, 181},
            new int[] {30, 30, 45},
            new int[] {500, 500, 430},
            new int[] {1, 1, 2});
    for (int row = 0; row < many.size(); ++row) {
      System.out.println(
          "row " + row + " fatPercent " + many.value(Result.FAT_PERCENT, row)
              + " obesityLevel " + many.obesityLevel(row)
              + " rejected " + many.rejectedInputs(row));
    }
    System.out.println("weight: " + Input.WEIGHT.range());
  }
}
