// SPDX-License-Identifier: MIT
// io.cpp - plain file descriptors: the batch writer needs no stdio buffering of its own. POSIX
// and the Windows C runtime differ in a few names, in text mode, in signals and in renaming
// over a file, handled here only.
#include "io.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <random>

#include "exit_status.h"

#if defined(_WIN32)
#include <io.h>
#include <process.h>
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

static int removePath(const std::string& path) { return _wunlink(widePath(path).c_str()); }

// The kind of file a path names: 0 none, else its S_IFMT bits.
static unsigned fileType(const std::string& path) {
  struct _stat64 info;
  return _wstat64(widePath(path).c_str(), &info) == 0 ? (info.st_mode & _S_IFMT) : 0;
}
#else
#include <poll.h>
#include <unistd.h>
constexpr int kOpenFlags = O_CLOEXEC;

static int openPath(const std::string& path, int flags, int mode = 0) {
  return ::open(path.c_str(), flags, mode);
}

static int removePath(const std::string& path) { return ::unlink(path.c_str()); }

static unsigned fileType(const std::string& path) {
  struct stat info;
  return ::stat(path.c_str(), &info) == 0 ? (info.st_mode & S_IFMT) : 0;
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

[[noreturn]] void failCreating(const std::string& path, int error) {
  throw Failure{exit_status::cantCreate, "cannot create " + path + ": " + std::strerror(error)};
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

bool isStdout(const std::string& path) { return path.empty() || path == "-"; }

// The temporary output file, for the signal handler: a fixed buffer, since the handler may
// only make async-signal-safe calls (unlink, signal, raise).
#if defined(_WIN32)
wchar_t gTemporary[4096];
#define CORVANE_UNLINK_TEMPORARY() _wunlink(gTemporary)
#else
char gTemporary[4096];
#define CORVANE_UNLINK_TEMPORARY() ::unlink(gTemporary)
#endif
volatile sig_atomic_t gHaveTemporary = 0;

bool rememberTemporary(const std::string& path) {
#if defined(_WIN32)
  const std::wstring name = widePath(path);
#else
  const std::string& name = path;
#endif
  if (name.size() >= sizeof gTemporary / sizeof gTemporary[0]) return false;
  std::memcpy(gTemporary, name.c_str(), (name.size() + 1) * sizeof gTemporary[0]);
  gHaveTemporary = 1;
  return true;
}

#if defined(_WIN32)
constexpr int kCleanupSignals[] = {SIGINT, SIGTERM};
#else
constexpr int kCleanupSignals[] = {SIGINT, SIGTERM, SIGHUP};
#endif

extern "C" void removeTemporaryAndDie(int signal) {
  if (gHaveTemporary) CORVANE_UNLINK_TEMPORARY();
  ::signal(signal, SIG_DFL);
  ::raise(signal);
}

// Installed once; a signal the caller ignores (nohup's SIGHUP) stays ignored.
void installCleanupHandlers() {
  static bool installed = false;
  if (installed) return;
  installed = true;
  for (int signal : kCleanupSignals) {
#if defined(_WIN32)
    ::signal(signal, removeTemporaryAndDie);
#else
    struct sigaction old;
    if (::sigaction(signal, nullptr, &old) == 0 && old.sa_handler == SIG_IGN) continue;
    struct sigaction action {};
    action.sa_handler = removeTemporaryAndDie;
    sigemptyset(&action.sa_mask);
    ::sigaction(signal, &action, nullptr);
#endif
  }
}

// The cleanup signals held off while the temporary file changes hands, so the handler never
// sees a half-written name nor removes a file that is already in place.
class SignalsHeld {
 public:
#if defined(_WIN32)
  SignalsHeld() {}
#else
  SignalsHeld() {
    sigset_t set;
    sigemptyset(&set);
    for (int signal : kCleanupSignals) sigaddset(&set, signal);
    ::pthread_sigmask(SIG_BLOCK, &set, &old_);
  }
  ~SignalsHeld() { ::pthread_sigmask(SIG_SETMASK, &old_, nullptr); }

 private:
  sigset_t old_;
#endif
};

bool replaceFile(const std::string& from, const std::string& to) {
#if defined(_WIN32)
  // rename() refuses an existing target on Windows.
  if (MoveFileExW(widePath(from).c_str(), widePath(to).c_str(), MOVEFILE_REPLACE_EXISTING)) {
    return true;
  }
  errno = EACCES;
  return false;
#else
  return ::rename(from.c_str(), to.c_str()) == 0;
#endif
}

#if defined(_WIN32)
// st_ino is always 0 on Windows: the volume and the file index say which file it is.
bool sameDiskFile(HANDLE a, HANDLE b) {
  if (a == INVALID_HANDLE_VALUE || b == INVALID_HANDLE_VALUE) return false;
  if (GetFileType(a) != FILE_TYPE_DISK || GetFileType(b) != FILE_TYPE_DISK) return false;
  BY_HANDLE_FILE_INFORMATION x, y;
  if (!GetFileInformationByHandle(a, &x) || !GetFileInformationByHandle(b, &y)) return false;
  if ((x.dwFileAttributes | y.dwFileAttributes) & FILE_ATTRIBUTE_DIRECTORY) return false;
  return x.dwVolumeSerialNumber == y.dwVolumeSerialNumber && x.nFileIndexHigh == y.nFileIndexHigh &&
         x.nFileIndexLow == y.nFileIndexLow;
}
#endif

}  // namespace

InputFile::InputFile(const std::string& path) {
  if (path != "-") {
    fd_ = openPath(path, O_RDONLY | kOpenFlags);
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

OutputFile::OutputFile(const std::string& given) : path_(given) {
  if (isStdout(given)) return;
#if !defined(_WIN32)
  // Renaming over a symbolic link would replace the link, not the file it names: the results
  // go beside and over the file itself.
  struct stat link;
  if (::lstat(given.c_str(), &link) == 0 && S_ISLNK(link.st_mode)) {
    if (char* resolved = ::realpath(given.c_str(), nullptr)) {
      path_ = resolved;
      std::free(resolved);
    }
  }
#endif
  const std::string& path = path_;
  const unsigned type = fileType(path);
  if (type == S_IFDIR) failCreating(path, EISDIR);
  if (type != 0 && type != S_IFREG) {
    fd_ = openPath(path, O_WRONLY | kOpenFlags);
    if (fd_ < 0) failCreating(path, errno);
    owned_ = true;
    return;
  }
  const std::size_t slash = path.find_last_of("/\\");
  const std::string folder = slash == std::string::npos ? "" : path.substr(0, slash + 1);
  const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  installCleanupHandlers();
  std::random_device device;
  std::mt19937_64 random(
      (static_cast<std::uint64_t>(device()) << 32) ^ static_cast<std::uint64_t>(::getpid()) ^
      static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()));
  static const char kLetters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string temporary = folder + "." + name + ".";
    for (int i = 0; i < 8; ++i) temporary += kLetters[random() % 36];
    SignalsHeld held;
    // O_EXCL: never another run's file; 0666 and the umask, as for any new file.
    fd_ = openPath(temporary, O_WRONLY | O_CREAT | O_EXCL | kOpenFlags, 0666);
    if (fd_ < 0) {
      if (errno == EEXIST) continue;
      failCreating(path, errno);
    }
    owned_ = true;
    temporary_ = temporary;
    reserving_ = true;
    if (!rememberTemporary(temporary)) failCreating(path, ENAMETOOLONG);
#if !defined(_WIN32)
    // The results replace the old file's contents, not its permissions: a results file kept
    // private (0600: these are health data) must not become readable by everyone.
    struct stat existing;
    if (type == S_IFREG && ::stat(path.c_str(), &existing) == 0) {
      ::fchmod(fd_, existing.st_mode & 07777);
    }
#endif
    return;
  }
  failCreating(path, EEXIST);
}

OutputFile::~OutputFile() {
  if (!owned_) return;
  ::close(fd_);
  if (temporary_.empty()) return;
  SignalsHeld held;
  removePath(temporary_);
  gHaveTemporary = 0;
}

void OutputFile::write(std::string_view bytes) {
#if defined(__linux__)
  if (reserving_ && written_ + bytes.size() > reserved_) {
    // Past the file's end, so its size and contents stay what the writes make them. Where the
    // file system cannot reserve (or has no room), the writes go on as they would without.
    constexpr std::uint64_t kStep = 16u << 20;
    const std::uint64_t length = std::max<std::uint64_t>(kStep, bytes.size());
    asked_ = true;
    if (::fallocate(fd_, FALLOC_FL_KEEP_SIZE, static_cast<off_t>(reserved_),
                    static_cast<off_t>(length)) == 0) {
      reserved_ += length;
    } else {
      reserving_ = false;
    }
  }
  written_ += bytes.size();
#endif
  writeAll(fd_, bytes);
}

void OutputFile::commit() {
  if (!owned_) return;
  owned_ = false;
#if defined(__linux__)
  // Gives back the reserved blocks past the end, those of a reservation that failed part way
  // too. Should it fail, the file is still whole and only holds some unused blocks, which is
  // no reason to fail the run. (A cast to void does not quiet glibc's warn_unused_result.)
  if (asked_ && ::ftruncate(fd_, static_cast<off_t>(written_)) != 0) {
  }
#endif
  const int closed = ::close(fd_);
  const int error = errno;
  if (temporary_.empty()) {
    if (closed != 0) failWriting(error);
    return;
  }
  SignalsHeld held;
  gHaveTemporary = 0;
  if (closed != 0) {
    removePath(temporary_);
    failWriting(error);
  }
  if (!replaceFile(temporary_, path_)) {
    const int renameError = errno;
    removePath(temporary_);
    failCreating(path_, renameError);
  }
}

void refuseOutputOverInput(const std::string& outputPath, int inputFd) {
  const bool toStdout = isStdout(outputPath);
#if defined(_WIN32)
  const HANDLE input = reinterpret_cast<HANDLE>(_get_osfhandle(inputFd));
  HANDLE output = INVALID_HANDLE_VALUE;
  if (toStdout) {
    output = reinterpret_cast<HANDLE>(_get_osfhandle(1));
  } else {
    output = CreateFileW(widePath(outputPath).c_str(), 0,
                         FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                         OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  }
  const bool same = sameDiskFile(output, input);
  if (!toStdout && output != INVALID_HANDLE_VALUE) CloseHandle(output);
  if (!same) return;
#else
  struct stat output, input;
  if (::fstat(inputFd, &input) != 0 || !S_ISREG(input.st_mode)) return;
  if ((toStdout ? ::fstat(1, &output) : ::stat(outputPath.c_str(), &output)) != 0) return;
  if (!S_ISREG(output.st_mode)) return;
  if (output.st_dev != input.st_dev || output.st_ino != input.st_ino) return;
#endif
  throw Failure{exit_status::usage, toStdout ? std::string("the standard output is the input file")
                                             : "the output " + outputPath + " is the input file"};
}

long long readSome(int fd, char* buffer, std::size_t size) {
  const std::size_t n = size < kMaxTransfer ? size : kMaxTransfer;
  for (;;) {
    const long long got = ::read(fd, buffer, static_cast<unsigned>(n));
    if (got >= 0) return got;
    if (errno == EINTR) continue;
#if !defined(_WIN32)
    if (errno == EAGAIN || errno == EWOULDBLOCK) {
      pollfd readable = {fd, POLLIN, 0};
      ::poll(&readable, 1, -1);
      continue;
    }
#endif
    return got;
  }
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
