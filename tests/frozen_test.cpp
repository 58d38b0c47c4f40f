// SPDX-License-Identifier: MIT
// frozen_test.cpp - 100,000 records of the native build, frozen: every platform must give them
// byte for byte. The table holds one digest per block of 50 records and a sample of whole records
// (tests/frozen/); the inputs are regenerated from the seed.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>

#include "frozen/frozen_spread.h"

namespace corvane::test {
namespace {

// "number rest-of-line" lines; '#' starts a comment line.
std::map<int, std::string> readTable(const std::string& name) {
  std::ifstream file(std::string(CORVANE_FROZEN_DIR) + "/" + name, std::ios::binary);
  std::map<int, std::string> rows;
  std::string line;
  while (std::getline(file, line)) {
    if (line.empty() || line[0] == '#') continue;
    const std::size_t blank = line.find(' ');
    rows[std::atoi(line.substr(0, blank).c_str())] = line.substr(blank + 1);
  }
  return rows;
}

std::string recordLine(int index) {
  const Inputs in = frozenInputs(index);
  std::unique_ptr<BodyfatResults> r(
      getBodyfatResults(in.weight, in.height, in.age, in.adc, in.sex));
  return canonicalLine(*r);
}

// The whole records of the sample: a mismatch shows both.
TEST(Frozen, SampleRecordsAreIdentical) {
  const std::map<int, std::string> sample = readTable("frozen_sample.txt");
  ASSERT_EQ(sample.size(), static_cast<std::size_t>(kFrozenBlocks / kFrozenSampleStride));
  for (const auto& [index, expected] : sample) {
    EXPECT_EQ(recordLine(index), expected)
        << "record " << index << " " << describe(frozenInputs(index));
  }
}

// Every block's digest. A differing block is listed with its inputs and this build's records;
// `corvane_frozen_table block N` on a native build prints the expected ones in the same form.
TEST(Frozen, EveryBlockDigestIsIdentical) {
  const std::map<int, std::string> digests = readTable("frozen_digests.txt");
  ASSERT_EQ(digests.size(), static_cast<std::size_t>(kFrozenBlocks))
      << "frozen_digests.txt missing or incomplete in " << CORVANE_FROZEN_DIR;
  int failed = 0;
  for (const auto& [block, expected] : digests) {
    const std::string actual = hex64(blockDigest(block));
    if (actual == expected) continue;
    if (++failed > 3) continue;  // the first few in full, then only the count
    std::ostringstream records;
    for (int i = block * kFrozenBlockSize; i < (block + 1) * kFrozenBlockSize; ++i) {
      records << i << " " << describe(frozenInputs(i)) << "\n  " << recordLine(i) << "\n";
    }
    ADD_FAILURE() << "block " << block << ": digest " << actual << ", frozen " << expected
                  << "\ncompare with `corvane_frozen_table block " << block
                  << "` on a native build; this build gives:\n"
                  << records.str();
  }
  EXPECT_EQ(failed, 0) << failed << " of " << kFrozenBlocks << " blocks differ";
}

}  // namespace
}  // namespace corvane::test
