// SPDX-License-Identifier: MIT
// RejectedInputException.java - a measurement with inputs out of range, in the library's words.
package org.corvane;

import java.util.Set;

/**
 * Thrown by {@link Corvane#compute} for inputs out of their accepted range. The message is the
 * library's one sentence for the rejection, the same in every Corvane host: each rejected
 * input with its value and its {@link Input#range()}, joined by "; ".
 */
public final class RejectedInputException extends IllegalArgumentException {
  private static final long serialVersionUID = 1L;

  private final int status;
  private final Set<Input> inputs;

  RejectedInputException(int status, String sentence) {
    super(sentence);
    this.status = status;
    this.inputs = Input.fromStatus(status);
  }

  /** The rejected inputs (unmodifiable), at least one. */
  public Set<Input> inputs() {
    return inputs;
  }

  /**
   * The C interface's status bits: input {@code i}'s bit is {@code 1 << i}, as in {@link
   * ManyResults#status()}.
   */
  public int status() {
    return status;
  }
}
