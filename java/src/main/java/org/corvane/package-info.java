// SPDX-License-Identifier: MIT
// package-info.java - the package's overview.
/**
 * Corvane for the JVM: sixteen body-composition results from one impedance measurement,
 * through the Corvane C library (a JNI library inside the jar, for Linux x86-64, aarch64 and
 * armhf and Windows x86-64).
 *
 * <p>{@link org.corvane.Corvane#compute} gives a {@link org.corvane.Record} of one
 * measurement, with the same texts as every Corvane host; {@link
 * org.corvane.Corvane#computeMany} computes columns in one native call. Inputs out of range
 * are rejected with the library's own sentence ({@link org.corvane.RejectedInputException}).
 * Names, units and ranges ({@link org.corvane.Result}, {@link org.corvane.Input}) come from the
 * library as well.
 */
package org.corvane;
