// SPDX-License-Identifier: MIT
// io.cpp - plain POSIX file descriptors: the batch writer needs no stdio buffering of its own.
#include "io.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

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

}  // namespace

InputFile::InputFile(const std::string& path) {
  if (path != "-") {
    fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd_ < 0) {
      throw Failure{exit_status::noInput, "cannot open " + path + ": " + std::strerror(errno)};
    }
  }
  struct stat info;
  if (::fstat(fd_, &info) == 0 && S_ISREG(info.st_mode)) size_ = info.st_size;
}

InputFile::~InputFile() {
  if (fd_ != 0) ::close(fd_);
}

OutputFile::OutputFile(const std::string& path) {
  if (!path.empty() && path != "-") {
    fd_ = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd_ < 0) {
      throw Failure{exit_status::ioError, "cannot create " + path + ": " + std::strerror(errno)};
    }
    owned_ = true;
  }
}

OutputFile::~OutputFile() {
  if (owned_) ::close(fd_);
}

void OutputFile::write(std::string_view bytes) { writeAll(fd_, bytes); }

void OutputFile::close() {
  if (!owned_) return;
  owned_ = false;
  if (::close(fd_) != 0) failWriting(errno);
}

bool isSameFile(const std::string& path, int fd) {
  struct stat named, opened;
  if (path.empty() || path == "-") return false;
  if (::stat(path.c_str(), &named) != 0 || ::fstat(fd, &opened) != 0) return false;
  return named.st_dev == opened.st_dev && named.st_ino == opened.st_ino;
}

void writeStdout(std::string_view text) { writeAll(1, text); }

}  // namespace corvane::cli
