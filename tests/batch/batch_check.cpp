// SPDX-License-Identifier: MIT
// batch_check.cpp - every batch path against the scalar model, row by row and bit by bit: the
// frozen table and a generated hard set, through corvane_compute_many's rows and
// corvane_compute_columns's columns. A plain program (no test framework), so that it also
// runs under qemu and, built by emscripten, under Node.
//
//   batch_check --path NAME [--frozen DIR]     the path's functions, called directly
//   batch_check --library NAME [--frozen DIR]  the public entries of the C library, which must
//                                              be using NAME (CORVANE_KERNEL; "default": the
//                                              widest path this processor runs)
//   batch_check --mutant                       the hard set must catch a one-ulp change
//   --quick                                    a quarter of the hard set (under emulation)
//
// Exit status 0 when every row agrees, 1 when one does not, 77 when the path cannot run here
// (this processor or build lacks it); under CI=true that is a failure too.
#include <corvane_c.h>

#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <limits>
#include <map>
#include <string>
#include <vector>

#include "batch/paths.h"
#include "frozen/frozen_spread.h"
#include "model/body_composition.h"
#include "model/fields.h"

namespace corvane::batch {
#if defined(CORVANE_BATCH_MUTANT)
extern const Path kMutantPath;
#endif
}  // namespace corvane::batch

namespace {

using corvane::batch::Path;
using corvane::test::Inputs;

constexpr int kResults = CORVANE_RESULT_COUNT;

struct Expected {
  unsigned status;
  std::int32_t values[kResults];
  std::int32_t obesity;
};

// The scalar model, one row at a time, as corvane_compute computes it (without its texts).
Expected single(const Inputs& in) {
  Expected e{};
  e.status = corvane::rejectedInputs(in.weight, in.height, in.age, in.adc, in.sex);
  if (e.status == 0) {
    const corvane::ShownValues shown =
        corvane::evaluateShownValues(in.weight, in.height, in.age, in.adc, in.sex);
    corvane::shownCounts(shown, e.values);
    e.obesity = shown.obesityLevel;
  }
  return e;
}

// --quick: a quarter of the hard set's rows in each part, every kind of row still there, for
// builds whose every instruction is emulated (valgrind).
int thin = 1;

std::string inputsText(const Inputs& in) {
  char text[160];
  std::snprintf(text, sizeof text,
                "weight %.17g (%a), height %" PRId32 ", age %" PRId32 ", adc %" PRId32
                ", sex %" PRId32,
                in.weight, in.weight, in.height, in.age, in.adc, in.sex);
  return text;
}

// ---------------------------------------------------------------------------------------
// The hard set.

double nextUp(double x, int steps) {
  for (; steps > 0; --steps) x = std::nextafter(x, std::numeric_limits<double>::infinity());
  for (; steps < 0; ++steps) x = std::nextafter(x, -std::numeric_limits<double>::infinity());
  return x;
}

// A result's count, or the obesity level as number kResults.
std::int32_t output(const Expected& e, int k) { return k < kResults ? e.values[k] : e.obesity; }

struct HardSet {
  std::vector<Inputs> rows;
  std::vector<const char*> partOf;           // each row's kind
  std::map<std::string, std::size_t> parts;  // rows of each kind, for the report

