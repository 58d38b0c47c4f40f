// SPDX-License-Identifier: MIT
// LoaderProbe.java - run in a child JVM: where the library came from, and one record.
package org.corvane;

final class LoaderProbe {
  private LoaderProbe() {}

  public static void main(String[] arguments) {
    final Record record = Corvane.compute(70.5, 175, 30, 500, 1);
    System.out.println(Native.SOURCE);
    System.out.println(record);
  }
}
