// SPDX-License-Identifier: MIT
// call_bench.cpp - the cost of one getBodyfatResults call, against snprintf texts, the previous
// release's writer and the arithmetic alone, and its throughput over threads. Prints the
// comparison, measured in alternated rounds, after the table. --compare=NAME=DIR adds the two
// calls of the libraries in DIR (another build, another commit) to the comparison.
#include <benchmark/benchmark.h>
#include <corvane.h>
#include <corvane_c.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <iostream>
#include <map>
#include <memory>
#include <random>
#include <streambuf>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#if defined(__unix__) || defined(__APPLE__)
#include <dlfcn.h>
#define CORVANE_BENCH_DLOPEN 1
#endif

#if defined(CORVANE_TOOL)
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include "baseline.h"
#include "mixed_set.h"

namespace corvane::bench {
namespace {

// One typical person per age band (the fixed values under 5 and under 10, the first and second
// formula variants, the adult body age), by age.
Inputs bandInputs(std::int32_t age, std::int32_t sex) {
  struct Typical {
    std::int32_t age;
    double weight;
    std::int32_t height;
  };
  static const Typical typical[] = {
      {3, 15, 95}, {7, 25, 122}, {12, 40, 150}, {16, 60, 170}, {45, 75, 175}};
  for (const Typical& t : typical) {
    if (t.age == age) return Inputs{t.weight, t.height, age, 500, sex};
  }
  std::abort();
}

// Where std::wcout goes during the rejected-call benchmark.
class NullBuffer : public std::wstreambuf {
 protected:
  int_type overflow(int_type c) override { return traits_type::not_eof(c); }
  std::streamsize xsputn(const wchar_t*, std::streamsize n) override { return n; }
};

template <class Call>
void runOver(benchmark::State& state, const std::vector<Inputs>& set, Call call) {
  std::size_t i = static_cast<std::size_t>(state.thread_index()) * 1031 % set.size();
  for (auto _ : state) {
    const Inputs& in = set[i];
    BodyfatResults* record = call(in);
    benchmark::DoNotOptimize(record);
    delete record;
    if (++i == set.size()) i = 0;
  }
  state.SetItemsProcessed(state.iterations());
}

BodyfatResults* libraryCall(const Inputs& in) {
  return getBodyfatResults(in.weight, in.height, in.age, in.adc, in.sex);
}

BodyfatResults* printfTwiceCall(const Inputs& in) {
  return snprintfTwiceCall(in.weight, in.height, in.age, in.adc, in.sex);
}

BodyfatResults* printfOnceCall(const Inputs& in) {
  return snprintfOnceCall(in.weight, in.height, in.age, in.adc, in.sex);
}

BodyfatResults* previousCall(const Inputs& in) {
  return previousWriterCall(in.weight, in.height, in.age, in.adc, in.sex);
}

BodyfatResults* floorCall(const Inputs& in) {
  ShownValues values;
  BodyfatResults* record = modelOnlyCall(in.weight, in.height, in.age, in.adc, in.sex, values);
  benchmark::DoNotOptimize(values);
  return record;
}

// The C interface: one record per call into the caller's memory, and columns for a set.
void computeOne(const Inputs& in, corvane_record& out) {
  corvane_compute(in.weight, in.height, in.age, in.adc, in.sex, 0, &out);
}

struct Columns {
  std::vector<double> weight;
  std::vector<std::int32_t> height, age, adc, sex, values, obesityLevel;
  std::vector<unsigned> status;

  explicit Columns(const std::vector<Inputs>& set)
      : values(set.size() * CORVANE_RESULT_COUNT), obesityLevel(set.size()), status(set.size()) {
    for (const Inputs& in : set) {
      weight.push_back(in.weight);
      height.push_back(in.height);
      age.push_back(in.age);
      adc.push_back(in.adc);
      sex.push_back(in.sex);
    }
  }

