// SPDX-License-Identifier: MIT
// terminal_test.cpp - the tool where people watch it: messages and reports on a terminal,
// the progress line beside the rows, rows from a slow pipe, and standard output closed or
// full. Terminals are real ones (a pseudo-terminal), and so are the processes.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <vector>

#include "process.h"

namespace corvane::test {
namespace {

struct TerminalRun {
  int status = -1;
  std::string terminal;  // what the terminal showed
  std::string out;       // standard output, when it is a pipe
};

// The tool with its standard error (and standard output, unless outToPipe) on a terminal.
TerminalRun onTerminal(std::vector<std::string> args, bool outToPipe) {
  args.insert(args.begin(), toolPath());
  int out[2] = {-1, -1};
  if (outToPipe && pipe(out) != 0) throw std::runtime_error("pipe");
  int master = -1;
  const pid_t pid = forkpty(&master, nullptr, nullptr, nullptr);
  if (pid < 0) throw std::runtime_error("forkpty");
  if (pid == 0) {
    if (outToPipe) dup2(out[1], 1);
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    execv(argv[0], argv.data());
    _exit(127);
  }
  if (outToPipe) close(out[1]);
  TerminalRun run;
  char buffer[65536];
  int fds[2] = {master, outToPipe ? out[0] : -1};
  std::string* sinks[2] = {&run.terminal, &run.out};
  while (fds[0] >= 0 || fds[1] >= 0) {
    pollfd polled[2] = {{fds[0], POLLIN, 0}, {fds[1], POLLIN, 0}};
    if (poll(polled, 2, -1) < 0) break;
    for (int i = 0; i < 2; ++i) {
      if (fds[i] < 0 || !polled[i].revents) continue;
      const ssize_t n = read(fds[i], buffer, sizeof buffer);
      if (n > 0) {
        sinks[i]->append(buffer, static_cast<std::size_t>(n));
      } else {
        close(fds[i]);  // EIO on the terminal once the child is gone
        fds[i] = -1;
      }
    }
  }
  int status = 0;
  waitpid(pid, &status, 0);
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return run;
}

// A Latin-1 file of rows; each é becomes two bytes of UTF-8.
std::string latin1File(int rows) {
  std::string text = "note,weight,height,age,adc,sex\n";
  text.reserve(static_cast<std::size_t>(rows) * 19);
  for (int i = 0; i < rows; ++i) text += "\xe9\xe9,70,175,30,500,1\n";
  return writeTemp("progress" + std::to_string(rows) + ".csv", text);
}

TEST(Terminal, TheProgressLineNeverMixesWithTheRows) {
  // Rows and messages on one terminal: no progress line, which would be spliced into rows.
  // The terminal is slow to take the rows, so the run lasts long enough to draw one.
  const TerminalRun together =
      onTerminal({"batch", latin1File(100000), "--encoding", "latin1", "--jobs", "1"}, false);
  EXPECT_EQ(together.status, 0);
  EXPECT_EQ(together.terminal.find("\033[K"), std::string::npos) << "a progress line was drawn";
  // Rows into a pipe: the progress line on the terminal, never past 100 %, though the rows
  // take more bytes than the file.
  const TerminalRun apart =
      onTerminal({"batch", latin1File(2000000), "--encoding", "latin1", "--jobs", "1"}, true);
  EXPECT_EQ(apart.status, 0);
  std::size_t lines = 0;
  for (std::size_t at = apart.terminal.find(" %"); at != std::string::npos;
       at = apart.terminal.find(" %", at + 1)) {
    const std::size_t start = apart.terminal.rfind(", ", at) + 2;
    const int percent = std::stoi(apart.terminal.substr(start, at - start));
    EXPECT_LE(percent, 100) << apart.terminal.substr(start - 40, 60);
    ++lines;
  }
  EXPECT_GT(lines, 0u) << "no progress line on the terminal:\n" << apart.terminal;
  EXPECT_EQ(apart.out.find("\033"), std::string::npos);
}

// Cells and options reach a terminal escaped: ESC, and a lone 0x9b (CSI to a terminal that
// reads 8-bit controls), as the UTF-8 C1 controls are.
TEST(Terminal, MessagesAndReportsAreEscaped) {
  const std::string file = writeTemp("escapes.csv",
                                     "weight,height,age,adc,sex,fatPercent\n"
                                     "70,175,30,500,1,\"\x9b"
                                     "2J\"\n70,175,30,500,1,\"\xc2\x9b"
                                     "2J\"\n");
  const std::vector<std::vector<std::string>> runs = {
      {"--locale", "x\x1b[2J", "explain"},
      {"batch", "--format", "x\x1b[2J"},
      {"batch", "-d", "\x1b[2J"},
      {"batch", "--jobs", "\x1b[2J"},
      {"check", file},
  };
  for (const std::vector<std::string>& args : runs) {
    const RunResult r = corvane(args);
    for (const std::string* text : {&r.out, &r.err}) {
      for (const char bad : {'\x1b', '\x9b'}) {
        EXPECT_EQ(text->find(bad), std::string::npos) << describe(args) << "\n" << *text;
      }
    }
  }
  const RunResult check = corvane({"check", file});
  EXPECT_NE(check.out.find("\\x9b2J"), std::string::npos) << check.out;
  EXPECT_NE(check.out.find("\\xc2\\x9b2J"), std::string::npos) << check.out;
}

// A row that came through a slow pipe is written within a second or so, not once 64 KiB
// have gathered: the input stays open, and the row must come out all the same.
TEST(Terminal, RowsFromASlowPipeComeOutWhileItIsOpen) {
  int in[2], out[2];
  ASSERT_EQ(pipe(in), 0);
  ASSERT_EQ(pipe(out), 0);
  const pid_t pid = fork();
  if (pid == 0) {
    dup2(in[0], 0);
    dup2(out[1], 1);
    close(in[1]);
    close(out[0]);
    execl(toolPath().c_str(), toolPath().c_str(), "batch", "-q", static_cast<char*>(nullptr));
    _exit(127);
  }
  close(in[0]);
  close(out[1]);
  const std::string rows = "id,weight,height,age,adc,sex\nfirst,70,175,30,500,1\n";
  ASSERT_EQ(write(in[1], rows.data(), rows.size()), static_cast<ssize_t>(rows.size()));
  std::string got;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (got.find("\nfirst,") == std::string::npos && std::chrono::steady_clock::now() < deadline) {
    pollfd readable = {out[0], POLLIN, 0};
    if (poll(&readable, 1, 100) <= 0) continue;
    char buffer[4096];
    const ssize_t n = read(out[0], buffer, sizeof buffer);
    if (n <= 0) break;
    got.append(buffer, static_cast<std::size_t>(n));
  }
  EXPECT_NE(got.find("\nfirst,70,175,30,500,1,"), std::string::npos) << "nothing came out:\n"
                                                                     << got;
  close(in[1]);
  int status = 0;
  waitpid(pid, &status, 0);
  close(out[0]);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

// Standard output closed, or full: said as such, exit 74, by every command alike.
TEST(Terminal, AClosedOrFullStandardOutput) {
  const std::string mixed = kData + "/mixed.csv";
  struct Case {
    std::vector<std::string> args;
    const char* redirect;
    const char* message;
  } cases[] = {
      {{"batch", mixed, "-q"}, ">&-", "cannot write the output: the standard output is closed"},
      {{"compute", "-w", "70", "-H", "175", "-a", "30", "-i", "500", "-s", "m"},
       ">&-",
       "cannot write the output: the standard output is closed"},
      {{"--version"}, ">/dev/full", "cannot write the output: No space left on device"},
      {{"--help"}, ">/dev/full", "cannot write the output: No space left on device"},
      {{"explain"}, ">/dev/full", "cannot write the output: No space left on device"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> command = {
        "/bin/sh", "-c", std::string("exec \"$0\" \"$@\" ") + c.redirect, toolPath()};
    command.insert(command.end(), c.args.begin(), c.args.end());
    const RunResult r = run(command);
    EXPECT_EQ(r.status, 74) << describe(c.args) << " " << c.redirect << "\n" << r.err;
    EXPECT_EQ(r.err, std::string("corvane: ") + c.message + "\n") << describe(c.args);
  }
}

}  // namespace
}  // namespace corvane::test
