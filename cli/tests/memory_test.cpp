// SPDX-License-Identifier: MIT
// memory_test.cpp - the most memory any accepted input takes, at any --jobs: the run's peak
// resident size, measured by GNU time, under 160 MB. Inputs go through a pipe, so they never
// touch the disk.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "process.h"

namespace corvane::test {
namespace {

constexpr long kMostKilobytes = 160 * 1024;
const std::size_t kRecord = (16u << 20) - 256;  // a record just under the 16 MiB limit

// The peak resident size of one run, in kB, with its status and standard error.
long peakOf(const std::vector<std::string>& args, const std::string& input, RunResult& r) {
  const std::string report = tempPrefix() + "peak";
  std::vector<std::string> command = {"/usr/bin/time", "-f", "%M", "-o", report, toolPath()};
  command.insert(command.end(), args.begin(), args.end());
  RunOptions options;
  options.input = input;
  r = run(command, options);
  const std::string text = readFile(report);
  const std::size_t last = text.find_last_of("0123456789");
  const std::size_t first = text.find_last_not_of("0123456789", last);
  return last == std::string::npos ? -1 : std::stol(text.substr(first + 1, last - first));
}

std::string repeated(const std::string& header, const std::string& row, int count) {
  std::string text = header;
  text.reserve(header.size() + row.size() * static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) text += row;
  return text;
}

TEST(Memory, BatchIsBoundedWhateverTheInputAndTheJobs) {
  if (!addressSpaceLimitsWork()) GTEST_SKIP() << "sanitizers and valgrind change the sizes";
  const std::string inputs = "weight,height,age,adc,sex";
  std::string wideNames;
  for (int i = 0; i < 16000; ++i) wideNames += std::string(60, '\x01') + ",";
  struct Case {
    const char* name;
    std::string input;
    int status;
  } cases[] = {
      // Each bad weight was quoted whole in its message, several times over, and kept by the
      // thread that made it.
      {"bad weights of 16 MiB",
       repeated(inputs + "\n", std::string(kRecord, 'x') + ",175,30,500,1\n", 8), 0},
      {"control characters of 16 MiB, escaped sixfold in JSON",
       repeated("note," + inputs + "\n", std::string(kRecord, '\x01') + ",70,175,30,500,1\n", 4),
       0},
      {"16 MiB of commas",
       repeated(inputs + "\n", "70,175,30,500,1" + std::string(kRecord, ',') + "\n", 3), 0},
      {"the widest header, its names escaped",
       repeated(wideNames + inputs + "\n", std::string(16000, ',') + "70,175,30,500,1\n", 2000), 0},
      // 8 million one-letter columns took 868 MB (CSV) and 1,172 MB (JSON Lines).
      {"a header of 16 MiB", repeated("", "c,", 8 << 20) + inputs + "\n70,175,30,500,1\n", 65},
  };
  for (const Case& c : cases) {
    for (const char* format : {"csv", "jsonl"}) {
      for (const char* jobs : {"1", "40"}) {
        RunResult r;
        const long peak =
            peakOf({"batch", "-q", "-f", format, "--jobs", jobs, "-o", "/dev/null"}, c.input, r);
        EXPECT_EQ(r.status, c.status) << c.name << ", " << format << ", --jobs " << jobs << "\n"
                                      << r.err.substr(0, 300);
        EXPECT_GT(peak, 0);
        EXPECT_LE(peak, kMostKilobytes)
            << c.name << ", " << format << ", --jobs " << jobs << ": " << peak / 1024 << " MB";
      }
    }
  }
}

TEST(Memory, CheckIsBounded) {
  if (!addressSpaceLimitsWork()) GTEST_SKIP() << "sanitizers and valgrind change the sizes";
  // Six reported fields, each with its largest difference in a 16 MiB cell of its own row.
  const char* fields[] = {"fatPercent", "bmi", "boneMass", "musclePercent", "waterPercent", "bmr"};
  std::string differences = "weight,height,age,adc,sex";
  for (const char* field : fields) differences += std::string(",") + field;
  differences += "\n";
  for (int i = 0; i < 6; ++i) {
    differences += "70,175,30,500,1";
    for (int k = 0; k < 6; ++k) {
      differences += k == i ? ",-17.7" + std::string(kRecord - 64, '0') + "1" : ",";
    }
    differences += "\n";
  }
  const std::string controls =
      repeated("weight,height,age,adc,sex,fatPercent\n",
               "70,175,30,500,1," + std::string(kRecord, '\x01') + "\n", 3);
  struct Case {
    const char* name;
    const std::string& input;
    int status;
  } cases[] = {
      {"long differences", differences, 1},
      {"control characters", controls, 1},
  };
  for (const Case& c : cases) {
    for (const char* format : {"text", "csv", "json"}) {
      RunResult r;
      const long peak = peakOf({"check", "-", "-f", format}, c.input, r);
      EXPECT_EQ(r.status, c.status) << c.name << ", " << format << "\n" << r.err.substr(0, 300);
      EXPECT_LE(peak, kMostKilobytes) << c.name << ", " << format << ": " << peak / 1024 << " MB";
    }
  }
}

}  // namespace
}  // namespace corvane::test
