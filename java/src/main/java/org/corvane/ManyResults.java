// SPDX-License-Identifier: MIT
// ManyResults.java - the values of a batch of measurements, one column per result.
package org.corvane;

import java.util.Set;

/**
 * The results of {@link Corvane#computeMany}: per row, the sixteen values (as {@link
 * Record#value}), the obesity level and the status. A rejected row has NaN values, obesity
 * level -1 and the status bits of its rejected inputs; a computed row has status 0. Immutable:
 * the array getters return copies, the per-row getters read in place.
 */
public final class ManyResults {
  private final double[][] values;
  private final byte[] obesityLevel;
  private final int[] status;

  ManyResults(double[][] values, byte[] obesityLevel, int[] status) {
    this.values = values;
    this.obesityLevel = obesityLevel;
    this.status = status;
  }

  /** The number of rows. */
  public int size() {
    return status.length;
  }

  /** The result's value in every row (a copy), NaN in rejected rows. */
  public double[] values(Result result) {
    return values[result.ordinal()].clone();
  }

  /** The result's value in one row, NaN if the row was rejected. */
  public double value(Result result, int row) {
    return values[result.ordinal()][row];
  }

  /** The obesity level of every row (a copy), -1 in rejected rows. */
  public byte[] obesityLevel() {
    return obesityLevel.clone();
  }

  /** The obesity level of one row, -1 if it was rejected. */
  public int obesityLevel(int row) {
    return obesityLevel[row];
  }

  /**
   * The status of every row (a copy): 0 when computed, else the C interface's bits of the
   * rejected inputs, input {@code i}'s bit being {@code 1 << i}.
   */
  public int[] status() {
    return status.clone();
  }

  /** The status of one row. */
  public int status(int row) {
    return status[row];
  }

  /** The inputs rejected in one row (empty when it was computed). */
  public Set<Input> rejectedInputs(int row) {
    return Input.fromStatus(status[row]);
  }
}