  void add(const char* part, const Inputs& in) {
    rows.push_back(in);
    partOf.push_back(part);
    ++parts[part];
  }
};

// The weight of a bmi at a height, capped to the accepted range.
double weightOfBmi(double bmi, int height) {
  const double metres = height / 100.0;
  const double w = bmi * metres * metres;
  return w > 220 ? 220 : w < 0.01 ? 0.01 : w;
}

// Every height, age and sex, with a few adc values and weights each: light, ordinary and
// heavy bodies, bmi 0 and the largest weight.
void addGrid(HardSet& set) {
  static const int kAdc[] = {1, 29, 30, 31, 250, 480, 777, 1000};
  static const double kBmi[] = {0.05, 9.5, 17.3, 22.9, 31.7, 58.1};
  int k = 0;
  for (int height = 1; height <= 270; ++height) {
    for (int age = 1; age <= 120; ++age) {
      for (int sex = 1; sex <= 2; ++sex, ++k) {
        for (int j = 0; j < 3; j += thin) {
          const int adc = kAdc[(k + 3 * j) % 8];
          const double bmi = kBmi[(k * 5 + j) % 6];
          set.add("grid", Inputs{weightOfBmi(bmi, height), height, age, adc, sex});
        }
        if (k % 7 == 0) set.add("grid", Inputs{220, height, age, kAdc[k % 8], sex});
      }
    }
  }
}

// Every adc for bodies of each band and sex: each divisor of the model changes sign at some
// adc (those of water and fat between 25 and 31), wherever that is; and bmi 0, where they are
// multiplied by zero.
void addAdcSweep(HardSet& set) {
  static const int kAges[] = {3, 7, 12, 15, 16, 30, 90};
  for (int adc = 1; adc <= 1000; ++adc) {
    for (int sex = 1; sex <= 2; ++sex) {
      for (std::size_t a = static_cast<std::size_t>(adc) % static_cast<std::size_t>(thin);
           a < sizeof kAges / sizeof kAges[0]; a += static_cast<std::size_t>(thin)) {
        const int age = kAges[a];
        set.add("adc sweep", Inputs{weightOfBmi(21.3, 172), 172, age, adc, sex});
        set.add("adc sweep", Inputs{0.25, 230, age, adc, sex});  // bmi 0
        if (adc % 3 == 0) set.add("adc sweep", Inputs{weightOfBmi(44.0, 151), 151, age, adc, sex});
      }
    }
  }
}

// Where one output changes between two weights: the last weight with its value at lo and the
// first without, found by bisection over the doubles between them (positive doubles order as
// their bit patterns).
double firstChange(Inputs in, int k, double lo, double hi) {
  in.weight = lo;
  const std::int32_t at = output(single(in), k);
  std::uint64_t a, b;
  std::memcpy(&a, &lo, sizeof a);
  std::memcpy(&b, &hi, sizeof b);
  while (b - a > 1) {
    const std::uint64_t m = a + (b - a) / 2;
    std::memcpy(&in.weight, &m, sizeof m);
    if (output(single(in), k) == at) {
      a = m;
    } else {
      b = m;
    }
  }
  double w;
  std::memcpy(&w, &b, sizeof w);
  return w;
}

// Weights within two ulps of every place where a shown value changes: each result's count
// passes a tenth (or a whole number), the obesity level passes a class boundary. One ulp off
// here moves a result by a tenth, where ordinary data almost never notices.
void addBoundaries(HardSet& set) {
  static const int kAges[] = {4, 7, 12, 14, 15, 16, 18, 45, 120};
  static const int kHeights[] = {40, 70, 80, 121, 165, 190, 270};
  static const int kAdc[] = {1, 30, 500, 1000};
  // "BOUNDARY", through the frozen table's sequence
  corvane::test::SplitMix64 random{0x424f554e44415259};
  int base = 0;
  for (int sex = 1; sex <= 2; ++sex) {
    for (int age : kAges) {
      for (int height : kHeights) {
        for (int adc : kAdc) {
          if (base++ % thin != 0) continue;
          Inputs in{0, height, age, adc, sex};
          std::vector<std::pair<double, double>> spans;
          // Eight spans of 0.3 kg at weights from bmi 8 to bmi 60, capped to (0, 220].
          for (int s = 0; s < 8; ++s) {
            const double lo = weightOfBmi(8 + 52 * random.unit(), height);
            spans.emplace_back(lo, lo + 0.3 > 220 ? 220 : lo + 0.3);
          }
          // Around the obesity classes: 80 %, 90 %, 110 % and 120 % of the standard weight.
          in.weight = 50;
          const double standard = single(in).values[CORVANE_STANDARD_WEIGHT] / 10.0;
          for (double f : {0.8, 0.9, 1.1, 1.2}) {
            const double centre = standard * f;
            if (centre > 0.02 && centre < 219) spans.emplace_back(centre * 0.99, centre * 1.01);
          }
          for (const auto& [lo, hi] : spans) {
            if (!(lo < hi)) continue;
            in.weight = lo;
            const Expected a = single(in);
            in.weight = hi;
            const Expected b = single(in);
            for (int k = 0; k <= kResults; ++k) {
              if (output(a, k) == output(b, k)) continue;
              const double w = firstChange(in, k, lo, hi);
              for (int step = -2; step <= 2; ++step) {
                in.weight = nextUp(w, step);
                set.add(k == kResults ? "obesity boundaries" : "tenths boundaries", in);
              }
            }
          }
        }
      }
    }
  }
}

// Rejected inputs of every kind, each in every lane position of a group of up to sixteen
// rows, the other rows accepted; then whole groups of them.
std::vector<Inputs> rejectedKinds() {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  const std::int32_t lowest = std::numeric_limits<std::int32_t>::min();
  const std::int32_t highest = std::numeric_limits<std::int32_t>::max();
  return {
      {0, 170, 30, 500, 1},      {-0.0, 170, 30, 500, 1},
      {-1, 170, 30, 500, 2},     {nan, 170, 30, 500, 1},
      {-nan, 170, 30, 500, 1},   {inf, 170, 30, 500, 2},
      {-inf, 170, 30, 500, 1},   {nextUp(220, 1), 170, 30, 500, 1},
      {1e300, 170, 30, 500, 2},  {70, 0, 30, 500, 1},
      {70, 271, 30, 500, 2},     {70, lowest, 30, 500, 1},
      {70, highest, 30, 500, 1}, {70, 170, 0, 500, 1},
      {70, 170, 121, 500, 2},    {70, 170, lowest, 500, 1},
      {70, 170, 30, 0, 1},       {70, 170, 30, 1001, 2},
      {70, 170, 30, highest, 1}, {70, 170, 30, 500, 0},
      {70, 170, 30, 500, 3},     {70, 170, 30, 500, -1},
      {nan, 0, 0, 0, 0},         {-inf, lowest, highest, lowest, highest},
  };
}

void addRejected(HardSet& set) {
  const std::vector<Inputs> kinds = rejectedKinds();
  const Inputs accepted[] = {{70, 175, 30, 500, 1},
                             {4.9e-324, 60, 3, 1000, 2},
                             {220, 1, 120, 1, 1},
                             {48, 170, 30, 500, 2}};
  std::size_t k = 0;
  for (int lane = 0; lane < 16; ++lane) {
    for (const Inputs& bad : kinds) {
      for (int i = 0; i < 16; ++i) {
        set.add("rejected", i == lane ? bad : accepted[(k + static_cast<std::size_t>(i)) % 4]);
      }
      ++k;
    }
  }
  for (int i = 0; i < 16 * 3; ++i)
    set.add("rejected", kinds[static_cast<std::size_t>(i) % kinds.size()]);
}

HardSet makeHardSet() {
  HardSet set;
  addGrid(set);
  addAdcSweep(set);
  addBoundaries(set);
  addRejected(set);
  return set;
}

// ---------------------------------------------------------------------------------------
// Running a path over columns.

struct Columns {
  std::vector<double> weight;
  std::vector<std::int32_t> height, age, adc, sex;