  std::size_t compute() {
    return corvane_compute_many(weight.size(), weight.data(), height.data(), age.data(),
                                adc.data(), sex.data(), 0, values.data(), obesityLevel.data(),
                                status.data());
  }
};

Columns& mixedColumns() {
  static Columns columns(mixedSet());
  return columns;
}

void acceptedCall(benchmark::State& state) {
  const std::vector<Inputs> one{bandInputs(static_cast<std::int32_t>(state.range(0)),
                                           static_cast<std::int32_t>(state.range(1)))};
  runOver(state, one, libraryCall);
}
BENCHMARK(acceptedCall)
    ->ArgNames({"age", "sex"})
    ->ArgsProduct({{3, 7, 12, 16, 45}, {1, 2}})
    ->UseRealTime();

void rejectedCall(benchmark::State& state) {
  NullBuffer null;
  std::wstreambuf* saved = std::wcout.rdbuf(&null);
  runOver(state, {Inputs{0, 170, 30, 500, 1}}, libraryCall);
  std::wcout.rdbuf(saved);
}
BENCHMARK(rejectedCall)->UseRealTime();

// The single-thread comparisons run before the threaded runs: placed after them, the snprintf
// baseline and the arithmetic measured up to twice as slow, which would flatter the library.
void mixedLibrary(benchmark::State& state) { runOver(state, mixedSet(), libraryCall); }
BENCHMARK(mixedLibrary)->UseRealTime()->Threads(1);

void mixedSnprintfTwice(benchmark::State& state) { runOver(state, mixedSet(), printfTwiceCall); }
BENCHMARK(mixedSnprintfTwice)->UseRealTime();

void mixedSnprintfOnce(benchmark::State& state) { runOver(state, mixedSet(), printfOnceCall); }
BENCHMARK(mixedSnprintfOnce)->UseRealTime();

void mixedPreviousWriter(benchmark::State& state) { runOver(state, mixedSet(), previousCall); }
BENCHMARK(mixedPreviousWriter)->UseRealTime();

void mixedFloor(benchmark::State& state) { runOver(state, mixedSet(), floorCall); }
BENCHMARK(mixedFloor)->UseRealTime();

void mixedCompute(benchmark::State& state) {
  const std::vector<Inputs>& set = mixedSet();
  corvane_record record;
  std::size_t i = 0;
  for (auto _ : state) {
    computeOne(set[i], record);
    benchmark::DoNotOptimize(record);
    if (++i == set.size()) i = 0;
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(mixedCompute)->UseRealTime();

// Per row: one call computes the whole set.
void mixedComputeMany(benchmark::State& state) {
  Columns& columns = mixedColumns();
  for (auto _ : state) benchmark::DoNotOptimize(columns.compute());
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(columns.weight.size()));
}
BENCHMARK(mixedComputeMany)->UseRealTime();

// 1 thread last, so that the rate the others are held against is measured in the same state.
void threadCounts(benchmark::internal::Benchmark* b) {
  const int cores = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
  for (int n : {2, 4, 8}) b->Threads(n);
  if (cores != 1 && cores != 2 && cores != 4 && cores != 8) b->Threads(cores);
  b->Threads(1);
}
BENCHMARK(mixedLibrary)->Name("mixedLibraryThreads")->UseRealTime()->Apply(threadCounts);

// The comparisons that matter, each contender timed over the whole mixed set in turn, round
// after round, starting with a different one each round: on a shared machine a ratio of two
// separate benchmark runs moves with the load, one of alternated rounds much less.
struct Contender {
  std::string name;
  std::function<void(const std::vector<Inputs>& set)> pass;  // one pass over the set
  int copies;  // of the set that one pass computes
  // How the comparison reads: "library / X" for what the library is held against, "X /
  // library" for the others; "library" is the contender at `reference`, the first one unless
  // said otherwise.
  std::string ratio;
  bool overLibrary;
  std::size_t reference = 0;
  double nanoseconds = 0;  // per call or row, the median over the rounds
};

template <BodyfatResults* (*kCall)(const Inputs&)>
void recordsPass(const std::vector<Inputs>& set) {
  for (const Inputs& in : set) {
    BodyfatResults* record = kCall(in);
    benchmark::DoNotOptimize(record);
    delete record;
  }
}

void computePass(const std::vector<Inputs>& set) {
  corvane_record record;
  for (const Inputs& in : set) {
    computeOne(in, record);
    benchmark::DoNotOptimize(record);
  }
}

void computeManyPass(const std::vector<Inputs>&) {
  benchmark::DoNotOptimize(mixedColumns().compute());
}

#if defined(CORVANE_TOOL)
extern "C" char** environ;

// `corvane batch --jobs 1` over the mixed set written out kBatchCopies times, into /dev/null:
// one process per pass of 819,200 rows, so that each row's share of the start-up (about 4 ms
// here) is about a fiftieth of its cost.
constexpr int kBatchCopies = 200;

const std::string& batchInput() {
  static const std::string path = [] {
    const std::string file = "/tmp/corvane_bench_batch." + std::to_string(getpid()) + ".csv";
    std::FILE* out = std::fopen(file.c_str(), "w");
    if (!out) std::abort();
    std::fputs("id,weight,height,age,adc,sex\n", out);
    int id = 0;
    for (int copy = 0; copy < kBatchCopies; ++copy) {
      for (const Inputs& in : mixedSet())
        std::fprintf(out, "%d,%.1f,%d,%d,%d,%d\n", id++, in.weight, in.height, in.age, in.adc,
                     in.sex);
    }
    std::fclose(out);
    return file;
  }();
  return path;
}

void batchPass(const std::vector<Inputs>&) {
  const std::string input = batchInput();
  const char* argv[] = {CORVANE_TOOL, "batch",   input.c_str(), "--jobs", "1",
                        "--quiet",    "-o",      "/dev/null",   nullptr};
  pid_t pid;
  if (posix_spawn(&pid, CORVANE_TOOL, nullptr, nullptr, const_cast<char**>(argv), environ) != 0)
    std::abort();
  int status = 0;
  waitpid(pid, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) std::abort();
}
#endif

void timeSideBySide(std::vector<Contender>& contenders, int rounds) {
  const std::vector<Inputs>& set = mixedSet();
  std::vector<std::vector<double>> times(contenders.size());
  for (int round = 0; round < rounds; ++round) {
    for (std::size_t k = 0; k < contenders.size(); ++k) {
      const std::size_t c = (static_cast<std::size_t>(round) + k) % contenders.size();
      const auto start = std::chrono::steady_clock::now();
      contenders[c].pass(set);
      const std::chrono::duration<double, std::nano> elapsed =
          std::chrono::steady_clock::now() - start;
      times[c].push_back(elapsed.count() /
                         static_cast<double>(set.size() * static_cast<std::size_t>(contenders[c].copies)));
    }
  }
  for (std::size_t c = 0; c < contenders.size(); ++c) {
    std::vector<double>& t = times[c];
    std::nth_element(t.begin(), t.begin() + static_cast<std::ptrdiff_t>(t.size() / 2), t.end());
    contenders[c].nanoseconds = t[t.size() / 2];
  }
}

// The console table, then the comparison and the thread scaling.
class SummaryReporter : public benchmark::ConsoleReporter {
 public:
  SummaryReporter(const std::vector<Contender>& contenders, int rounds)
      : contenders_(contenders), rounds_(rounds) {}

  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      if (run.error_occurred) continue;
      const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
      if (run.run_type == Run::RT_Aggregate && !median) continue;
      const double ns =
          run.GetAdjustedRealTime() * 1e9 / benchmark::GetTimeUnitMultiplier(run.time_unit);
      nanoseconds_[{run.run_name.function_name, static_cast<int>(run.threads)}] = ns;
    }
  }

