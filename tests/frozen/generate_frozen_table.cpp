// SPDX-License-Identifier: MIT
// generate_frozen_table.cpp - writes the frozen table, checks what its spread covers, or prints
// one block for comparing against a failing build.
//
//   corvane_frozen_table write DIR     DIR/frozen_digests.txt and DIR/frozen_sample.txt
//   corvane_frozen_table coverage      fails unless every band, clamp and region is reached
//   corvane_frozen_table block N       the inputs and records of block N, one per line
//
// The committed table comes from the native release build: `cmake --workflow --preset release`,
// then `build/release/tests/corvane_frozen_table write tests/frozen`. Regenerate it only when the
// records are meant to change; a cross build must never be its source.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <string>

#include "frozen/frozen_spread.h"

namespace corvane::test {
namespace {

// Takes ownership of the raw pointer that getBodyfatResults returns, so a record is deleted when
// the temporary or loop variable holding it ends.
std::unique_ptr<BodyfatResults> evaluate(const Inputs& in) {
  return std::unique_ptr<BodyfatResults>(
      getBodyfatResults(in.weight, in.height, in.age, in.adc, in.sex));
}

// Returns the process exit status. The directory has to exist already, because opening an ofstream
// creates no directories.
int write(const std::string& dir) {
  // Binary mode keeps each '\n' a single byte on every platform; the test opens the files the same
  // way.
  std::ofstream digests(dir + "/frozen_digests.txt", std::ios::binary);
  std::ofstream sample(dir + "/frozen_sample.txt", std::ios::binary);
  // Both header lines start with '#', which readTable in the frozen test skips.
  digests
      << "# Corvane frozen records: " << kFrozenRecords << " records in blocks of "
      << kFrozenBlockSize << ", seed " << hex64(kFrozenSeed)
      << "; per block: its number, then FNV-1a 64 of its canonical record lines.\n"
      << "# Regenerate from the native release build: corvane_frozen_table write tests/frozen\n";
  sample << "# Whole records of the frozen table: the index, then the canonical record line.\n";
  for (int block = 0; block < kFrozenBlocks; ++block) {
    digests << block << " " << hex64(blockDigest(block)) << "\n";
    // Blocks 0, 20, ... 1980 pass, which gives 100 rows with the indices 0, 1000, ... 99000. The
    // test expects exactly kFrozenBlocks / kFrozenSampleStride rows, so both sides must use the
    // same stride.
    if (block % kFrozenSampleStride == 0) {
      const int index = block * kFrozenBlockSize;
      sample << index << " " << canonicalLine(*evaluate(frozenInputs(index))) << "\n";
    }
  }
  return digests && sample ? 0 : 1;
}

// The texts must match the bands seeded in coverage(). A different spelling would add a new key
// and leave the seeded one at zero, reported as missing.
std::string bandOf(int age) {
  if (age < 5) return "1-4";
  if (age < 10) return "5-9";
  if (age < 15) return "10-14";
  if (age < 18) return "15-17";
  return "18+";
}

// Names every region the spread must reach, with how many records reach it.
int coverage() {
  // Counts by region name. Each goal is entered with zero first, since a region that is never hit
  // would otherwise be absent from the map and not noticed.
  std::map<std::string, int> hits;
  const char* goals[] = {"water 20",
                         "water 70",
                         "fat 5",
                         "fat 50",
                         "muscle 15",
                         "muscle 75",
                         "subcutaneous 10",
                         "protein 10",
                         "protein 50",
                         "bone 1",
                         "bone 2% of weight",
                         "bone 15% of weight",
                         "visceral 1",
                         "visceral 20",
                         "body age -10",
                         "body age +10",
                         "bmi 0",
                         "bmr < 0",
                         "standard weight <= 0",
                         "obesity 0",
                         "obesity 1",
                         "obesity 2",
                         "obesity 3",
                         "obesity 4",
                         "divisor sign change male",
                         "divisor sign change female",
                         "weight 220"};
  for (const char* goal : goals) hits[goal] = 0;
  for (const char* band : {"1-4", "5-9", "10-14", "15-17", "18+"}) {
    for (const char* sex : {" male", " female"}) hits[std::string("age ") + band + sex] = 0;
  }

  // Reads a decimal text as whole tenths: "2.900000" gives 2 * 10 + 9 = 29. The sign of the last
  // digit comes from the text because atoi turns "-0.6" into 0 and loses it. The text needs a
  // decimal point.
  auto tenths = [](const std::string& text) {
    return std::atoi(text.c_str()) * 10 +
           (text[0] == '-' ? -1 : 1) * (text[text.find('.') + 1] - '0');
  };
  for (int i = 0; i < kFrozenRecords; ++i) {
    const Inputs in = frozenInputs(i);
    const auto r = evaluate(in);
    const bool male = in.sex == 1;
    ++hits["age " + bandOf(in.age) + (male ? " male" : " female")];
    if (in.weight == 220) ++hits["weight 220"];
    if (r->bmi == "0.000000") ++hits["bmi 0"];
    // The golden rows below age 5 show fixed values such as protein 10.000000 and visceral level
    // 1. Counting them would mark a clamp as reached without its formula having got there.
    if (in.age >= 5) {
      if (r->waterPercent == "20.000000") ++hits["water 20"];
      if (r->waterPercent == "70.000000") ++hits["water 70"];
      if (r->subcutaneousFatPercent == "10.000000") ++hits["subcutaneous 10"];
      if (r->proteinPercent == "10.000000") ++hits["protein 10"];
      if (r->proteinPercent == "50.000000") ++hits["protein 50"];
      if (r->visceralFatLevel == "1") ++hits["visceral 1"];
      if (r->visceralFatLevel == "20") ++hits["visceral 20"];
      if (r->bmr[0] == '-') ++hits["bmr < 0"];
    }
    // Likewise the golden rows below age 10 show fat 5.000000 and bone 1.000000 whatever the body.
    if (in.age >= 10) {
      if (r->fatPercent == "5.000000") ++hits["fat 5"];
      if (r->fatPercent == "50.000000") ++hits["fat 50"];
      if (r->musclePercent == "15.000000") ++hits["muscle 15"];
      if (r->musclePercent == "75.000000") ++hits["muscle 75"];
      if (r->boneMass == "1.000000") ++hits["bone 1"];
      // The bone bounds, reduced the way the text is: a tenth of the truncated tenfold value.
      double low = in.weight * 0.02;
      // Kept as a second step so that each product is rounded to a double on its own. Folding both
      // into weight * 0.2 could move the truncated tenth.
      low = low * 10;
      double high = in.weight * 0.15;
      high = high * 10;
      const int bone = tenths(r->boneMass);
      // The 1 kg floor has its own region. At 50 kg two percent is also 1.0 kg, so only values
      // above 10 tenths can be credited to a weight bound.
      if (bone > 10 && bone == static_cast<int>(low)) ++hits["bone 2% of weight"];
      if (bone > 10 && bone == static_cast<int>(high)) ++hits["bone 15% of weight"];
      // The adc values around the jumps that the golden test pins: 29 to 30 for sex 1, 25 to 26
      // (fat) and 30 to 31 (water) for the other.
      const bool nearSignChange =
          male ? (in.adc == 29 || in.adc == 30) : (in.adc >= 25 && in.adc <= 31);
      if (nearSignChange) ++hits[male ? "divisor sign change male" : "divisor sign change female"];
    }
    if (in.age >= 18) {
      if (r->bodyAge == std::to_string(in.age - 10)) ++hits["body age -10"];
      if (r->bodyAge == std::to_string(in.age + 10)) ++hits["body age +10"];
    }
    if (r->standardWeight[0] == '-' || r->standardWeight == "0.000000") {
      ++hits["standard weight <= 0"];
    }
    ++hits["obesity " + std::to_string(r->obesityLevel)];
  }
  // Every region is printed, reached or not, and a single zero count makes the exit status 1.
  int missing = 0;
  for (const auto& [name, count] : hits) {
    std::printf("%-30s %6d\n", name.c_str(), count);
    if (count == 0) ++missing;
  }
  if (missing) std::printf("%d regions never reached\n", missing);
  return missing ? 1 : 0;
}

// Prints the index and inputs, then the indented record line, in the form the frozen test uses for
// a differing block, so the two outputs can be compared directly.
int block(int n) {
  for (int i = n * kFrozenBlockSize; i < (n + 1) * kFrozenBlockSize; ++i) {
    const Inputs in = frozenInputs(i);
    std::printf("%d %s\n  %s\n", i, describe(in).c_str(), canonicalLine(*evaluate(in)).c_str());
  }
  return 0;
}

}  // namespace
}  // namespace corvane::test

int main(int argc, char** argv) {
  using namespace corvane::test;
  const std::string command = argc > 1 ? argv[1] : "";
  if (command == "write" && argc == 3) return write(argv[2]);
  if (command == "coverage" && argc == 2) return coverage();
  if (command == "block" && argc == 3) {
    const int n = std::atoi(argv[2]);
    // Keeps the indices inside the range frozenInputs accepts: block 1999 ends at record 99999.
    // Other numbers fall through to the usage text and status 2.
    if (n >= 0 && n < kFrozenBlocks) return block(n);
  }
  std::fprintf(stderr, "usage: %s write DIR | coverage | block N (0..%d)\n", argv[0],
               kFrozenBlocks - 1);
  return 2;
}
