// SPDX-License-Identifier: MIT
// platform_posix.cpp - the platform interface on Linux, the BSDs and macOS.
#include <fcntl.h>
#include <iconv.h>
#include <langinfo.h>
#include <locale.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <thread>

#if defined(__GLIBC__)
#include <malloc.h>
#endif
#if defined(__EMSCRIPTEN__)
#include <emscripten.h>
#endif

#include "platform.h"

#if defined(__EMSCRIPTEN__)
// Under Node no signal handler of the program's can run while it computes or waits for input
// (it never returns to the event loop): the host runs it in a worker thread and removes the
// temporary file itself on a signal (cli/wasm/node_main.mjs). This tells the host its name,
// or null once there is none.
EM_JS(void, corvaneTemporary, (const char* path), {
  if (Module["corvaneTemporary"]) Module["corvaneTemporary"](path ? UTF8ToString(path) : null);
});
// The host's side of SignalsHeld: pthread_sigmask does nothing there, and the host's handler
// runs on another thread, late. Holding first lets it take a signal already sent, then keeps
// it out until release.
EM_JS(void, corvaneHoldSignals, (void), {
  if (Module["corvaneHoldSignals"]) Module["corvaneHoldSignals"]();
});
EM_JS(void, corvaneReleaseSignals, (void), {
  if (Module["corvaneReleaseSignals"]) Module["corvaneReleaseSignals"]();
});
#endif