  explicit Columns(const std::vector<Inputs>& rows) {
    for (const Inputs& in : rows) {
      weight.push_back(in.weight);
      height.push_back(in.height);
      age.push_back(in.age);
      adc.push_back(in.adc);
      sex.push_back(in.sex);
    }
  }
};

// The two entries of one path: a batch path's functions, or the C library's public ones.
struct Entries {
  const Path* path;  // null: the library

  std::size_t rows(std::size_t n, const double* w, const std::int32_t* h, const std::int32_t* a,
                   const std::int32_t* i, const std::int32_t* s, std::int32_t* values,
                   std::int32_t* obesity, unsigned* status) const {
    if (!path) return corvane_compute_many(n, w, h, a, i, s, 0, values, obesity, status);
    return path->rows({w, h, a, i, s}, {values, obesity, status}, 0, n);
  }

  std::size_t columns(std::size_t n, const double* w, const std::int32_t* h, const std::int32_t* a,
                      const std::int32_t* i, const std::int32_t* s, double* const* results,
                      std::int8_t* obesity, std::uint8_t* status) const {
    if (!path) return corvane_compute_columns(n, w, h, a, i, s, 0, results, obesity, status);
    return path->columns({w, h, a, i, s}, {results, obesity, status}, 0, n);
  }
};

struct Report {
  std::size_t checked = 0;
  std::size_t failed = 0;
  std::map<std::string, std::size_t> failedBy;  // by kind of row

