// process.h - runs a program with given standard input and captures what it writes.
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

}  // namespace corvane::test

#endif  // CORVANE_CLI_TESTS_PROCESS_H