  void Finalize() override {
    ConsoleReporter::Finalize();
    std::printf("\nPer call, mixed set, one thread, medians of %d alternated rounds:\n", rounds_);
    for (const Contender& c : contenders_) {
      std::printf("  %-52s %8.1f ns", c.name.c_str(), c.nanoseconds);
      if (!c.ratio.empty()) {
        const double library = contenders_[c.reference].nanoseconds;
        const double ratio = c.overLibrary ? c.nanoseconds / library : library / c.nanoseconds;
        std::printf("   %-24s %6.2f x", c.ratio.c_str(), ratio);
      }
      std::printf("\n");
    }
    if (nanoseconds_.empty()) return;
    std::printf("Throughput of the library, mixed set (%u hardware threads):\n",
                std::thread::hardware_concurrency());
    std::printf("  threads   calls/s      vs threads x 1-thread rate\n");
    for (const auto& [key, ns] : nanoseconds_) {
      if (key.first != "mixedLibraryThreads") continue;
      const double rate = 1e9 / ns;
      const double scaling = rate / (key.second * (1e9 / find("mixedLibraryThreads", 1)));
      std::printf("  %7d   %10.3e   %5.2f\n", key.second, rate, scaling);
    }
  }

 private:
  double find(const std::string& name, int threads) const {
    const auto it = nanoseconds_.find({name, threads});
    return it == nanoseconds_.end() ? 0 : it->second;
  }
  const std::vector<Contender>& contenders_;
  int rounds_;
  std::map<std::pair<std::string, int>, double> nanoseconds_;
};

bool sameRecord(const BodyfatResults& a, const BodyfatResults& b) {
  return a.bmi == b.bmi && a.boneMass == b.boneMass && a.musclePercent == b.musclePercent &&
         a.waterPercent == b.waterPercent && a.fatPercent == b.fatPercent &&
         a.subcutaneousFatPercent == b.subcutaneousFatPercent &&
         a.proteinPercent == b.proteinPercent && a.visceralFatLevel == b.visceralFatLevel &&
         a.bmr == b.bmr && a.bodyAge == b.bodyAge && a.standardWeight == b.standardWeight &&
         a.weightDifference == b.weightDifference && a.fatMass == b.fatMass &&
         a.leanBodyMass == b.leanBodyMass && a.muscleMass == b.muscleMass &&
         a.proteinMass == b.proteinMass && a.obesityLevel == b.obesityLevel &&
         a.weight == b.weight && a.height == b.height && a.age == b.age && a.adc == b.adc &&
         a.sex == b.sex;
}

// The baseline is only a baseline if it computes what the library computes.
bool baselineAgrees() {
  std::vector<Inputs> all = mixedSet();
  for (std::int32_t age : {3, 7, 12, 16, 45})
    for (std::int32_t sex : {1, 2}) all.push_back(bandInputs(age, sex));
  for (const Inputs& in : all) {
    std::unique_ptr<BodyfatResults> library(libraryCall(in));
    for (BodyfatResults* (*baseline)(const Inputs&) :
         {printfTwiceCall, printfOnceCall, previousCall}) {
      std::unique_ptr<BodyfatResults> other(baseline(in));
      if (!sameRecord(*library, *other)) {
        std::fprintf(stderr, "a baseline differs from the library for %g %d %d %d %d\n",
                     in.weight, in.height, in.age, in.adc, in.sex);
        return false;
      }
    }
  }
  return true;
}

#if defined(CORVANE_BENCH_DLOPEN)
// The C++ call and corvane_compute of the libraries in dir, each loaded apart from every other
// copy (RTLD_LOCAL, by path), so that builds of other sources or by other means are timed in
// the same process, in the same rounds, as this one.
bool addLibraries(std::vector<Contender>& contenders, std::size_t computeIndex,
                  const std::string& name, const std::string& dir) {
  using Call = BodyfatResults* (*)(double, std::int32_t, std::int32_t, std::int32_t, std::int32_t);
  using Compute =
      unsigned (*)(double, int32_t, int32_t, int32_t, int32_t, unsigned, corvane_record*);
  void* cxx = dlopen((dir + "/libCorvane.so.1").c_str(), RTLD_NOW | RTLD_LOCAL);
  void* c = dlopen((dir + "/libcorvane_c.so.1").c_str(), RTLD_NOW | RTLD_LOCAL);
  const auto call = cxx ? reinterpret_cast<Call>(dlsym(cxx, "getBodyfatResults")) : nullptr;
  const auto compute = c ? reinterpret_cast<Compute>(dlsym(c, "corvane_compute")) : nullptr;
  if (!call || !compute) {
    std::fprintf(stderr, "--compare: no Corvane libraries in %s: %s\n", dir.c_str(), dlerror());
    return false;
  }
  // The same record as this build's, or the comparison means nothing.
  for (const Inputs& in : mixedSet()) {
    std::unique_ptr<BodyfatResults> ours(libraryCall(in));
    std::unique_ptr<BodyfatResults> theirs(call(in.weight, in.height, in.age, in.adc, in.sex));
    corvane_record a, b;
    computeOne(in, a);
    compute(in.weight, in.height, in.age, in.adc, in.sex, 0, &b);
    if (!sameRecord(*ours, *theirs) || std::memcmp(&a, &b, sizeof a) != 0) {
      std::fprintf(stderr, "--compare: %s computes other records\n", dir.c_str());
      return false;
    }
  }
  contenders.push_back({name + ": getBodyfatResults, then delete",
                        [call](const std::vector<Inputs>& set) {
                          for (const Inputs& in : set) {
                            BodyfatResults* record =
                                call(in.weight, in.height, in.age, in.adc, in.sex);
                            benchmark::DoNotOptimize(record);
                            delete record;
                          }
                        },
                        1, name + " / this build", true, 0});
  contenders.push_back({name + ": corvane_compute",
                        [compute](const std::vector<Inputs>& set) {
                          corvane_record record;
                          for (const Inputs& in : set) {
                            compute(in.weight, in.height, in.age, in.adc, in.sex, 0, &record);
                            benchmark::DoNotOptimize(record);
                          }
                        },
                        1, name + " / this build", true, computeIndex});
  return true;
}
#endif

}  // namespace
}  // namespace corvane::bench

