// SPDX-License-Identifier: MIT
// batch_digest_test.cpp - `corvane batch` over a generated million-row file: the output digest,
// CSV and JSON Lines, at every --jobs, against digests recorded before any change to the
// batch pipeline or the text writers. Any byte that moves shows up here. Label `slow`.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace {

// A fixed sequence on every platform (the standard distributions are not specified exactly).
class SplitMix {
 public:
  explicit SplitMix(std::uint64_t seed) : state_(seed) {}
  std::uint64_t next() {
    std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  unsigned below(unsigned n) { return static_cast<unsigned>(next() % n); }

 private:
  std::uint64_t state_;
};

// Mostly plain rows over the whole accepted range, with every kind of row the tool handles
// among them: quoted notes holding commas, quotes and line breaks, CRLF line ends, blank
// lines, sex words, inputs out of range, texts that are no numbers, short and long records.
std::string generateInput(std::size_t rows) {
  SplitMix random(20261224);
  std::string csv = "id,weight,height,age,adc,sex,note\n";
  static const char* const kSexes[] = {"1", "2", "m", "f", "male", "female", "M", "FEMALE"};
  char line[256];
  for (std::size_t i = 0; i < rows; ++i) {
    const unsigned kind = random.below(1000);
    const unsigned weightTenths = 1 + random.below(2200);  // 0.1 to 220.0
    const unsigned hundredth = random.below(10);
    int height = 1 + static_cast<int>(random.below(270));
    if (random.below(4) != 0) height = 140 + static_cast<int>(random.below(61));
    const int age = 1 + static_cast<int>(random.below(120));
    const int adc = 1 + static_cast<int>(random.below(1000));
    const char* sex = kSexes[random.below(kind < 900 ? 2 : 8)];
    char weight[32];
    if (hundredth < 5) {
      std::snprintf(weight, sizeof weight, "%u.%u", weightTenths / 10, weightTenths % 10);
    } else {
      std::snprintf(weight, sizeof weight, "%u.%u%u", weightTenths / 10, weightTenths % 10,
                    hundredth);
    }
    const char* note = "";
    const char* end = "\n";
    if (kind >= 900 && kind < 930) note = "\"said \"\"hi\"\", twice\"";
    if (kind >= 930 && kind < 940) note = "\"two\nlines\"";
    if (kind >= 940 && kind < 950) end = "\r\n";
    if (kind >= 950 && kind < 955) csv += "\n";
    int n;
    if (kind >= 955 && kind < 965) {  // out of range: rejected
      n = std::snprintf(line, sizeof line, "%zu,%s,%d,%d,%d,%s,%s%s", i,
                        kind < 960 ? "220.01" : weight, kind < 960 ? height : 271,
                        kind % 2 ? 0 : age, adc, kind % 3 ? sex : "3", note, end);
    } else if (kind >= 965 && kind < 975) {  // not numbers: invalid
      n = std::snprintf(line, sizeof line, "%zu,%skg,%d,%d,,%s,%s%s", i, weight, height, age,
                        sex, note, end);
    } else if (kind >= 975 && kind < 980) {  // a field short
      n = std::snprintf(line, sizeof line, "%zu,%s,%d,%d,%d%s", i, weight, height, age, adc, end);
    } else if (kind >= 980 && kind < 983) {  // a field too many
      n = std::snprintf(line, sizeof line, "%zu,%s,%d,%d,%d,%s,x,y%s", i, weight, height, age,
                        adc, sex, end);
    } else if (kind >= 983 && kind < 986) {  // a stray quote
      n = std::snprintf(line, sizeof line, "%zu,%s,%d,%d,%d,%s,a\"b%s", i, weight, height, age,
                        adc, sex, end);
    } else {
      n = std::snprintf(line, sizeof line, "%zu,%s,%d,%d,%d,%s,%s%s", i, weight, height, age,
                        adc, sex, note, end);
    }
    csv.append(line, static_cast<std::size_t>(n));
  }
  return csv;
}

// FNV-1a, 64 bits, over everything the tool writes to standard output.
std::uint64_t outputDigest(const std::string& command, int& status) {
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return 0;
  std::uint64_t hash = 0xCBF29CE484222325ull;
  std::vector<unsigned char> buffer(1 << 16);
  std::size_t n;
  while ((n = std::fread(buffer.data(), 1, buffer.size(), pipe)) != 0) {
    for (std::size_t i = 0; i < n; ++i) hash = (hash ^ buffer[i]) * 0x100000001B3ull;
  }
  status = pclose(pipe);
  return hash;
}

struct Expected {
  const char* format;
  std::uint64_t digest;
};

// Recorded with the tool as it was before the batch pipeline computed through the C interface;
// JSON Lines again when the inputs became JSON numbers (sex "m" as 1, weight "70.50" as 70.5).
constexpr Expected kExpected[] = {
    {"csv", 0x040a6d57c0fac48eull},
    {"jsonl", 0x7543bc13a8ddc3d5ull},
};

TEST(BatchDigest, MillionRowsGiveTheRecordedBytesAtEveryJobCount) {
  const std::string input =
      ::testing::TempDir() + "corvane_cli_digest." + std::to_string(getpid()) + ".csv";
  std::ofstream(input, std::ios::binary) << generateInput(1000000);
  std::vector<unsigned> jobCounts{1, 2, 4};
  const unsigned cores = std::thread::hardware_concurrency();
  if (cores > 4 || cores == 3) jobCounts.push_back(cores);
  for (const Expected& expected : kExpected) {
    for (unsigned jobs : jobCounts) {
      // CORVANE_TOOL from the environment: another build of the tool, as process.h says.
      const char* other = std::getenv("CORVANE_TOOL");
      const std::string command = std::string("'") + (other && *other ? other : CORVANE_TOOL) +
                                  "' batch '" + input +
                                  "' --quiet --format " + expected.format + " --jobs " +
                                  std::to_string(jobs);
      int status = -1;
      const std::uint64_t digest = outputDigest(command, status);
      EXPECT_EQ(status, 0) << command;
      EXPECT_EQ(digest, expected.digest)
          << command << ": digest 0x" << std::hex << digest << ", recorded 0x" << expected.digest;
    }
  }
  std::remove(input.c_str());
}

}  // namespace
