// SPDX-License-Identifier: MIT
// ComputeBench.java - the package's compute and computeMany per row, beside the C interface's.
package org.corvane.bench;

import java.util.SplittableRandom;
import java.util.concurrent.TimeUnit;
import org.corvane.Corvane;
import org.corvane.ManyResults;
import org.corvane.Record;
import org.corvane.Result;
import org.openjdk.jmh.annotations.Benchmark;
import org.openjdk.jmh.annotations.BenchmarkMode;
import org.openjdk.jmh.annotations.Fork;
import org.openjdk.jmh.annotations.Measurement;
import org.openjdk.jmh.annotations.Mode;
import org.openjdk.jmh.annotations.OperationsPerInvocation;
import org.openjdk.jmh.annotations.OutputTimeUnit;
import org.openjdk.jmh.annotations.Scope;
import org.openjdk.jmh.annotations.Setup;
import org.openjdk.jmh.annotations.State;
import org.openjdk.jmh.annotations.Warmup;
import org.openjdk.jmh.infra.Blackhole;

/**
 * Nanoseconds per row over the same 4096 everyday measurements: {@code compute} makes a Record
 * per call (its texts as Strings only when read: {@code computeTexts} reads all sixteen); {@code computeMany} fills the columns in one native call; the
 * {@code c} pair is the C interface alone, entered once per 4096 rows from Java.
 *   java -jar java/bench/target/benchmarks.jar   (from the repository's root)
 */
@State(Scope.Benchmark)
@BenchmarkMode(Mode.AverageTime)
@OutputTimeUnit(TimeUnit.NANOSECONDS)
@Warmup(iterations = 3, time = 1)
@Measurement(iterations = 5, time = 1)
@Fork(1)
public class ComputeBench {
  static final int ROWS = 4096;

  double[] weight = new double[ROWS];
  int[] height = new int[ROWS];
  int[] age = new int[ROWS];
  int[] adc = new int[ROWS];
  int[] sex = new int[ROWS];

  @Setup
  public void rows() {
    final SplittableRandom random = new SplittableRandom(42);
    for (int i = 0; i < ROWS; ++i) {
      height[i] = 150 + random.nextInt(50);
      weight[i] = (4000 + random.nextInt(8000)) / 100.0;
      age[i] = 18 + random.nextInt(70);
      adc[i] = 300 + random.nextInt(400);
      sex[i] = 1 + random.nextInt(2);
    }
  }

  @Benchmark
  @OperationsPerInvocation(ROWS)
  public void javaCompute(Blackhole blackhole) {
    for (int i = 0; i < ROWS; ++i) {
      final Record r = Corvane.compute(weight[i], height[i], age[i], adc[i], sex[i]);
      blackhole.consume(r);
    }
  }

  /** compute with every text read, as a host that shows or stores the whole record. */
  @Benchmark
  @OperationsPerInvocation(ROWS)
  public void javaComputeTexts(Blackhole blackhole) {
    final Result[] results = Result.values();
    for (int i = 0; i < ROWS; ++i) {
      final Record r = Corvane.compute(weight[i], height[i], age[i], adc[i], sex[i]);
      for (Result result : results) blackhole.consume(r.text(result));
    }
  }

  @Benchmark
  @OperationsPerInvocation(ROWS)
  public ManyResults javaComputeMany() {
    return Corvane.computeMany(weight, height, age, adc, sex);
  }

  @Benchmark
  @OperationsPerInvocation(ROWS)
  public long cCompute() {
    return CBaseline.computeEach(weight, height, age, adc, sex);
  }

  @Benchmark
  @OperationsPerInvocation(ROWS)
  public long cComputeMany() {
    return CBaseline.computeMany(weight, height, age, adc, sex);
  }
}
