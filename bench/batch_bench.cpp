// SPDX-License-Identifier: MIT
// batch_bench.cpp - corvane_compute_many and corvane_compute_columns per row on each batch path
// this processor runs, beside the divider's floor: the same number of divisions per row in
// vectors of the path's width and nothing else. Printed from alternated rounds over the mixed
// set, after Google Benchmark's table of the same passes. Timings are printed, never checked.
//
// Cross builds have no Google Benchmark: there CORVANE_BENCH_ROUNDS_ONLY builds the rounds
// alone, for a run under the emulator (whose timings are only indicative).
#if !defined(CORVANE_BENCH_ROUNDS_ONLY)
#include <benchmark/benchmark.h>
#endif
#include <corvane_c.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "batch/paths.h"
#include "mixed_set.h"

namespace corvane::bench {
namespace {

// The divisions per row: every lane of a vector path makes all eighteen of the model's
// (src/batch/model_lanes.h); the scalar path makes ten for an adult and reads the others
// (height / 100, count / 10, 3088 / age) from tables.
constexpr int kVectorDivisions = 18;
constexpr int kScalarDivisions = 10;

struct Batch {
  std::vector<double> weight;
  std::vector<std::int32_t> height, age, adc, sex;
  std::vector<std::int32_t> values, obesity;
  std::vector<unsigned> status;
  std::vector<std::vector<double>> results;
  std::vector<double*> resultPointers;
  std::vector<std::int8_t> narrowObesity;
  std::vector<std::uint8_t> narrowStatus;

  explicit Batch(const std::vector<Inputs>& set)
      : values(set.size() * CORVANE_RESULT_COUNT),
        obesity(set.size()),
        status(set.size()),
        results(CORVANE_RESULT_COUNT, std::vector<double>(set.size())),
        narrowObesity(set.size()),
        narrowStatus(set.size()) {
    for (const Inputs& in : set) {
      weight.push_back(in.weight);
      height.push_back(in.height);
      age.push_back(in.age);
      adc.push_back(in.adc);
      sex.push_back(in.sex);
    }
    for (std::vector<double>& r : results) resultPointers.push_back(r.data());
  }