namespace corvane::cli::platform {
namespace {

Kind kindOfMode(mode_t mode) {
  if (S_ISREG(mode)) return Kind::regular;
  if (S_ISDIR(mode)) return Kind::folder;
  return Kind::other;
}

// The temporary output file, for the signal handler: a fixed buffer, since the handler may
// only make async-signal-safe calls (unlink, signal, raise).
char gTemporary[4096];
volatile sig_atomic_t gHaveTemporary = 0;

constexpr int kCleanupSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};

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

bool sameStat(const struct stat& a, const struct stat& b) {
  return S_ISREG(a.st_mode) && S_ISREG(b.st_mode) && a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

}  // namespace

namespace {

// A file opened while a standard descriptor is closed (batch in.csv >&-) would take its
// number and pass for it: moved above them.
int aboveStandard(int fd) {
  if (fd < 0 || fd > 2) return fd;
  const int moved = ::fcntl(fd, F_DUPFD_CLOEXEC, 3);
  const int error = errno;
  ::close(fd);
  errno = error;
  return moved;
}

}  // namespace

int openForReading(const std::string& path) {
  return aboveStandard(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
}

int openForWriting(const std::string& path) {
  return aboveStandard(::open(path.c_str(), O_WRONLY | O_CLOEXEC));
}

int createNew(const std::string& path) {
  return aboveStandard(::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
}

int createTemporary(const std::string& path) { return createNew(path); }

bool keepTemporary(int) { return true; }

int closeFile(int fd) { return ::close(fd); }

int removeFile(const std::string& path) { return ::unlink(path.c_str()); }

bool replaceFile(const std::string& from, const std::string& to) {
  return ::rename(from.c_str(), to.c_str()) == 0;
}

Kind kindOf(const std::string& path) {
  struct stat info;
  return ::stat(path.c_str(), &info) == 0 ? kindOfMode(info.st_mode) : Kind::none;
}

Kind kindOf(int fd, long long* size) {
  *size = -1;
  struct stat info;
  if (::fstat(fd, &info) != 0) return Kind::none;
  if (S_ISREG(info.st_mode)) *size = info.st_size;
  return kindOfMode(info.st_mode);
}

int followLinks(const std::string& path, std::string& target, std::string& why) {
  // As many links as Linux follows in one lookup before it says ELOOP.
  constexpr int kMostLinks = 40;
  target = path;
  for (int hop = 0; hop <= kMostLinks; ++hop) {
    struct stat link;
    if (::lstat(target.c_str(), &link) != 0 || !S_ISLNK(link.st_mode)) return 0;
    const std::size_t slash = target.find_last_of('/');
    const std::string folder = slash == std::string::npos ? "." : target.substr(0, slash + 1);
    struct stat holder;
    if (::stat(folder.c_str(), &holder) != 0) return errno;
    const bool shared = (holder.st_mode & S_ISVTX) && (holder.st_mode & S_IWOTH);
    if (shared && link.st_uid != ::geteuid() && link.st_uid != holder.st_uid) {
      why = "the symbolic link " + target +
            " is in a sticky folder that everyone may write, "
            "and belongs to user " +
            std::to_string(link.st_uid) +
            ", neither you nor the folder's owner: it is not followed";
      return EACCES;
    }
    std::string text(static_cast<std::size_t>(link.st_size > 0 ? link.st_size : 255) + 1, '\0');
    const ssize_t n = ::readlink(target.c_str(), text.data(), text.size());
    if (n < 0) return errno;
    text.resize(static_cast<std::size_t>(n));
    target = text[0] == '/' || slash == std::string::npos ? text : folder + text;
  }
  return ELOOP;
}

int openableForWriting(const std::string& path) {
  // Opened, not judged from the mode bits: root may write a 0444 file, an ACL or a read-only
  // mount may say otherwise. Nothing is truncated, and O_NONBLOCK keeps a FIFO from waiting.
  const int fd = ::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return errno;
  ::close(fd);
  return 0;
}

void keepOwnerAndMode(int fd, const std::string& path) {
  struct stat existing;
  if (::stat(path.c_str(), &existing) != 0) return;
  // The owner first: a change of owner clears the set-id bits. Where the caller may not give
  // the file away, it may still keep its group.
  if (::fchown(fd, existing.st_uid, existing.st_gid) != 0) {
    if (::fchown(fd, static_cast<uid_t>(-1), existing.st_gid) != 0) {
    }
  }
  ::fchmod(fd, existing.st_mode & 07777);
}

Identity sameFile(int fd, int otherFd) {
  struct stat a, b;
  // A closed descriptor is no file at all.
  if (::fstat(fd, &a) != 0) return errno == EBADF ? Identity::different : Identity::unknown;
  if (::fstat(otherFd, &b) != 0) return errno == EBADF ? Identity::different : Identity::unknown;
  return sameStat(a, b) ? Identity::same : Identity::different;
}

Identity sameFile(const std::string& path, int fd) {
  struct stat a, b;
  if (::stat(path.c_str(), &a) != 0) return Identity::different;  // none there yet
  if (::fstat(fd, &b) != 0) return Identity::unknown;
  return sameStat(a, b) ? Identity::same : Identity::different;
}

long long readSome(int fd, char* buffer, std::size_t size) {
  const std::size_t n = size < SSIZE_MAX ? size : SSIZE_MAX;
  for (;;) {
    const long long got = ::read(fd, buffer, n);
    if (got >= 0) return got;
    if (errno == EINTR) continue;
    if (errno == EAGAIN || errno == EWOULDBLOCK) {
      pollfd readable = {fd, POLLIN, 0};
      ::poll(&readable, 1, -1);
      continue;
    }
    return got;
  }
}

bool waitReadable(int fd, int milliseconds) {
#if defined(__EMSCRIPTEN__)
  // Node's streams have no poll: the read waits, as it always did there.
  (void)fd;
  (void)milliseconds;
  return true;
#endif
  pollfd readable = {fd, POLLIN, 0};
  for (;;) {
    const int n = ::poll(&readable, 1, milliseconds);
    if (n >= 0) return n > 0;
    if (errno != EINTR) return true;  // let the read say what is wrong
  }
}

long long writeSome(int fd, const char* bytes, std::size_t size) {
  const std::size_t n = size < SSIZE_MAX ? size : SSIZE_MAX;
  for (;;) {
    const long long put = ::write(fd, bytes, n);
    if (put >= 0 || errno != EINTR) return put;
  }
}

bool reserve(int fd, std::uint64_t offset, std::uint64_t length) {
#if defined(__linux__)
  return ::fallocate(fd, 0, static_cast<off_t>(offset), static_cast<off_t>(length)) == 0;
#else
  (void)fd;
  (void)offset;
  (void)length;
  return false;
#endif
}

bool truncate(int fd, std::uint64_t size) { return ::ftruncate(fd, static_cast<off_t>(size)) == 0; }

bool watchTemporary(const std::string& path) {
  installCleanupHandlers();
  if (path.size() >= sizeof gTemporary) return false;
  std::memcpy(gTemporary, path.c_str(), path.size() + 1);
  gHaveTemporary = 1;
#if defined(__EMSCRIPTEN__)
  corvaneTemporary(gTemporary);
#endif
  return true;
}

void forgetTemporary() {
  gHaveTemporary = 0;
#if defined(__EMSCRIPTEN__)
  corvaneTemporary(nullptr);
#endif
}

SignalsHeld::SignalsHeld() {
  static_assert(sizeof(sigset_t) <= sizeof saved_, "room for a signal set");
  sigset_t set;
  sigemptyset(&set);
  for (int signal : kCleanupSignals) sigaddset(&set, signal);
  ::pthread_sigmask(SIG_BLOCK, &set, reinterpret_cast<sigset_t*>(saved_));
#if defined(__EMSCRIPTEN__)
  corvaneHoldSignals();
#endif
}

SignalsHeld::~SignalsHeld() {
#if defined(__EMSCRIPTEN__)
  corvaneReleaseSignals();
#endif
  ::pthread_sigmask(SIG_SETMASK, reinterpret_cast<sigset_t*>(saved_), nullptr);
}

std::string numericLocaleToUtf8(const std::string& bytes) {
  // The tool sets only LC_NUMERIC, whose charset nl_langinfo(CODESET) does not tell: the
  // numeric locale as the character type, for a moment, does. (Called before any thread
  // starts. newlocale would do without the moment, but glibc 2.36's leaks under LOCPATH.)
  const char* numeric = ::setlocale(LC_NUMERIC, nullptr);
  const char* ctype = ::setlocale(LC_CTYPE, nullptr);
  if (numeric == nullptr || ctype == nullptr) return "";
  const std::string name = numeric, previous = ctype;
  if (::setlocale(LC_CTYPE, name.c_str()) == nullptr) return "";
  const std::string charset = ::nl_langinfo(CODESET);
  ::setlocale(LC_CTYPE, previous.c_str());
  const iconv_t convert = ::iconv_open("UTF-8", charset.c_str());
  if (convert == reinterpret_cast<iconv_t>(-1)) return "";
  std::string in = bytes;
  std::string out(4 * bytes.size() + 4, '\0');
  char* from = in.data();
  char* to = out.data();
  std::size_t left = in.size(), room = out.size();
  const bool done = ::iconv(convert, &from, &left, &to, &room) != static_cast<std::size_t>(-1);
  ::iconv_close(convert);
  if (!done || left != 0) return "";
  out.resize(out.size() - room);
  return out;
}

const char* errorText(int error) {
#if defined(__EMSCRIPTEN__)
  // Those a file, a stream or memory can give, where musl's words are not glibc's.
  struct Words {
    int error;
    const char* text;
  };
  static constexpr Words kLinux[] = {
      {EIO, "Input/output error"},
      {ELOOP, "Too many levels of symbolic links"},
      {ENAMETOOLONG, "File name too long"},
      {EMFILE, "Too many open files"},
      {ENOMEM, "Cannot allocate memory"},
      {EBUSY, "Device or resource busy"},
      {ESPIPE, "Illegal seek"},
      {EXDEV, "Invalid cross-device link"},
      {EOVERFLOW, "Value too large for defined data type"},
      {ENOTTY, "Inappropriate ioctl for device"},
      {EDQUOT, "Disk quota exceeded"},
      {ENOTSUP, "Operation not supported"},
      {ETIMEDOUT, "Connection timed out"},
      {EILSEQ, "Invalid or incomplete multibyte or wide character"},
  };
  for (const Words& words : kLinux) {
    if (words.error == error) return words.text;
  }
#endif
  return std::strerror(error);
}

bool isTerminal(int fd) { return ::isatty(fd) != 0; }

const char* endOfInputKeys() { return "Ctrl-D"; }

void prepareProcess() {
  ::signal(SIGXFSZ, SIG_IGN);
#if defined(__GLIBC__)
  // glibc raises its mmap threshold each time a large block is freed, after which the buffers
  // of huge records come from the heap and the threads' arenas and stay there when freed:
  // thirty records of 10 MiB held 400 MB at 15 jobs. A fixed threshold gives them back.
  mallopt(M_MMAP_THRESHOLD, 4 << 20);
#endif
}

std::vector<std::string> arguments(int argc, char** argv) {
  return std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc);
}

#if defined(__EMSCRIPTEN__)
// Built without threads: hardware_concurrency would count the browser's cores all the same.
unsigned processorCount() { return 1; }
bool canStartThreads() { return false; }
bool hasLocales() { return false; }
#else
unsigned processorCount() {
  const unsigned n = std::thread::hardware_concurrency();
  return n > 0 ? n : 1;
}
bool canStartThreads() { return true; }
bool hasLocales() { return true; }
#endif

std::uint64_t processId() { return static_cast<std::uint64_t>(::getpid()); }

}  // namespace corvane::cli::platform
