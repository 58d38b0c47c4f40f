// SPDX-License-Identifier: MIT
// Frozen.java - the frozen table's seeded inputs and canonical record lines (tests/frozen/).
package org.corvane;

import java.io.IOException;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Path;
import java.nio.file.Paths;
import java.util.ArrayList;
import java.util.List;
import java.util.Map;
import java.util.TreeMap;

/** The same splitmix64 sequence, weights and lines as tests/frozen/frozen_spread.cpp. */
final class Frozen {
  static final long SEED = 0x434f5256414e4531L; // "CORVANE1"
  static final int RECORDS = 100000;
  static final int BLOCK_SIZE = 50;
  static final int BLOCKS = RECORDS / BLOCK_SIZE;
  private static final int[] EDGES = {1, 4, 5, 6, 9, 10, 11, 14, 15, 16, 17, 18, 19, 119, 120};

  private Frozen() {}

  /** One row of inputs. */
  static final class Row {
    final double weight;
    final int height;
    final int age;
    final int adc;
    final int sex;

    Row(double weight, int height, int age, int adc, int sex) {
      this.weight = weight;
      this.height = height;
      this.age = age;
      this.adc = adc;
      this.sex = sex;
    }

    @Override
    public String toString() {
      return "(" + weight + ", " + height + ", " + age + ", " + adc + ", " + sex + ")";
    }
  }

  private static final class Random {
    private long state;

    Random(long state) {
      this.state = state;
    }

    long next() {
      state += 0x9e3779b97f4a7c15L;
      long z = state;
      z = (z ^ (z >>> 30)) * 0xbf58476d1ce4e5b9L;
      z = (z ^ (z >>> 27)) * 0x94d049bb133111ebL;
      return z ^ (z >>> 31);
    }

    int between(int low, int high) {
      return low + (int) Long.remainderUnsigned(next(), high - low + 1);
    }
  }

  private static int clamp(int value, int low, int high) {
    return value < low ? low : value > high ? high : value;
  }

  private static double bodyWeight(Random random, int height, int bmiTenths) {
    final long n = (long) bmiTenths * height * height / 1000;
    return clamp((int) n + random.between(-50, 50), 1, 22000) / 100.0;
  }

  static Row inputs(int index) {
    final Random r = new Random(SEED ^ (index * 0xd1b54a32d192ed03L));
    final int sex = r.between(1, 2);
    final int height;
    final double weight;
    final int age;
    final int adc;
    switch (index % 10) {
      case 4:
        height = r.between(1, 270);
        weight = r.between(1, 220000) / 1000.0;
        age = r.between(1, 120);
        adc = r.between(1, 1000);
        break;
      case 5:
        age = EDGES[r.between(0, EDGES.length - 1)];
        height = r.between(90, 210);
        weight = bodyWeight(r, height, r.between(110, 450));
        adc = r.between(150, 900);
        break;
      case 6:
        height = r.between(100, 210);
        weight = bodyWeight(r, height, r.between(120, 450));
        age = r.between(1, 120);
        adc = r.between(20, 36);
        break;
      case 7:
        height = r.between(100, 270);
        weight = r.between(1, height * height / 50) / 1000.0;
        age = r.between(1, 120);
        adc = r.between(1, 1000);
        break;
      case 8:
        height = r.between(1, 90);
        weight = r.between(0, 9) == 0 ? 220.0 : r.between(100, 22000) / 100.0;
        age = r.between(1, 120);
        adc = r.between(1, 1000);
        break;
      case 9:
        height = r.between(120, 210);
        weight = bodyWeight(r, height, r.between(80, 800));
        age = r.between(5, 120);
        adc = r.between(0, 1) == 0 ? r.between(1, 120) : r.between(880, 1000);
        break;
      default:
        height = r.between(100, 210);
        weight = bodyWeight(r, height, r.between(120, 450));
        age = r.between(1, 120);
        adc = r.between(150, 900);
        break;
    }
    return new Row(weight, height, age, adc, sex);
  }

  static List<Row> allInputs() {
    final List<Row> rows = new ArrayList<>(RECORDS);
    for (int i = 0; i < RECORDS; ++i) rows.add(inputs(i));
    return rows;
  }

  /** Rows as the five columns {@link Corvane#computeMany} takes. */
  static final class Columns {
    final double[] weight;
    final int[] height;
    final int[] age;
    final int[] adc;
    final int[] sex;

    Columns(List<Row> rows) {
      final int n = rows.size();
      weight = new double[n];
      height = new int[n];
      age = new int[n];
      adc = new int[n];
      sex = new int[n];
      for (int i = 0; i < n; ++i) {
        final Row row = rows.get(i);
        weight[i] = row.weight;
        height[i] = row.height;
        age[i] = row.age;
        adc[i] = row.adc;
        sex[i] = row.sex;
      }
    }

    /** The table's first n rows. */
    static Columns first(int n) {
      final List<Row> rows = new ArrayList<>(n);
      for (int i = 0; i < n; ++i) rows.add(inputs(i));
      return new Columns(rows);
    }

    ManyResults compute() {
      return Corvane.computeMany(weight, height, age, adc, sex);
    }
  }

  private static String hex(long bits) {
    final String digits = Long.toHexString(bits);
    return "0000000000000000".substring(digits.length()) + digits;
  }

  /** The canonical line: texts, obesity level, bits of weight and height, age, adc, sex. */
  static String line(String[] texts, int obesityLevel, Row row) {
    final StringBuilder s = new StringBuilder(200);
    for (String text : texts) s.append(text).append(' ');
    return s.append(obesityLevel)
        .append(' ')
        .append(hex(Double.doubleToRawLongBits(row.weight)))
        .append(' ')
        .append(hex(Double.doubleToRawLongBits(row.height)))
        .append(' ')
        .append(row.age)
        .append(' ')
        .append(row.adc)
        .append(' ')
        .append(row.sex)
        .toString();
  }

  /** FNV-1a 64 of each block's lines, each ended by a newline. */
  static String[] blockDigests(List<String> lines) {
    final String[] digests = new String[lines.size() / BLOCK_SIZE];
    for (int b = 0; b < digests.length; ++b) {
      long hash = 0xcbf29ce484222325L;
      for (int i = b * BLOCK_SIZE; i < (b + 1) * BLOCK_SIZE; ++i) {
        for (byte c : (lines.get(i) + "\n").getBytes(StandardCharsets.US_ASCII)) {
          hash ^= c & 0xff;
          hash *= 0x100000001b3L;
        }
      }
      digests[b] = hex(hash);
    }
    return digests;
  }

  static Path folder() {
    return Paths.get(System.getProperty("corvane.frozen", "../tests/frozen"));
  }

  /** A table of tests/frozen/: number, then the rest of the line. */
  static Map<Integer, String> table(String name) throws IOException {
    final Map<Integer, String> rows = new TreeMap<>();
    for (String text : Files.readAllLines(folder().resolve(name), StandardCharsets.UTF_8)) {
      if (text.isEmpty() || text.startsWith("#")) continue;
      final int blank = text.indexOf(' ');
      rows.put(Integer.parseInt(text.substring(0, blank)), text.substring(blank + 1));
    }
    return rows;
  }
}
