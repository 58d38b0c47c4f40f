// SPDX-License-Identifier: MIT
// io.cpp - plain POSIX file descriptors: the batch writer needs no stdio buffering of its own.
#include "io.h"

#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <random>

#include "exit_status.h"

namespace corvane::cli {
namespace {

[[noreturn]] void failWriting(int error) {
  throw Failure{exit_status::ioError,
                std::string("cannot write the output: ") + std::strerror(error)};
}

void writeAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      failWriting(errno);
    }
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
}

// The temporary output file, for the signal handler: a fixed buffer, since the handler may
// only make async-signal-safe calls (unlink, signal, raise).
char gTemporary[PATH_MAX];
volatile sig_atomic_t gHaveTemporary = 0;
constexpr int kCleanupSignals[] = {SIGINT, SIGTERM, SIGHUP};

extern "C" void removeTemporaryAndDie(int signal) {
  if (gHaveTemporary) ::unlink(gTemporary);
  ::signal(signal, SIG_DFL);
  ::raise(signal);
}

// Installed once; a signal the caller ignores (nohup's SIGHUP) stays ignored.
void installCleanupHandlers() {
  static bool installed = false;
  if (installed) return;
  installed = true;
  for (int signal : kCleanupSignals) {
    struct sigaction old;
    if (::sigaction(signal, nullptr, &old) == 0 && old.sa_handler == SIG_IGN) continue;
    struct sigaction action {};
    action.sa_handler = removeTemporaryAndDie;
    sigemptyset(&action.sa_mask);
    ::sigaction(signal, &action, nullptr);
  }
}

// The cleanup signals held off while the temporary file changes hands, so the handler never
// sees a half-written name nor removes a file that is already in place.
class SignalsHeld {
 public:
  SignalsHeld() {
    sigset_t set;
    sigemptyset(&set);
    for (int signal : kCleanupSignals) sigaddset(&set, signal);
    ::pthread_sigmask(SIG_BLOCK, &set, &old_);
  }
  ~SignalsHeld() { ::pthread_sigmask(SIG_SETMASK, &old_, nullptr); }

 private:
  sigset_t old_;
};

[[noreturn]] void failCreating(const std::string& path, int error) {
  throw Failure{exit_status::cantCreate, "cannot create " + path + ": " + std::strerror(error)};
}

bool isStdout(const std::string& path) { return path.empty() || path == "-"; }

}  // namespace

InputFile::InputFile(const std::string& path) {
  if (path != "-") {
    fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd_ < 0) {
      throw Failure{exit_status::noInput, "cannot open " + path + ": " + std::strerror(errno)};
    }
  }
  struct stat info;
  if (::fstat(fd_, &info) == 0) {
    if (S_ISDIR(info.st_mode)) {
      if (fd_ != 0) ::close(fd_);
      throw Failure{exit_status::noInput, "cannot open " + (path == "-" ? "standard input" : path) +
                                              ": " + std::strerror(EISDIR)};
    }
    if (S_ISREG(info.st_mode)) size_ = info.st_size;
  }
}

InputFile::~InputFile() {
  if (fd_ != 0) ::close(fd_);
}

OutputFile::OutputFile(const std::string& path) : path_(path) {
  if (isStdout(path)) return;
  struct stat info;
  const bool exists = ::stat(path.c_str(), &info) == 0;
  if (exists && S_ISDIR(info.st_mode)) failCreating(path, EISDIR);
  if (exists && !S_ISREG(info.st_mode)) {
    fd_ = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
    if (fd_ < 0) failCreating(path, errno);
    owned_ = true;
    return;
  }
  const std::size_t slash = path.rfind('/');
  const std::string folder = slash == std::string::npos ? "" : path.substr(0, slash + 1);
  const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  installCleanupHandlers();
  std::random_device seed;
  std::mt19937_64 random((static_cast<std::uint64_t>(seed()) << 32) ^
                         static_cast<std::uint64_t>(::getpid()));
  static const char kLetters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string temporary = folder + "." + name + ".";
    for (int i = 0; i < 8; ++i) temporary += kLetters[random() % 36];
    if (temporary.size() >= sizeof gTemporary) failCreating(path, ENAMETOOLONG);
    SignalsHeld held;
    // O_EXCL: never another run's file; 0666 and the umask, as for any new file.
    fd_ = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd_ < 0) {
      if (errno == EEXIST) continue;
      failCreating(path, errno);
    }
    owned_ = true;
    temporary_ = temporary;
    std::memcpy(gTemporary, temporary.c_str(), temporary.size() + 1);
    gHaveTemporary = 1;
    return;
  }
  failCreating(path, EEXIST);
}

OutputFile::~OutputFile() {
  if (!owned_) return;
  ::close(fd_);
  if (temporary_.empty()) return;
  SignalsHeld held;
  ::unlink(temporary_.c_str());
  gHaveTemporary = 0;
}

void OutputFile::write(std::string_view bytes) { writeAll(fd_, bytes); }

void OutputFile::commit() {
  if (!owned_) return;
  owned_ = false;
  const int closed = ::close(fd_);
  const int error = errno;
  if (temporary_.empty()) {
    if (closed != 0) failWriting(error);
    return;
  }
  SignalsHeld held;
  gHaveTemporary = 0;
  if (closed != 0) {
    ::unlink(temporary_.c_str());
    failWriting(error);
  }
  if (::rename(temporary_.c_str(), path_.c_str()) != 0) {
    const int renameError = errno;
    ::unlink(temporary_.c_str());
    failCreating(path_, renameError);
  }
}

void refuseOutputOverInput(const std::string& outputPath, int inputFd) {
  struct stat output, input;
  if (::fstat(inputFd, &input) != 0 || !S_ISREG(input.st_mode)) return;
  const bool toStdout = isStdout(outputPath);
  if ((toStdout ? ::fstat(1, &output) : ::stat(outputPath.c_str(), &output)) != 0) return;
  if (!S_ISREG(output.st_mode)) return;
  if (output.st_dev != input.st_dev || output.st_ino != input.st_ino) return;
  throw Failure{exit_status::usage, toStdout ? std::string("the standard output is the input file")
                                             : "the output " + outputPath + " is the input file"};
}

void writeStdout(std::string_view text) { writeAll(1, text); }

std::string printable(std::string_view text) {
  static const char hex[] = "0123456789abcdef";
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    const bool c1 = c == 0xc2 && i + 1 < text.size() &&
                    static_cast<unsigned char>(text[i + 1]) >= 0x80 &&
                    static_cast<unsigned char>(text[i + 1]) < 0xa0;
    if (c == '\n') {
      out += "\\n";
    } else if (c == '\r') {
      out += "\\r";
    } else if (c == '\t') {
      out += "\\t";
    } else if (c < 0x20 || c == 0x7f || c1) {
      for (std::size_t k = 0; k < (c1 ? 2u : 1u); ++k) {
        const unsigned char b = static_cast<unsigned char>(text[i + k]);
        out += "\\x";
        out += hex[b >> 4];
        out += hex[b & 15];
      }
      i += c1 ? 1 : 0;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

}  // namespace corvane::cli
