// SPDX-License-Identifier: MIT
// output_file_test.cpp - where batch writes: never over its input, never a part of a result
// under the output's name, nothing at all before the input is known to be usable.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "process.h"

namespace corvane::test {
namespace {

const std::string kSmall = "weight,height,age,adc,sex\n70,175,30,500,1\n";

// Over 64 KiB, so a run reading its own output would never reach the end.
std::string largeInput() {
  std::string text = "weight,height,age,adc,sex\n";
  for (int i = 0; i < 5000; ++i) text += "70,175,30,500,1\n";
  return text;
}

TEST(OutputFile, NeverTheInputFile) {
  const std::string input = largeInput();
  struct Case {
    const char* name;
    std::vector<std::string> args;  // "IN" is the input file's path
    bool stdinFromInput;            // < in.csv
    bool stdoutToInput;             // >> in.csv
  };
  const Case cases[] = {
      {"-o the input", {"batch", "IN", "-o", "IN"}, false, false},
      {"stdout appended to the input", {"batch", "IN", "-q"}, false, true},
      {"stdin and stdout the same file", {"batch", "-", "-q"}, true, true},
      {"check appended to its input", {"check", "IN"}, false, true},
  };
  for (const Case& c : cases) {
    const std::string path = writeTemp("own-input.csv", input);
    std::vector<std::string> args = c.args;
    for (std::string& a : args) a = a == "IN" ? path : a;
    RunOptions options;
    if (c.stdinFromInput) options.stdinPath = path;
    if (c.stdoutToInput) {
      options.stdoutPath = path;
      options.appendStdout = true;
    }
    const RunResult r = corvane(args, options);
    EXPECT_EQ(r.status, 64) << c.name << "\n" << r.err;
    EXPECT_NE(r.err.find("is the input file"), std::string::npos) << c.name << "\n" << r.err;
    EXPECT_TRUE(readFile(path) == input) << c.name << ": the input changed";
  }
  // Devices are no regular files: /dev/null in and out is a run like any other.
  RunOptions devices;
  devices.stdinPath = "/dev/null";
  devices.stdoutPath = "/dev/null";
  const RunResult r = corvane({"batch"}, devices);
  EXPECT_EQ(r.status, 65) << r.err;
  EXPECT_NE(r.err.find("no header row"), std::string::npos) << r.err;
}

// Each failing run must leave the old output as it was and no temporary file behind; a run
// that ends, bad rows and all, replaces it whole.
TEST(OutputFile, ReplacedOnlyByAWholeResult) {
  const std::string folder = tempFolder("output");
  const std::string target = folder + "/results.csv";
  const std::string old = "the old results\n";
  struct Case {
    const char* name;
    std::string input;  // "" with inputPath set: that path
    std::string inputPath;
    std::vector<std::string> extra;
    int status;
    const char* message;
  };
  const Case cases[] = {
      {"bad header", "weight,height\n70,175\n", "", {}, 65, "lacks the column(s) age"},
      {"empty input", "", "", {}, 65, "no header row"},
      {"only blank lines", "\n\r\n\n", "", {}, 65, "no header row"},
      {"input is a folder", "", folder, {}, 66, "Is a directory"},
      {"missing input", "", folder + "/none.csv", {}, 66, "cannot open"},
      {"--strict stops", "weight,height,age,adc,sex\n70,175,30,500,1\n0,175,30,500,1\n", "",
       {"--strict"}, 65, "line 3: rejected"},
      {"header longer than 16 MiB", std::string(17 << 20, 'h'), "", {}, 65,
       "header is longer than 16 MiB"},
  };
  for (const Case& c : cases) {
    writeTemp("output/results.csv", old);
    const std::string input =
        c.inputPath.empty() ? writeTemp("output-input.csv", c.input) : c.inputPath;
    std::vector<std::string> args = {"batch", input, "-o", target};
    args.insert(args.end(), c.extra.begin(), c.extra.end());
    const RunResult r = corvane(args);
    EXPECT_EQ(r.status, c.status) << c.name << "\n" << r.err;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << c.name << "\n" << r.err;
    EXPECT_EQ(readFile(target), old) << c.name;
    EXPECT_EQ(filesIn(folder), std::vector<std::string>{"results.csv"}) << c.name;
  }

  // Bad rows are a normal end: the whole new output replaces the old, and keeps the old
  // file's permissions.
  writeTemp("output/results.csv", old);
  ::chmod(target.c_str(), 0600);
  const std::string mixed = readFile(kData + "/mixed.csv");
  const RunResult r = corvane({"batch", writeTemp("output-input.csv", mixed), "-o", target, "-q"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(readFile(target), readFile(kData + "/mixed.expected.csv"));
  EXPECT_EQ(filesIn(folder), std::vector<std::string>{"results.csv"});
  struct stat info;
  ASSERT_EQ(::stat(target.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);

  // A new file gets the permissions of any new file.
  ::unlink(target.c_str());
  ASSERT_EQ(corvane({"batch", writeTemp("output-input.csv", mixed), "-o", target, "-q"}).status,
            0);
  const mode_t mask = ::umask(0);
  ::umask(mask);
  ASSERT_EQ(::stat(target.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0666 & ~mask);
}

// A link to the results file stays a link; the file it names gets the results.
TEST(OutputFile, ThroughASymbolicLink) {
  const std::string folder = tempFolder("linked");
  const std::string file = folder + "/results.csv";
  const std::string link = folder + "/latest.csv";
  writeTemp("linked/results.csv", "the old results\n");
  ASSERT_EQ(::symlink("results.csv", link.c_str()), 0);
  const RunResult r = corvane({"batch", kData + "/mixed.csv", "-o", link, "-q"});
  EXPECT_EQ(r.status, 0) << r.err;
  struct stat info;
  ASSERT_EQ(::lstat(link.c_str(), &info), 0);
  EXPECT_TRUE(S_ISLNK(info.st_mode));
  EXPECT_EQ(readFile(file), readFile(kData + "/mixed.expected.csv"));
  EXPECT_EQ(filesIn(folder), (std::vector<std::string>{"latest.csv", "results.csv"}));
}

TEST(OutputFile, ExitStatusOfAnOutputThatCannotBeCreated) {
  const std::string folder = tempFolder("uncreatable");
  for (const std::string& output : {folder, folder + "/no/such/folder.csv"}) {
    const RunResult r = corvane({"batch", kData + "/mixed.csv", "-o", output});
    EXPECT_EQ(r.status, 73) << output << "\n" << r.err;
    EXPECT_NE(r.err.find("cannot create " + output), std::string::npos) << r.err;
  }
  EXPECT_EQ(filesIn(folder), std::vector<std::string>{});
}

// A signal during the run: the temporary file goes, the old output stays.
TEST(OutputFile, SignalsLeaveTheOldOutput) {
  for (int signal : {SIGINT, SIGTERM, SIGHUP}) {
    const std::string folder = tempFolder("signal");
    const std::string target = folder + "/results.csv";
    writeTemp("signal/results.csv", "old\n");
    Child child = startCorvane({"batch", "-", "-o", target, "--jobs", "2"});
    const std::string rows = largeInput();
    ASSERT_EQ(write(child.stdinFd, rows.data(), rows.size()), static_cast<ssize_t>(rows.size()));
    // The temporary file appears once the header is read; the input stays open, so the run
    // is still going when the signal comes.
    for (int i = 0; i < 500 && filesIn(folder).size() < 2; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_EQ(filesIn(folder).size(), 2u) << "signal " << signal << ": no temporary file";
    kill(child.pid, signal);
    EXPECT_EQ(waitFor(child), 128 + signal);
    EXPECT_EQ(readFile(target), "old\n") << "signal " << signal;
    EXPECT_EQ(filesIn(folder), std::vector<std::string>{"results.csv"}) << "signal " << signal;
  }
}

// Two runs writing one file at once: the file is the whole output of one of them.
TEST(OutputFile, ConcurrentRunsDoNotInterleave) {
  std::string input = "id,weight,height,age,adc,sex\n";
  for (int i = 0; i < 100000; ++i) input += std::to_string(i) + ",70,175,30,500,1\n";
  const std::string path = writeTemp("concurrent.csv", input);
  const std::string folder = tempFolder("concurrent");
  const std::string target = folder + "/results.csv";
  const RunResult alone = corvane({"batch", path, "-q", "--jobs", "4"});
  ASSERT_EQ(alone.status, 0);
  std::vector<std::thread> runs;
  for (int i = 0; i < 2; ++i) {
    runs.emplace_back([&] { corvane({"batch", path, "-q", "--jobs", "4", "-o", target}); });
  }
  for (std::thread& t : runs) t.join();
  EXPECT_TRUE(readFile(target) == alone.out) << "the output is not one run's whole output";
  EXPECT_EQ(filesIn(folder), std::vector<std::string>{"results.csv"});
}

// The output's blocks are reserved ahead of the writes; the finished file keeps no more of
// them than its bytes need, over several reservations, and its bytes are those of stdout.
TEST(OutputFile, HoldsNoBlocksPastItsEnd) {
  std::string input = "id,weight,height,age,adc,sex\n";
  for (int i = 0; i < 130000; ++i) input += std::to_string(i) + ",70,175,30,500,1\n";
  const std::string path = writeTemp("reserved.csv", input);
  const std::string target = tempFolder("reserved") + "/results.csv";
  const RunResult alone = corvane({"batch", path, "-q"});
  ASSERT_EQ(alone.status, 0);
  ASSERT_GT(alone.out.size(), 20u << 20);
  const RunResult r = corvane({"batch", path, "-q", "--jobs", "3", "-o", target});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(readFile(target) == alone.out);
  struct stat info;
  ASSERT_EQ(::stat(target.c_str(), &info), 0);
  const long long allocated = static_cast<long long>(info.st_blocks) * 512;
  EXPECT_LE(allocated, static_cast<long long>(info.st_size) + (64 << 10))
      << "blocks reserved past the end were kept";
}

// Threads that cannot start (their stacks do not fit the address space): status 70 and no
// output at all, not a header that looks like an empty result.
TEST(OutputFile, NoThreadsNoOutput) {
  if (!addressSpaceLimitsWork()) GTEST_SKIP() << "sanitizers reserve more address space";
  const std::string folder = tempFolder("threads");
  const std::string target = folder + "/results.csv";
  writeTemp("threads/results.csv", "old\n");
  RunOptions limited;
  limited.addressSpace = 256ull << 20;
  limited.environment = {"MALLOC_ARENA_MAX=1"};
  for (const std::string& output : {std::string("-"), target}) {
    const RunResult r =
        corvane({"batch", kData + "/mixed.csv", "--jobs", "1024", "-o", output}, limited);
    EXPECT_EQ(r.status, 70) << r.err;
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(readFile(target), "old\n");
    EXPECT_EQ(filesIn(folder), std::vector<std::string>{"results.csv"});
  }
}

}  // namespace
}  // namespace corvane::test