  // Counts a check, and prints the first few that fail.
  void row(bool same, const char* what, const Inputs& in, const std::string& detail) {
    ++checked;
    if (same) return;
    ++failedBy[what];
    if (++failed <= 10) {
      std::printf("MISMATCH %s: %s: %s\n", what, inputsText(in).c_str(), detail.c_str());
    }
  }
};

std::string valuesText(const std::int32_t* v, std::int32_t obesity, unsigned status) {
  std::string text;
  for (int r = 0; r < kResults; ++r) text += std::to_string(v[r]) + " ";
  return text + "obesity " + std::to_string(obesity) + " status " + std::to_string(status);
}

// The number a column shows for a result's count: the count divided by 10 for tenths.
double shown(int r, std::int32_t count) {
  const int scale = corvane_result_scale(static_cast<corvane_result>(r));
  return scale == 1 ? static_cast<double>(count) : static_cast<double>(count) / scale;
}

bool sameBits(double a, double b) {
  if (std::isnan(a) || std::isnan(b)) return std::isnan(a) && std::isnan(b);
  return std::memcmp(&a, &b, sizeof a) == 0;
}

// Every row through both entries at once, against the single call.
void checkRows(const Entries& entries, const HardSet& set, Report& report) {
  const std::vector<Inputs>& rows = set.rows;
  const Columns c(rows);
  const std::size_t n = rows.size();
  std::vector<std::int32_t> values(n * kResults), obesity(n);
  std::vector<unsigned> status(n);
  const std::size_t computed =
      entries.rows(n, c.weight.data(), c.height.data(), c.age.data(), c.adc.data(), c.sex.data(),
                   values.data(), obesity.data(), status.data());
  std::vector<std::vector<double>> results(kResults, std::vector<double>(n));
  std::vector<double*> resultPointers;
  for (std::vector<double>& r : results) resultPointers.push_back(r.data());
  std::vector<std::int8_t> narrowObesity(n);
  std::vector<std::uint8_t> narrowStatus(n);
  const std::size_t computedColumns =
      entries.columns(n, c.weight.data(), c.height.data(), c.age.data(), c.adc.data(), c.sex.data(),
                      resultPointers.data(), narrowObesity.data(), narrowStatus.data());
  std::size_t accepted = 0;
  for (std::size_t i = 0; i < n; ++i) {
    const Expected e = single(rows[i]);
    accepted += e.status == 0;
    const std::int32_t* got = &values[i * kResults];
    const bool sameRow = std::memcmp(got, e.values, sizeof e.values) == 0 &&
                         obesity[i] == e.obesity && status[i] == e.status;
    const char* what = set.partOf[i];
    report.row(sameRow, what, rows[i],
               "rows " + valuesText(got, obesity[i], status[i]) + ", single call " +
                   valuesText(e.values, e.obesity, e.status));
    bool sameColumns =
        narrowStatus[i] == e.status && narrowObesity[i] == (e.status == 0 ? e.obesity : -1);
    std::string detail;
    for (int r = 0; r < kResults; ++r) {
      const double want =
          e.status == 0 ? shown(r, e.values[r]) : std::numeric_limits<double>::quiet_NaN();
      if (!sameBits(results[static_cast<std::size_t>(r)][i], want)) {
        sameColumns = false;
        char text[96];
        std::snprintf(text, sizeof text, "%s %.17g, expected %.17g; ",
                      corvane_result_name(static_cast<corvane_result>(r)),
                      results[static_cast<std::size_t>(r)][i], want);
        detail += text;
      }
    }
    report.row(sameColumns, what, rows[i],
               "columns: " + detail + "obesity " + std::to_string(narrowObesity[i]) + " status " +
                   std::to_string(narrowStatus[i]));
  }
  report.row(computed == accepted && computedColumns == accepted, "computed rows",
             Inputs{0, 0, 0, 0, 0},
             "rows computed " + std::to_string(computed) + " and " +
                 std::to_string(computedColumns) + ", accepted " + std::to_string(accepted));
}

// Every length from 0 to 17 at every offset from aligned storage, each column at its own
// offset, and no element written outside the n rows; then the null outputs.
void checkShapes(const Entries& entries, const std::vector<Inputs>& rows, Report& report) {
  constexpr std::size_t kGuard = 9;  // elements before and after
  constexpr std::int32_t kUntouched = 0x5a5a5a5a;
  for (std::size_t n = 0; n <= 17; ++n) {
    for (std::size_t offset = 0; offset < 8; ++offset) {
      const std::size_t first = (n * 8 + offset) * 13 % (rows.size() - 17);
      const std::vector<Inputs> window(rows.begin() + static_cast<std::ptrdiff_t>(first),
                                       rows.begin() + static_cast<std::ptrdiff_t>(first + n));
      // Each column shifted by its own number of elements from 64-byte-aligned storage.
      alignas(64) double weight[17 + 16];
      alignas(64) std::int32_t ints[4][17 + 16];
      const std::size_t shift[5] = {offset, (offset + 1) % 8, (offset + 3) % 8, (offset + 5) % 8,
                                    (offset + 7) % 8};
      for (std::size_t i = 0; i < n; ++i) {
        weight[shift[0] + i] = window[i].weight;
        ints[0][shift[1] + i] = window[i].height;
        ints[1][shift[2] + i] = window[i].age;
        ints[2][shift[3] + i] = window[i].adc;
        ints[3][shift[4] + i] = window[i].sex;
      }
      const double* w = weight + shift[0];
      const std::int32_t* h = ints[0] + shift[1];
      const std::int32_t* a = ints[1] + shift[2];
      const std::int32_t* i32 = ints[2] + shift[3];
      const std::int32_t* s = ints[3] + shift[4];

      std::vector<std::int32_t> values((17 + 2 * kGuard) * kResults, kUntouched);
      std::vector<std::int32_t> obesity(17 + 2 * kGuard + 8, kUntouched);
      std::vector<unsigned> status(17 + 2 * kGuard + 8, 0xa5a5a5a5u);
      std::int32_t* valuesAt = values.data() + kGuard * kResults + offset;
      std::int32_t* obesityAt = obesity.data() + kGuard + offset;
      unsigned* statusAt = status.data() + kGuard + offset;
      const std::size_t computed = entries.rows(n, w, h, a, i32, s, valuesAt, obesityAt, statusAt);

      std::vector<std::vector<double>> results(kResults,
                                               std::vector<double>(17 + 2 * kGuard + 8, -7.5));
      double* resultAt[kResults];
      for (int r = 0; r < kResults; ++r)
        resultAt[r] = results[static_cast<std::size_t>(r)].data() + kGuard + offset;
      resultAt[CORVANE_BMR] = nullptr;  // a result left out
      std::vector<std::int8_t> narrowObesity(17 + 2 * kGuard + 8, 99);
      std::vector<std::uint8_t> narrowStatus(17 + 2 * kGuard + 8, 99);
      const std::size_t computedColumns =
          entries.columns(n, w, h, a, i32, s, resultAt, narrowObesity.data() + kGuard + offset,
                          narrowStatus.data() + kGuard + offset);

      std::size_t accepted = 0;
      bool same = true;
      for (std::size_t i = 0; i < n; ++i) {
        const Expected e = single(window[i]);
        accepted += e.status == 0;
        same = same && std::memcmp(valuesAt + i * kResults, e.values, sizeof e.values) == 0 &&
               obesityAt[i] == e.obesity && statusAt[i] == e.status &&
               narrowObesity[kGuard + offset + i] == (e.status == 0 ? e.obesity : -1) &&
               narrowStatus[kGuard + offset + i] == e.status;
        for (int r = 0; r < kResults; ++r) {
          if (r == CORVANE_BMR) continue;
          const double want =
              e.status == 0 ? shown(r, e.values[r]) : std::numeric_limits<double>::quiet_NaN();
          same = same && sameBits(resultAt[r][i], want);
        }
      }
      // Nothing written around the rows.
      const std::size_t start = kGuard + offset, stop = start + n;
      for (std::size_t k = 0; k < obesity.size(); ++k) {
        if (k >= start && k < stop) continue;
        same = same && obesity[k] == kUntouched && status[k] == 0xa5a5a5a5u &&
               narrowObesity[k] == 99 && narrowStatus[k] == 99;
        for (int r = 0; r < kResults; ++r)
          same = same && results[static_cast<std::size_t>(r)][k] == -7.5;
      }
      for (std::size_t k = 0; k < values.size(); ++k) {
        const std::size_t at = k - kGuard * kResults - offset;
        if (k >= kGuard * kResults + offset && at < n * kResults) continue;
        same = same && values[k] == kUntouched;
      }
      for (double x : results[CORVANE_BMR]) same = same && x == -7.5;
      same = same && computed == accepted && computedColumns == accepted;
      report.row(same, "length and alignment", n ? window[0] : Inputs{0, 0, 0, 0, 0},
                 "n " + std::to_string(n) + " offset " + std::to_string(offset));
    }
  }

  // Any output may be null: the others are still written.
  const std::size_t n = 40;
  const Columns c(std::vector<Inputs>(rows.begin(), rows.begin() + n));
  for (int mask = 0; mask < 8; ++mask) {
    std::vector<std::int32_t> values(n * kResults), obesity(n);
    std::vector<unsigned> status(n);
    const std::size_t computed =
        entries.rows(n, c.weight.data(), c.height.data(), c.age.data(), c.adc.data(), c.sex.data(),
                     mask & 1 ? values.data() : nullptr, mask & 2 ? obesity.data() : nullptr,
                     mask & 4 ? status.data() : nullptr);
    std::vector<std::int8_t> narrowObesity(n);
    std::vector<std::uint8_t> narrowStatus(n);
    std::vector<double> bmi(n);
    double* resultAt[kResults] = {bmi.data()};
    const std::size_t computedColumns = entries.columns(
        n, c.weight.data(), c.height.data(), c.age.data(), c.adc.data(), c.sex.data(),
        mask & 1 ? resultAt : nullptr, mask & 2 ? narrowObesity.data() : nullptr,
        mask & 4 ? narrowStatus.data() : nullptr);
    std::size_t accepted = 0;
    bool same = true;
    for (std::size_t i = 0; i < n; ++i) {
      const Inputs in{c.weight[i], c.height[i], c.age[i], c.adc[i], c.sex[i]};
      const Expected e = single(in);
      accepted += e.status == 0;
      if (mask & 1) {
        same = same && std::memcmp(&values[i * kResults], e.values, sizeof e.values) == 0 &&
               sameBits(bmi[i], e.status == 0 ? shown(CORVANE_BMI, e.values[CORVANE_BMI])
                                              : std::numeric_limits<double>::quiet_NaN());
      }
      if (mask & 2)
        same =
            same && obesity[i] == e.obesity && narrowObesity[i] == (e.status == 0 ? e.obesity : -1);
      if (mask & 4) same = same && status[i] == e.status && narrowStatus[i] == e.status;
    }
    report.row(same && computed == accepted && computedColumns == accepted, "null outputs",
               Inputs{0, 0, 0, 0, 0}, "outputs " + std::to_string(mask));
  }
}

// ---------------------------------------------------------------------------------------
// The frozen table: each row's canonical line from the values, its texts from corvane_format,
// block digests against tests/frozen/frozen_digests.txt.

std::string hexBits(double d) {
  std::uint64_t u;
  std::memcpy(&u, &d, sizeof u);
  return corvane::test::hex64(u);
}

std::string canonicalLine(const Inputs& in, const std::int32_t* values, std::int32_t obesity) {
  std::string line;
  for (int r = 0; r < kResults; ++r) {
    char text[CORVANE_TEXT_SIZE];
    corvane_format(static_cast<corvane_result>(r), values[r], CORVANE_POINT, text, sizeof text);
    line += std::string(text) + " ";
  }
  return line + std::to_string(obesity) + " " + hexBits(in.weight) + " " +
         hexBits(static_cast<double>(in.height)) + " " + std::to_string(in.age) + " " +
         std::to_string(in.adc) + " " + std::to_string(in.sex);
}

void checkFrozen(const Entries& entries, const std::string& dir, Report& report) {
  std::ifstream file(dir + "/frozen_digests.txt", std::ios::binary);
  std::map<int, std::string> digests;
  std::string line;
  while (std::getline(file, line)) {
    if (line.empty() || line[0] == '#') continue;
    const std::size_t blank = line.find(' ');
    digests[std::atoi(line.substr(0, blank).c_str())] = line.substr(blank + 1);
  }
  if (digests.size() != static_cast<std::size_t>(corvane::test::kFrozenBlocks)) {
    report.row(false, "frozen table", Inputs{0, 0, 0, 0, 0}, "no frozen_digests.txt in " + dir);
    return;
  }
  std::vector<Inputs> rows;
  for (int i = 0; i < corvane::test::kFrozenRecords; ++i)
    rows.push_back(corvane::test::frozenInputs(i));
  const Columns c(rows);
  std::vector<std::int32_t> values(rows.size() * kResults), obesity(rows.size());
  entries.rows(rows.size(), c.weight.data(), c.height.data(), c.age.data(), c.adc.data(),
               c.sex.data(), values.data(), obesity.data(), nullptr);
  for (int block = 0; block < corvane::test::kFrozenBlocks; ++block) {
    std::uint64_t hash = corvane::test::fnv1a("");
    for (int i = block * corvane::test::kFrozenBlockSize;
         i < (block + 1) * corvane::test::kFrozenBlockSize; ++i) {
      const std::size_t k = static_cast<std::size_t>(i);
      hash = corvane::test::fnv1a(canonicalLine(rows[k], &values[k * kResults], obesity[k]) + "\n",
                                  hash);
    }
    const std::string digest = corvane::test::hex64(hash);
    report.row(
        digest == digests[block], "frozen table",
        rows[static_cast<std::size_t>(block * corvane::test::kFrozenBlockSize)],
        "block " + std::to_string(block) + ": digest " + digest + ", frozen " + digests[block]);
  }
}

int notRun(const std::string& why) {
  const char* ci = std::getenv("CI");
  if (ci && std::strcmp(ci, "true") == 0) {
    std::printf("FAILED: %s, and under CI=true every path must run\n", why.c_str());
    return 1;
  }
  std::printf("NOT RUN: %s\n", why.c_str());
  return 77;
}

int usage() {
  std::fprintf(stderr,
               "usage: batch_check (--path NAME | --library NAME | --mutant) [--frozen DIR] "
               "[--quick]\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  std::string mode, name, frozen;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if ((arg == "--path" || arg == "--library") && i + 1 < argc) {
      mode = arg;
      name = argv[++i];
    } else if (arg == "--frozen" && i + 1 < argc) {
      frozen = argv[++i];
    } else if (arg == "--mutant") {
      mode = arg;
    } else if (arg == "--quick") {
      thin = 4;
    } else {
      return usage();
    }
  }
  if (mode.empty()) return usage();