  std::size_t size() const { return weight.size(); }
  batch::Inputs inputs() const {
    return {weight.data(), height.data(), age.data(), adc.data(), sex.data()};
  }
};

Batch& mixedBatch() {
  static Batch batch(mixedSet());
  return batch;
}

// The floors: each row's divisions on its weight by distinct constants, their bits folded so
// that none is dropped; independent of each other, so the divider's throughput bounds them.
#if defined(__GNUC__)
#define CORVANE_NO_AUTOVECTORIZE __attribute__((optimize("no-tree-vectorize")))
#else
#define CORVANE_NO_AUTOVECTORIZE
#endif

CORVANE_NO_AUTOVECTORIZE std::uint64_t scalarFloor(const double* x, std::size_t n) {
  std::uint64_t folded = 0;
  for (std::size_t i = 0; i < n; ++i) {
    for (int d = 0; d < kScalarDivisions; ++d) {
      const double q = x[i] / (3.0 + 0.37 * d);
      std::uint64_t bits;
      std::memcpy(&bits, &q, sizeof bits);
      folded ^= bits;
    }
  }
  return folded;
}

#define CORVANE_VECTOR_FLOOR(NAME, TARGET, LANES)                                        \
  TARGET std::uint64_t NAME(const double* x, std::size_t n) {                            \
    typedef double Real __attribute__((vector_size(8 * LANES)));                         \
    typedef std::uint64_t Bits __attribute__((vector_size(8 * LANES)));                  \
    Bits folded = {};                                                                    \
    for (std::size_t i = 0; i + LANES <= n; i += LANES) {                                \
      Real v;                                                                            \
      std::memcpy(&v, x + i, sizeof v);                                                  \
      for (int d = 0; d < kVectorDivisions; ++d) folded ^= (Bits)(v / (3.0 + 0.37 * d)); \
    }                                                                                    \
    std::uint64_t all = 0;                                                               \
    for (int k = 0; k < LANES; ++k) all ^= folded[k];                                    \
    return all;                                                                          \
  }

#if defined(__x86_64__) && defined(__GNUC__)
CORVANE_VECTOR_FLOOR(avx2Floor, __attribute__((target("avx2"))), 4)
CORVANE_VECTOR_FLOOR(avx512Floor, __attribute__((target("avx512f"))), 8)
#endif
#if defined(__aarch64__) && defined(__GNUC__)
CORVANE_VECTOR_FLOOR(neonFloor, , 2)
#endif

struct PathPasses {
  std::string name;
  const batch::Path* path;
  std::uint64_t (*floor)(const double*, std::size_t);
  int divisions;
};

std::vector<PathPasses> runnablePaths() {
  std::vector<PathPasses> paths;
  for (std::size_t k = 0; batch::builtPathName(k); ++k) {
    const char* name = batch::builtPathName(k);
    const batch::Path* path = batch::pathNamed(name);
    if (!path) {
      std::printf("path %s: not run, this processor lacks its instructions\n", name);
      continue;
    }
    PathPasses p{name, path, nullptr, kVectorDivisions};
    const std::string_view n = name;
    if (n == "scalar") {
      p.floor = scalarFloor;
      p.divisions = kScalarDivisions;
    }
#if defined(__x86_64__) && defined(__GNUC__)
    if (n == "avx2") p.floor = avx2Floor;
    if (n == "avx512") p.floor = avx512Floor;
#endif
#if defined(__aarch64__) && defined(__GNUC__)
    if (n == "neon") p.floor = neonFloor;
#endif
    paths.push_back(p);
  }
  // The scalar path first: every ratio refers to it.
  std::stable_partition(paths.begin(), paths.end(),
                        [](const PathPasses& p) { return p.name == "scalar"; });
  return paths;
}

std::uint64_t sink = 0;

void rowsPass(const batch::Path& path) {
  Batch& b = mixedBatch();
  sink += path.rows(b.inputs(), {b.values.data(), b.obesity.data(), b.status.data()}, 0, b.size());
}

void columnsPass(const batch::Path& path) {
  Batch& b = mixedBatch();
  sink += path.columns(b.inputs(),
                       {b.resultPointers.data(), b.narrowObesity.data(), b.narrowStatus.data()}, 0,
                       b.size());
}

void libraryRowsPass() {
  Batch& b = mixedBatch();
  sink +=
      corvane_compute_many(b.size(), b.weight.data(), b.height.data(), b.age.data(), b.adc.data(),
                           b.sex.data(), 0, b.values.data(), b.obesity.data(), b.status.data());
}

void libraryColumnsPass() {
  Batch& b = mixedBatch();
  sink += corvane_compute_columns(b.size(), b.weight.data(), b.height.data(), b.age.data(),
                                  b.adc.data(), b.sex.data(), 0, b.resultPointers.data(),
                                  b.narrowObesity.data(), b.narrowStatus.data());
}

struct Contender {
  std::string name;
  const batch::Path* path;  // null for the library's entries and the floors
  int kind;                 // 0 rows, 1 columns, 2 floor, 3 library rows, 4 library columns
  std::uint64_t (*floor)(const double*, std::size_t);
  double nanoseconds = 0;  // per row, the median over the rounds
};

void pass(const Contender& c) {
  switch (c.kind) {
    case 0:
      rowsPass(*c.path);
      break;
    case 1:
      columnsPass(*c.path);
      break;
    case 2:
      sink += c.floor(mixedBatch().weight.data(), mixedBatch().size());
      break;
    case 3:
      libraryRowsPass();
      break;
    default:
      libraryColumnsPass();
      break;
  }
}

std::vector<Contender> contenders(const std::vector<PathPasses>& paths) {
  std::vector<Contender> list;
  for (const PathPasses& p : paths) {
    list.push_back({p.name + " rows", p.path, 0, nullptr});
    list.push_back({p.name + " columns", p.path, 1, nullptr});
    list.push_back({p.name + " floor", nullptr, 2, p.floor});
  }
  list.push_back({std::string("library corvane_compute_many (") + corvane_internal_kernel() + ")",
                  nullptr, 3, nullptr});
  list.push_back(
      {std::string("library corvane_compute_columns (") + corvane_internal_kernel() + ")", nullptr,
       4, nullptr});
  return list;
}

// Each round times every contender once over the mixed set, starting with a different one.
void timeSideBySide(std::vector<Contender>& list, int rounds) {
  std::vector<std::vector<double>> times(list.size());
  const double rows = static_cast<double>(mixedBatch().size());
  for (int round = 0; round < rounds; ++round) {
    for (std::size_t k = 0; k < list.size(); ++k) {
      const std::size_t c = (static_cast<std::size_t>(round) + k) % list.size();
      const auto start = std::chrono::steady_clock::now();
      pass(list[c]);
      const std::chrono::duration<double, std::nano> elapsed =
          std::chrono::steady_clock::now() - start;
      times[c].push_back(elapsed.count() / rows);
    }
  }
  for (std::size_t c = 0; c < list.size(); ++c) {
    std::vector<double>& t = times[c];
    std::nth_element(t.begin(), t.begin() + static_cast<std::ptrdiff_t>(t.size() / 2), t.end());
    list[c].nanoseconds = t[t.size() / 2];
  }
}

void printSummary(const std::vector<PathPasses>& paths, const std::vector<Contender>& list,
                  int rounds) {
  std::printf("\nPer row, mixed set of %zu, one thread, medians of %d alternated rounds:\n",
              mixedBatch().size(), rounds);
  std::printf("  %-8s %10s %10s %10s %18s %18s\n", "path", "rows", "columns", "floor",
              "rows / scalar rows", "columns / scalar");
  const double scalarRows = list[0].nanoseconds, scalarColumns = list[1].nanoseconds;
  for (std::size_t p = 0; p < paths.size(); ++p) {
    const Contender* c = &list[3 * p];
    char floor[40];
    std::snprintf(floor, sizeof floor, "%.2f ns (%d div)", c[2].nanoseconds, paths[p].divisions);
    std::printf("  %-8s %7.2f ns %7.2f ns %17s %15.2f x %15.2f x\n", paths[p].name.c_str(),
                c[0].nanoseconds, c[1].nanoseconds, floor, c[0].nanoseconds / scalarRows,
                c[1].nanoseconds / scalarColumns);
  }
  for (std::size_t k = 3 * paths.size(); k < list.size(); ++k) {
    std::printf("  %-52s %7.2f ns\n", list[k].name.c_str(), list[k].nanoseconds);
  }
}

int roundsFrom(int& argc, char** argv, int fallback) {
  int rounds = fallback;
  int kept = 1;
  for (int i = 1; i < argc; ++i) {
    if (std::strncmp(argv[i], "--rounds=", 9) == 0) {
      rounds = std::max(1, std::atoi(argv[i] + 9));
    } else {
      argv[kept++] = argv[i];
    }
  }
  argc = kept;
  return rounds;
}

}  // namespace
}  // namespace corvane::bench

int main(int argc, char** argv) {
  using namespace corvane::bench;
  // --rounds=N: the alternated rounds of the summary (Google Benchmark must not see it).
  const int rounds = roundsFrom(argc, argv, 201);
  const std::vector<PathPasses> paths = runnablePaths();
  std::vector<Contender> list = contenders(paths);
#if !defined(CORVANE_BENCH_ROUNDS_ONLY)
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  for (const Contender& c : list) {
    benchmark::RegisterBenchmark(c.name.c_str(), [c](benchmark::State& state) {
      for (auto _ : state) pass(c);
      state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(mixedBatch().size()));
    })->UseRealTime();
  }
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
#endif
  timeSideBySide(list, rounds);
  printSummary(paths, list, rounds);
  return sink == 42 ? 1 : 0;
}
