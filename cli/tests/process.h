// SPDX-License-Identifier: MIT
// process.h - runs the tool as a real process, with given standard input, and captures what
// it writes; and the small file helpers the tests share.
#ifndef CORVANE_CLI_TESTS_PROCESS_H
#define CORVANE_CLI_TESTS_PROCESS_H

#include <sys/types.h>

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
  std::string stdinPath;   // when set, standard input is this file instead of a pipe
  std::string stdoutPath;  // when set, standard output goes to this file instead of a pipe
  bool appendStdout = false;       // opened for appending (>>), not truncated (>)
  bool nonBlockingStdin = false;   // the pipe's read end is O_NONBLOCK in the child
  int inputDelayMs = 0;            // before the first byte of input is written
  unsigned long long addressSpace = 0;  // RLIMIT_AS of the child, when not 0
  std::vector<std::string> environment;  // NAME=value added to the child's
  bool terminalStdin = false;  // standard input is a new terminal (a pty) holding only an EOF
};

RunResult run(const std::vector<std::string>& args, const RunOptions& options = {});

// Runs the corvane tool with args, and checks that the library's diagnostic line for a
// rejected call reached neither of its output streams.
RunResult corvane(std::vector<std::string> args, const RunOptions& options = {});

// The tool started and left running, for tests that signal it: its standard input is a pipe
// held open by stdinFd; its standard output and error go to /dev/null.
struct Child {
  pid_t pid = -1;
  int stdinFd = -1;
};
Child startCorvane(std::vector<std::string> args);
int waitFor(Child& child);  // closes its input; the exit status, or 128 + the signal

// Whether a limit on the address space means what it says: ASan and TSan reserve terabytes.
bool addressSpaceLimitsWork();

extern const std::string kData;  // cli/tests/data

// The tool the tests run: CORVANE_TOOL from the environment when set (another build of it, such
// as the WebAssembly one under Node through a wrapper script), else the one built beside them.
const std::string& toolPath();

// This process's own temporary folder, with a trailing "/", removed when the process exits.
const std::string& tempPrefix();

std::string readFile(const std::string& path);
std::string writeTemp(const std::string& name, const std::string& text);  // returns the path
std::string tempFolder(const std::string& name);  // a new, empty folder; returns its path
std::vector<std::string> filesIn(const std::string& folder);  // names, sorted
std::string describe(const std::vector<std::string>& args);   // for failure messages

}  // namespace corvane::test

#endif  // CORVANE_CLI_TESTS_PROCESS_H
