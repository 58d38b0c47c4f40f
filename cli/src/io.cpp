// SPDX-License-Identifier: MIT
// io.cpp - plain file descriptors: the batch writer needs no stdio buffering of its own. POSIX
// and the Windows C runtime differ in a few names and in text mode, handled here only.
#include "io.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <climits>
#include <cstring>

#include "exit_status.h"

#if defined(_WIN32)
#include <io.h>
#include <windows.h>
// Binary, or the C runtime turns every \n into \r\n and stops reading at a Ctrl-Z byte; not
// inherited, as O_CLOEXEC gives on POSIX.
constexpr int kOpenFlags = O_BINARY | O_NOINHERIT;

// Paths come in UTF-8 (see main.cpp); the narrow open would read them in the ANSI code page.
static std::wstring widePath(const std::string& path) {
  const int size = MultiByteToWideChar(CP_UTF8, 0, path.c_str(), -1, nullptr, 0);
  std::wstring wide(size > 0 ? static_cast<std::size_t>(size) : 1, L'\0');
  MultiByteToWideChar(CP_UTF8, 0, path.c_str(), -1, wide.data(), size);
  wide.resize(wide.size() - 1);
  return wide;
}

static int openPath(const std::string& path, int flags, int mode = 0) {
  return _wopen(widePath(path).c_str(), flags, mode);
}
#else
#include <unistd.h>
constexpr int kOpenFlags = O_CLOEXEC;

static int openPath(const std::string& path, int flags, int mode = 0) {
  return ::open(path.c_str(), flags, mode);
}
#endif

namespace corvane::cli {
namespace {

// The Windows runtime's read and write take an unsigned int count.
constexpr std::size_t kMaxTransfer = INT_MAX / 2 + 1;

[[noreturn]] void failWriting(int error) {
  throw Failure{exit_status::ioError,
                std::string("cannot write the output: ") + std::strerror(error)};
}

void writeAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const std::size_t size = bytes.size() < kMaxTransfer ? bytes.size() : kMaxTransfer;
    const auto n = ::write(fd, bytes.data(), static_cast<unsigned>(size));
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
    fd_ = openPath(path, O_RDONLY | kOpenFlags);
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
    fd_ = openPath(path, O_WRONLY | O_CREAT | O_TRUNC | kOpenFlags, 0666);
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

#if defined(_WIN32)
// st_ino is always 0 on Windows: the volume and the file index say which file it is.
bool isSameFile(const std::string& path, int fd) {
  if (path.empty() || path == "-") return false;
  const HANDLE opened = reinterpret_cast<HANDLE>(_get_osfhandle(fd));
  const HANDLE named =
      CreateFileW(widePath(path).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                  nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (opened == INVALID_HANDLE_VALUE || named == INVALID_HANDLE_VALUE) {
    if (named != INVALID_HANDLE_VALUE) CloseHandle(named);
    return false;
  }
  BY_HANDLE_FILE_INFORMATION a, b;
  const bool known =
      GetFileInformationByHandle(named, &a) && GetFileInformationByHandle(opened, &b);
  CloseHandle(named);
  return known && a.dwVolumeSerialNumber == b.dwVolumeSerialNumber &&
         a.nFileIndexHigh == b.nFileIndexHigh && a.nFileIndexLow == b.nFileIndexLow;
}
#else
bool isSameFile(const std::string& path, int fd) {
  struct stat named, opened;
  if (path.empty() || path == "-") return false;
  if (::stat(path.c_str(), &named) != 0 || ::fstat(fd, &opened) != 0) return false;
  return named.st_dev == opened.st_dev && named.st_ino == opened.st_ino;
}
#endif

long long readSome(int fd, char* buffer, std::size_t size) {
  const std::size_t n = size < kMaxTransfer ? size : kMaxTransfer;
  long long got;
  do {
    got = ::read(fd, buffer, static_cast<unsigned>(n));
  } while (got < 0 && errno == EINTR);
  return got;
}

void useBinaryStandardStreams() {
#if defined(_WIN32)
  _setmode(0, _O_BINARY);
  _setmode(1, _O_BINARY);
#endif
}

bool isTerminal(int fd) {
#if defined(_WIN32)
  return _isatty(fd) != 0;
#else
  return ::isatty(fd) != 0;
#endif
}

void writeStdout(std::string_view text) { writeAll(1, text); }

}  // namespace corvane::cli
