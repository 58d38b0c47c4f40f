// SPDX-License-Identifier: MIT
// process.cpp - fork, exec and a poll loop, so large inputs and outputs cannot deadlock.
#include "process.h"

#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace corvane::test {

const std::string kData = CORVANE_CLI_TEST_DATA;

const std::string& toolPath() {
  // The initialiser runs once even if several threads call it first together, as two concurrent
  // runs may. A change to CORVANE_TOOL after that has no effect, and an empty value counts as
  // unset.
  static const std::string path = [] {
    const char* other = std::getenv("CORVANE_TOOL");
    return std::string(other && *other ? other : CORVANE_TOOL);
  }();
  return path;
}

std::string readFile(const std::string& path) {
  // A file that cannot be opened reads as "", just like an empty one.
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

namespace {

void removeTree(const std::string& path) {
  for (const std::string& name : filesIn(path)) {
    const std::string entry = path + "/" + name;
    struct stat status;
    // lstat, not stat: a symbolic link to a folder is unlinked itself, so the removal never
    // follows it out of the tree.
    if (::lstat(entry.c_str(), &status) == 0 && S_ISDIR(status.st_mode)) {
      removeTree(entry);
    } else {
      ::unlink(entry.c_str());
    }
  }
  ::rmdir(path.c_str());
}

}  // namespace

// One folder per test process: ctest runs the cases in parallel, several builds (presets,
// checkouts) may run at once, and fixed names in the shared temporary folder collided.
const std::string& tempPrefix() {
  static const std::string prefix = [] {
    std::string folder = ::testing::TempDir() + "corvane_cli.XXXXXX";
    if (::mkdtemp(&folder[0]) == nullptr) throw std::runtime_error("mkdtemp failed");
    // A function for atexit can capture nothing, so the path lives in a static. It is constructed
    // before the registration, so it is destroyed only after the handler has run.
    static const std::string removed = folder;
    std::atexit([] { removeTree(removed); });
    return folder + "/";
  }();
  return prefix;
}

std::string writeTemp(const std::string& name, const std::string& text) {
  // The name may include a folder, as in "output/results.csv", but that folder must exist already,
  // so tempFolder comes first.
  const std::string path = tempPrefix() + name;
  std::ofstream(path, std::ios::binary) << text;
  return path;
}

std::string tempFolder(const std::string& name) {
  const std::string path = tempPrefix() + name;
  // A second call with the same name starts from an empty folder again, so a test may call this in
  // a loop.
  for (const std::string& file : filesIn(path)) ::unlink((path + "/" + file).c_str());
  ::rmdir(path.c_str());
  ::mkdir(path.c_str(), 0755);
  return path;
}

std::vector<std::string> filesIn(const std::string& folder) {
  std::vector<std::string> names;
  // A folder that does not exist gives an empty list, which lets tempFolder ask before it has
  // created one.
  if (DIR* dir = ::opendir(folder.c_str())) {
    while (const dirent* entry = ::readdir(dir)) {
      const std::string name = entry->d_name;
      if (name != "." && name != "..") names.push_back(name);
    }
    ::closedir(dir);
  }
  // readdir promises no order; sorting lets tests compare with a fixed list.
  std::sort(names.begin(), names.end());
  return names;
}

std::string describe(const std::vector<std::string>& args) {
  std::string text;
  for (const std::string& a : args) text += " '" + a + "'";
  return text;
}

bool addressSpaceLimitsWork() {
  // Under valgrind the limit would be set by valgrind's own code, before the exec.
  const char* preload = std::getenv("LD_PRELOAD");
  if (preload && std::strstr(preload, "vgpreload")) return false;
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  return false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
  return false;
#else
  return true;
#endif
#else
  return true;
#endif
}

RunResult corvane(std::vector<std::string> args, const RunOptions& options) {
  args.insert(args.begin(), toolPath());
  RunResult result = run(args, options);
  // Checked on every run made through here, whatever the test is about; calling run() directly
  // bypasses it.
  EXPECT_EQ(result.out.find("[input params invalid]"), std::string::npos);
  EXPECT_EQ(result.err.find("[input params invalid]"), std::string::npos);
  return result;
}

namespace {

// In the child, between fork and exec: only async-signal-safe calls.
[[noreturn]] void execChild(const std::vector<std::string>& args, const RunOptions& options,
                            int in, int out, int err) {
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  if (!options.stdinPath.empty()) in = open(options.stdinPath.c_str(), O_RDONLY);
  // A path replaces the pipe made by run(), whose result.out then stays empty.
  if (!options.stdoutPath.empty()) {
    out = open(options.stdoutPath.c_str(),
               O_WRONLY | O_CREAT | (options.appendStdout ? O_APPEND : O_TRUNC), 0644);
  }
  // The copies made by dup2 are not close-on-exec, so just these three survive the exec, while the
  // pipe ends they came from close.
  dup2(in, 0);
  dup2(out, 1);
  dup2(err, 2);
  if (options.nonBlockingStdin) fcntl(0, F_SETFL, fcntl(0, F_GETFL) | O_NONBLOCK);
  // Set after the fork, so it binds the child alone, and kept across the exec.
  if (options.addressSpace != 0) {
    const rlimit limit = {options.addressSpace, options.addressSpace};
    setrlimit(RLIMIT_AS, &limit);
  }
  for (const std::string& variable : options.environment) {
    putenv(const_cast<char*>(variable.c_str()));
  }
  execv(argv[0], argv.data());
  // _exit, not exit: the atexit handlers inherited from the test process would delete its
  // temporary folder.
  _exit(127);
}

int exitStatus(int status) {
  // The shell's convention: exit code 73 stays 73, death by SIGTERM (15) gives 143.
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

}  // namespace

Child startCorvane(std::vector<std::string> args) {
  args.insert(args.begin(), toolPath());
  int in[2];
  if (pipe2(in, O_CLOEXEC) != 0) throw std::runtime_error("pipe");
  const int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
  const pid_t pid = fork();
  if (pid < 0) throw std::runtime_error("fork");
  if (pid == 0) execChild(args, {}, in[0], null, null);
  close(in[0]);
  close(null);
  return {pid, in[1]};
}

int waitFor(Child& child) {
  // Closing the input first gives a child that is still reading its end of input; otherwise the
  // wait could last forever. The -1 prevents a second close.
  if (child.stdinFd >= 0) close(child.stdinFd);
  child.stdinFd = -1;
  int status = 0;
  waitpid(child.pid, &status, 0);
  return exitStatus(status);
}

RunResult run(const std::vector<std::string>& args, const RunOptions& options) {
  // Close-on-exec: a child started from another thread meanwhile must not hold these open.
  int in[2], out[2], err[2];
  if (pipe2(in, O_CLOEXEC) != 0 || pipe2(out, O_CLOEXEC) != 0 || pipe2(err, O_CLOEXEC) != 0) {
    throw std::runtime_error("pipe");
  }
  // A terminal as a user's shell gives one, holding Ctrl-D: in canonical mode, the end of input.
  int terminal = -1, terminalSide = -1;
  if (options.terminalStdin) {
    terminal = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (terminal < 0 || grantpt(terminal) != 0 || unlockpt(terminal) != 0) {
      throw std::runtime_error("posix_openpt");
    }
    terminalSide = open(ptsname(terminal), O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (terminalSide < 0 || write(terminal, "\x04", 1) != 1) {
      throw std::runtime_error("pty");
    }
  }
  const pid_t pid = fork();
  if (pid < 0) throw std::runtime_error("fork");
  if (pid == 0) execChild(args, options, terminalSide >= 0 ? terminalSide : in[0], out[1], err[1]);
  if (terminalSide >= 0) close(terminalSide);
  // The child's ends must be closed here too: while this process held out[1] or err[1], read would
  // never report the end and the loop below would not finish.
  close(in[0]);
  close(out[1]);
  close(err[1]);
  // Writing to a child that has closed its input then fails with EPIPE instead of killing the test
  // process.
  signal(SIGPIPE, SIG_IGN);

  RunResult result;
  std::size_t written = 0;
  int inFd = in[1];
  if (options.input.empty()) {
    close(inFd);
    inFd = -1;
  } else {
    // A blocking write of a large input could stall here while the child is itself stalled on a
    // full output pipe that nobody reads.
    fcntl(inFd, F_SETFL, O_NONBLOCK);
  }
  const auto inputFrom =
      std::chrono::steady_clock::now() + std::chrono::milliseconds(options.inputDelayMs);
  int outFd = out[0], errFd = err[0];
  char buffer[65536];
  while (inFd >= 0 || outFd >= 0 || errFd >= 0) {
    const bool waiting = std::chrono::steady_clock::now() < inputFrom;
    // poll skips negative descriptors and leaves their revents 0, so a closed stream, or input
    // still being delayed, needs no separate case.
    pollfd fds[3] = {{waiting ? -1 : inFd, POLLOUT, 0}, {outFd, POLLIN, 0}, {errFd, POLLIN, 0}};
    // During the delay poll wakes every 10 ms to look at the clock again; afterwards it waits
    // without limit.
    if (poll(fds, 3, waiting ? 10 : -1) < 0) {
      if (errno == EINTR) continue;
      throw std::runtime_error("poll");
    }
    if (inFd >= 0 && fds[0].revents) {
      const ssize_t n = write(inFd, options.input.data() + written, options.input.size() - written);
      if (n > 0) written += static_cast<std::size_t>(n);
      // Any error but a full pipe counts as everything written, so the input is closed just below.
      if (n < 0 && errno != EAGAIN) written = options.input.size();  // the child closed it
      if (written == options.input.size()) {
        close(inFd);
        inFd = -1;
      }
    }
    int* readers[2] = {&outFd, &errFd};
    std::string* sinks[2] = {&result.out, &result.err};
    for (int i = 0; i < 2; ++i) {
      // Any event counts, not just POLLIN: a hang-up without data must reach the read that returns
      // 0 and closes the stream.
      if (*readers[i] < 0 || !fds[i + 1].revents) continue;
      const ssize_t n = read(*readers[i], buffer, sizeof buffer);
      if (n > 0) {
        sinks[i]->append(buffer, static_cast<std::size_t>(n));
      } else if (n == 0 || errno != EINTR) {
        close(*readers[i]);
        *readers[i] = -1;
      }
    }
  }
  int status = 0;
  // Reaped only once both outputs have ended, since a child blocked on a full pipe would never
  // exit.
  waitpid(pid, &status, 0);
  // Kept open until the child is gone, because closing this side hangs up the terminal it reads
  // from.
  if (terminal >= 0) close(terminal);
  result.status = exitStatus(status);
  return result;
}

}  // namespace corvane::test