int main(int argc, char** argv) {
  using namespace corvane::bench;
  // --rounds=N: the alternated rounds of the comparison (Google Benchmark must not see it).
  // --compare=NAME=DIR: the libraries of another build in the comparison too.
  int rounds = 41;
  std::vector<std::pair<std::string, std::string>> compared;
  int kept = 1;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg.rfind("--rounds=", 0) == 0) {
      rounds = std::max(1, std::atoi(argv[i] + 9));
    } else if (arg.rfind("--compare=", 0) == 0 && arg.find('=', 10) != arg.npos) {
      const std::size_t split = arg.find('=', 10);
      compared.emplace_back(std::string(arg.substr(10, split - 10)),
                            std::string(arg.substr(split + 1)));
    } else {
      argv[kept++] = argv[i];
    }
  }
  argc = kept;
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  if (!baselineAgrees()) return 1;
  // Before the threaded benchmarks: after them the snprintf baselines measured up to twice as
  // slow, which would flatter the library.
  std::vector<Contender> contenders{
      {"getBodyfatResults, then delete", recordsPass<libraryCall>, 1, "", false},
      {"floor: allocation and arithmetic, no texts", recordsPass<floorCall>, 1,
       "library / floor", false},
      {"previous release's text writer", recordsPass<previousCall>, 1, "library / previous",
       false},
      {"snprintf once per text, into a stack buffer", recordsPass<printfOnceCall>, 1,
       "snprintf once / library", true},
      {"snprintf twice per text, measure then print", recordsPass<printfTwiceCall>, 1,
       "snprintf twice / library", true},
      {"corvane_compute into a corvane_record", computePass, 1, "compute / library", true},
      {"corvane_compute_many, per row", computeManyPass, 1, "compute_many / library", true},
#if defined(CORVANE_TOOL)
      {"corvane batch --jobs 1 into /dev/null, per row", batchPass, kBatchCopies,
       "batch row / library", true},
#endif
  };
  std::size_t computeIndex = 0;
  while (contenders[computeIndex].name != "corvane_compute into a corvane_record") ++computeIndex;
  for (const auto& [name, dir] : compared) {
#if defined(CORVANE_BENCH_DLOPEN)
    if (!addLibraries(contenders, computeIndex, name, dir)) return 1;
#else
    std::fprintf(stderr, "--compare: no dlopen on this platform\n");
    return 1;
#endif
  }
  timeSideBySide(contenders, rounds);
#if defined(CORVANE_TOOL)
  std::remove(batchInput().c_str());
#endif
  SummaryReporter reporter(contenders, rounds);
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
