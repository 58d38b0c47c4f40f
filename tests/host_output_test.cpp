// SPDX-License-Identifier: MIT
// host_output_test.cpp - runs the host of host_output.cpp in each of its modes, its standard
// output a pipe or a regular file, and compares the bytes that arrive.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "missing.h"

extern char** environ;

namespace {

enum class Sink { kPipe, kFile };

struct HostRun {
  int status = -1;  // the exit status, or -1 if the host did not exit normally
  std::string out;
};

std::vector<std::string> hostCommand() {
  std::vector<std::string> command;
  // The cross builds' emulator, as a '|' list: the host is a target program too.
  std::stringstream emulator(CORVANE_TEST_EMULATOR);
  for (std::string part; std::getline(emulator, part, '|');) {
    if (!part.empty()) command.push_back(part);
  }
  command.push_back(CORVANE_HOST_OUTPUT_PROGRAM);
  return command;
}

std::string readAll(int fd) {
  std::string text;
  char buffer[4096];
  for (;;) {
    const ssize_t n = read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    text.append(buffer, static_cast<std::size_t>(n));
  }
  return text;
}

HostRun runHost(const std::vector<std::string>& args, Sink sink) {
  std::vector<std::string> command = hostCommand();
  command.insert(command.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& part : command) argv.push_back(&part[0]);
  argv.push_back(nullptr);

  int fds[2] = {-1, -1};
  std::string path;
  if (sink == Sink::kPipe) {
    if (pipe(fds) != 0) return HostRun{};
  } else {
    // A regular file opened as a shell's ">" opens it: no O_APPEND.
    path = testing::TempDir() + "corvane_host_output_XXXXXX";
    fds[1] = mkstemp(&path[0]);
    if (fds[1] < 0) return HostRun{};
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
  if (fds[0] >= 0) posix_spawn_file_actions_addclose(&actions, fds[0]);
  pid_t pid = -1;
  const int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  close(fds[1]);

  HostRun run;
  if (sink == Sink::kPipe) {
    if (spawned == 0) run.out = readAll(fds[0]);
    close(fds[0]);
  }
  int status = 0;
  if (spawned == 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status)) {
    run.status = WEXITSTATUS(status);
  }
  if (sink == Sink::kFile) {
    const int in = open(path.c_str(), O_RDONLY);
    if (in >= 0) {
      run.out = readAll(in);
      close(in);
    }
    unlink(path.c_str());
  }
  return run;
}

const char* sinkName(Sink sink) { return sink == Sink::kPipe ? "pipe" : "file"; }

const std::string kLine = "[input params invalid] weight:0 height:170 age:30 adc:500 sex:1\n";

struct Case {
  const char* mode;
  // What arrives where the library writes the line's bytes itself (libstdc++ on glibc).
  std::string expected;
  // Whether those are also the bytes of the plain insertions: true where stdout is already
  // oriented or std::wcout does not write through it, and for the line's own bytes.
  bool asInsertions;
};

// With libstdc++ on glibc the line reaches an unoriented stdout as bytes on its descriptor, so
// the host's output of either kind follows it. Everywhere else, and on glibc wherever stdout
// is oriented or std::wcout does not write through it, the library makes the plain insertions:
// the host's own insertions ("self") are then the reference.
const Case kCases[] = {
    {"printf-after", kLine + "host printf\n", false},
    {"wprintf-after", kLine + "host wprintf\n", false},
    {"cout-after", kLine + "host cout\n", false},
    {"wcout-after", kLine + "host wcout\n", true},
    {"printf-before", "host printf\n" + kLine + "host printf\n", true},
    {"twice",
     kLine + "[input params invalid] weight:220 height:271 age:30 adc:500 sex:1\nhost printf\n",
     false},
    {"unsynchronised", kLine + "host wprintf\n", true},
    {"redirected", "host wprintf\n", true},
    // U+066C and U+066B, the Arabic thousands and decimal separators, in UTF-8.
    {"ps_AF",
     "[input params invalid] weight:1\xd9\xac" "234\xd9\xab" "5 height:170 age:30 adc:500 "
     "sex:1\nhost wcout\n",
     true},
    // No bytes for them in the "C" LC_CTYPE: the plain insertions, where glibc writes '?'.
    {"unencodable",
     "[input params invalid] weight:1?234?5 height:170 age:30 adc:500 sex:1\nhost wcout\n", true},
    {"formatted",
     "**********[input params invalid] weight:+1.50 height:+0 age:+30 adc:+500 sex:+1\n"
     "width 0\n",
     true},
    {"full-disk", "", true},
    // The host ends with _exit after a write of its own to the descriptor.
    {"wide-exit", kLine + "host write\n", true},
    {"unsynchronised-exit", kLine + "host write\n", true},
    {"own-buffer-exit", kLine + "host write\n", true},
};

#if defined(__GLIBCXX__) && defined(__GLIBC__)
constexpr bool kLineAsBytes = true;
#else
constexpr bool kLineAsBytes = false;
#endif

// Test names carry the parameters: the mode and the sink say it all.
void PrintTo(const Case& c, std::ostream* out) { *out << c.mode; }
void PrintTo(Sink sink, std::ostream* out) { *out << sinkName(sink); }

class HostOutput : public testing::TestWithParam<std::tuple<Case, Sink>> {};

TEST_P(HostOutput, ArrivesWholeAndInOrder) {
  const Case& c = std::get<0>(GetParam());
  const Sink sink = std::get<1>(GetParam());
  const std::string context = std::string(c.mode) + " through a " + sinkName(sink);
  const HostRun library = runHost({c.mode}, sink);
  if (library.status == 77) CORVANE_MISSING(context << ": a locale it needs is not installed");
  if (kLineAsBytes) {
    EXPECT_EQ(library.status, 0) << context;
    EXPECT_EQ(library.out, c.expected) << context;
  }
  if (!kLineAsBytes || c.asInsertions) {
    const HostRun insertions = runHost({c.mode, "self"}, sink);
    EXPECT_EQ(insertions.status, library.status) << context << ", the host's own insertions";
    EXPECT_EQ(library.out, insertions.out) << context << " against the host's own insertions";
  }
}

INSTANTIATE_TEST_SUITE_P(Modes, HostOutput,
                         testing::Combine(testing::ValuesIn(kCases),
                                          testing::Values(Sink::kPipe, Sink::kFile)),
                         [](const testing::TestParamInfo<HostOutput::ParamType>& info) {
                           std::string name = std::get<0>(info.param).mode;
                           for (char& ch : name) {
                             if (ch == '-') ch = '_';
                           }
                           return name + "_" + sinkName(std::get<1>(info.param));
                         });

// Eight threads, 200 rejected calls each, thread t with height 100 + t: every line whole.
// Only where a line leaves as one write (libstdc++ on glibc); elsewhere the plain insertions
// of concurrent calls may interleave, so there is no such case to run (rather than a skip).
#if defined(__GLIBCXX__) && defined(__GLIBC__)
class HostOutputThreads : public testing::TestWithParam<Sink> {};

TEST_P(HostOutputThreads, EveryLineArrivesWhole) {
  const HostRun run = runHost({"threads"}, GetParam());
  ASSERT_EQ(run.status, 0);
  std::map<std::string, int> lines;
  std::istringstream in(run.out);
  for (std::string line; std::getline(in, line);) ++lines[line];
  std::map<std::string, int> expected;
  for (int t = 0; t < 8; ++t) {
    expected["[input params invalid] weight:0 height:" + std::to_string(100 + t) +
             " age:30 adc:500 sex:1"] = 200;
  }
  expected["host printf"] = 1;
  EXPECT_EQ(lines, expected) << "through a " << sinkName(GetParam());
}

INSTANTIATE_TEST_SUITE_P(Sinks, HostOutputThreads, testing::Values(Sink::kPipe, Sink::kFile),
                         [](const testing::TestParamInfo<Sink>& info) {
                           return std::string(sinkName(info.param));
                         });
#endif

}  // namespace