  Entries entries{nullptr};
  if (mode == "--path") {
    entries.path = corvane::batch::pathNamed(name.c_str());
    if (!entries.path) {
      bool built = false;
      for (std::size_t k = 0; corvane::batch::builtPathName(k); ++k) {
        built = built || name == corvane::batch::builtPathName(k);
      }
      return notRun("path " + name +
                    (built ? ": this processor lacks its instructions" : ": not in this build"));
    }
  } else if (mode == "--library") {
    // "default": the widest path this processor runs, as this program's own copy of the choice
    // finds it (CORVANE_KERNEL unset).
    if (name == "default") name = corvane::batch::activePathName();
    const std::string used = corvane_internal_kernel();
    if (used != name) {
      const char* asked = std::getenv("CORVANE_KERNEL");
      if (used == "unavailable" && asked && name == asked) {
        return notRun("CORVANE_KERNEL=" + name + ": the library reports it unavailable here");
      }
      std::printf("FAILED: the library uses the path %s, expected %s\n", used.c_str(),
                  name.c_str());
      return 1;
    }
  } else {
#if defined(CORVANE_BATCH_MUTANT)
    entries.path = &corvane::batch::kMutantPath;
#else
    return notRun("no mutant in this build");
#endif
  }
  const char* label = mode == "--mutant" ? "mutant" : name.c_str();

