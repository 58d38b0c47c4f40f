// SPDX-License-Identifier: MIT
// process.h - runs the tool as a real process, with given standard input, and captures what
// it writes; and the small file helpers the tests share.
#ifndef CORVANE_CLI_TESTS_PROCESS_H
#define CORVANE_CLI_TESTS_PROCESS_H

#include <string>
#include <vector>

namespace corvane::test {

struct RunResult {
  int status = -1;  // the exit status, or 128 + the signal
  std::string out;
  std::string err;
};

struct RunOptions {
  std::string input;       // written to the program's standard input through a pipe
  std::string stdoutPath;  // when set, standard output goes to this file instead of a pipe
};

RunResult run(const std::vector<std::string>& args, const RunOptions& options = {});

// Runs the corvane tool with args, and checks that the library's diagnostic line for a
// rejected call reached neither of its output streams.
RunResult corvane(std::vector<std::string> args, const RunOptions& options = {});

extern const std::string kData;  // cli/tests/data

std::string readFile(const std::string& path);
std::string writeTemp(const std::string& name, const std::string& text);  // returns the path
std::string describe(const std::vector<std::string>& args);               // for failure messages

}  // namespace corvane::test

#endif  // CORVANE_CLI_TESTS_PROCESS_H