  const HardSet set = makeHardSet();
  Report hard;
  checkRows(entries, set, hard);
  Report shapes;
  checkShapes(entries, set.rows, shapes);
  Report table;
  if (!frozen.empty()) checkFrozen(entries, frozen, table);

  std::printf("%s %s: hard set of %zu rows (", mode.c_str() + 2, label, set.rows.size());
  const char* comma = "";
  for (const auto& [part, count] : set.parts) {
    std::printf("%s%s %zu", comma, part.c_str(), count);
    comma = ", ";
  }
  std::printf("), %zu checks failed; lengths, offsets and null outputs: %zu of %zu failed",
              hard.failed, shapes.failed, shapes.checked);
  if (!frozen.empty())
    std::printf("; frozen table: %zu of %zu blocks differ", table.failed, table.checked);
  std::printf("\n");

  if (mode == "--mutant") {
    // The mutant must be caught by the hard set; the frozen table is reported, not required.
    std::printf("mutant x * 0.01 for x / 100 in the fat mass: %s by the hard set (",
                hard.failed > 0 ? "caught" : "NOT caught");
    comma = "";
    for (const auto& [part, count] : hard.failedBy) {
      std::printf("%s%zu checks of %s", comma, count, part.c_str());
      comma = ", ";
    }
    std::printf(")\n");
    return hard.failed > 0 ? 0 : 1;
  }
  const std::size_t failed = hard.failed + shapes.failed + table.failed;
  const std::size_t checked = hard.checked + shapes.checked + table.checked;
  std::printf("%zu passed, %zu failed\n", checked - failed, failed);
  return failed == 0 ? 0 : 1;
}
