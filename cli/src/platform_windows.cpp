// SPDX-License-Identifier: MIT
// platform_windows.cpp - the platform interface on Windows (the C runtime's descriptors over
// wide paths).
#include <fcntl.h>
#include <io.h>
#include <process.h>
#include <signal.h>
#include <sys/stat.h>
#include <windows.h>
// After windows.h, which it needs.
#include <shellapi.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <thread>

#include "platform.h"

namespace corvane::cli::platform {
namespace {

// Binary, or the C runtime turns every \n into \r\n and stops reading at a Ctrl-Z byte; not
// inherited, as O_CLOEXEC gives on POSIX.
constexpr int kOpenFlags = O_BINARY | O_NOINHERIT;

// The runtime's read and write take an unsigned int count.
constexpr std::size_t kMaxTransfer = INT_MAX / 2 + 1;

// Paths come in UTF-8; the narrow functions would read them in the ANSI code page.
std::wstring widePath(const std::string& path) {
  const int size = MultiByteToWideChar(CP_UTF8, 0, path.c_str(), -1, nullptr, 0);
  std::wstring wide(size > 0 ? static_cast<std::size_t>(size) : 1, L'\0');
  MultiByteToWideChar(CP_UTF8, 0, path.c_str(), -1, wide.data(), size);
  wide.resize(wide.size() - 1);
  return wide;
}

std::string utf8(const wchar_t* wide) {
  const int size = WideCharToMultiByte(CP_UTF8, 0, wide, -1, nullptr, 0, nullptr, nullptr);
  std::string text(size > 0 ? static_cast<std::size_t>(size) : 1, '\0');
  WideCharToMultiByte(CP_UTF8, 0, wide, -1, text.data(), size, nullptr, nullptr);
  text.resize(text.size() - 1);
  return text;
}

Kind kindOfMode(unsigned mode) {
  if ((mode & _S_IFMT) == _S_IFREG) return Kind::regular;
  if ((mode & _S_IFMT) == _S_IFDIR) return Kind::folder;
  return Kind::other;
}

// The final path of an open file, "" when it cannot be read.
std::wstring finalPath(HANDLE file) {
  wchar_t path[32768];
  const DWORD n = GetFinalPathNameByHandleW(file, path, 32768, FILE_NAME_NORMALIZED);
  return n == 0 || n >= 32768 ? std::wstring() : std::wstring(path, n);
}

// st_ino is always 0 on Windows: the volume and the file index say which file it is. Wine
// cannot give them for an inherited standard handle (GetFileInformationByHandle fails there),
// so the file's final path stands in; when neither can be read, the answer is unknown, never
// "different": a batch appending to its own input would read its output for ever.
Identity sameDiskFile(HANDLE a, HANDLE b) {
  if (a == INVALID_HANDLE_VALUE || b == INVALID_HANDLE_VALUE) return Identity::different;
  if (GetFileType(a) != FILE_TYPE_DISK || GetFileType(b) != FILE_TYPE_DISK) {
    return Identity::different;
  }
  BY_HANDLE_FILE_INFORMATION x, y;
  if (GetFileInformationByHandle(a, &x) && GetFileInformationByHandle(b, &y)) {
    if ((x.dwFileAttributes | y.dwFileAttributes) & FILE_ATTRIBUTE_DIRECTORY) {
      return Identity::different;
    }
    const bool same = x.dwVolumeSerialNumber == y.dwVolumeSerialNumber &&
                      x.nFileIndexHigh == y.nFileIndexHigh && x.nFileIndexLow == y.nFileIndexLow;
    return same ? Identity::same : Identity::different;
  }
  // Wine gives the file id of such a handle, with a volume of 0: the same id is taken for the
  // same file then, since a wrong "same" only refuses a run.
  FILE_ID_INFO i, j;
  if (GetFileInformationByHandleEx(a, FileIdInfo, &i, sizeof i) &&
      GetFileInformationByHandleEx(b, FileIdInfo, &j, sizeof j)) {
    if (std::memcmp(&i.FileId, &j.FileId, sizeof i.FileId) != 0) return Identity::different;
    const bool volumesDiffer = i.VolumeSerialNumber != 0 && j.VolumeSerialNumber != 0 &&
                               i.VolumeSerialNumber != j.VolumeSerialNumber;
    return volumesDiffer ? Identity::different : Identity::same;
  }
  const std::wstring p = finalPath(a), q = finalPath(b);
  if (p.empty() || q.empty()) return Identity::unknown;
  return CompareStringOrdinal(p.c_str(), static_cast<int>(p.size()), q.c_str(),
                              static_cast<int>(q.size()), TRUE) == CSTR_EQUAL
             ? Identity::same
             : Identity::different;
}

HANDLE handleOf(int fd) { return reinterpret_cast<HANDLE>(_get_osfhandle(fd)); }

}  // namespace

int openForReading(const std::string& path) {
  const int fd = _wopen(widePath(path).c_str(), O_RDONLY | kOpenFlags);
  // A folder does not open: say why, as POSIX does, rather than "Permission denied".
  if (fd < 0 && errno == EACCES && kindOf(path) == Kind::folder) errno = EISDIR;
  return fd;
}

int openForWriting(const std::string& path) {
  return _wopen(widePath(path).c_str(), O_WRONLY | kOpenFlags);
}

int createNew(const std::string& path) {
  return _wopen(widePath(path).c_str(), O_WRONLY | O_CREAT | O_EXCL | kOpenFlags,
                _S_IREAD | _S_IWRITE);
}

int createTemporary(const std::string& path) {
  const HANDLE file = CreateFileW(widePath(path).c_str(), GENERIC_WRITE | DELETE,
                                  FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr, CREATE_NEW,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    const DWORD error = GetLastError();
    errno = error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS ? EEXIST
            : error == ERROR_ACCESS_DENIED                              ? EACCES
            : error == ERROR_PATH_NOT_FOUND                             ? ENOENT
                                                                        : EIO;
    return -1;
  }
  FILE_DISPOSITION_INFO gone = {TRUE};
  if (!SetFileInformationByHandle(file, FileDispositionInfo, &gone, sizeof gone)) {
    CloseHandle(file);
    DeleteFileW(widePath(path).c_str());
    errno = EIO;
    return -1;
  }
  const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(file), _O_WRONLY | _O_BINARY);
  if (fd < 0) CloseHandle(file);
  return fd;
}

bool keepTemporary(int fd) {
  FILE_DISPOSITION_INFO kept = {FALSE};
  if (SetFileInformationByHandle(handleOf(fd), FileDispositionInfo, &kept, sizeof kept)) {
    return true;
  }
  errno = EIO;
  return false;
}

int closeFile(int fd) { return ::_close(fd); }

int removeFile(const std::string& path) { return _wunlink(widePath(path).c_str()); }

bool replaceFile(const std::string& from, const std::string& to) {
  // rename() refuses an existing target on Windows.
  if (MoveFileExW(widePath(from).c_str(), widePath(to).c_str(), MOVEFILE_REPLACE_EXISTING)) {
    return true;
  }
  errno = EACCES;
  return false;
}

Kind kindOf(const std::string& path) {
  struct _stat64 info;
  if (_wstat64(widePath(path).c_str(), &info) == 0) return kindOfMode(info.st_mode);
  // _wstat64 knows no devices (NUL, CON): they open, and are no disk file.
  const HANDLE file =
      CreateFileW(widePath(path).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                  nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (file == INVALID_HANDLE_VALUE) return Kind::none;
  const DWORD type = GetFileType(file);
  CloseHandle(file);
  return type == FILE_TYPE_DISK ? Kind::regular : Kind::other;
}

Kind kindOf(int fd, long long* size) {
  *size = -1;
  struct _stat64 info;
  if (_fstat64(fd, &info) != 0) return Kind::none;
  if ((info.st_mode & _S_IFMT) == _S_IFREG) *size = info.st_size;
  return kindOfMode(info.st_mode);
}

int followLinks(const std::string& path, std::string& target, std::string&) {
  target = path;
  return 0;
}

int openableForWriting(const std::string& path) {
  const int fd = _wopen(widePath(path).c_str(), O_WRONLY | kOpenFlags);
  if (fd < 0) return errno;
  _close(fd);
  return 0;
}

void keepOwnerAndMode(int, const std::string&) {}

Identity sameFile(int fd, int otherFd) { return sameDiskFile(handleOf(fd), handleOf(otherFd)); }

Identity sameFile(const std::string& path, int fd) {
  const HANDLE file =
      CreateFileW(widePath(path).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                  nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (file == INVALID_HANDLE_VALUE) return Identity::different;  // none there yet
  const Identity same = sameDiskFile(file, handleOf(fd));
  CloseHandle(file);
  return same;
}

long long readSome(int fd, char* buffer, std::size_t size) {
  const std::size_t n = size < kMaxTransfer ? size : kMaxTransfer;
  for (;;) {
    const long long got = ::_read(fd, buffer, static_cast<unsigned>(n));
    if (got >= 0 || errno != EINTR) return got;
  }
}

bool waitReadable(int fd, int milliseconds) {
  const HANDLE handle = handleOf(fd);
  switch (GetFileType(handle)) {
    case FILE_TYPE_PIPE:
      for (int waited = 0;; waited += 10) {
        DWORD available = 0;
        // A broken pipe fails: its end is there to read.
        if (!PeekNamedPipe(handle, nullptr, 0, nullptr, &available, nullptr) || available > 0) {
          return true;
        }
        if (waited >= milliseconds) return false;
        Sleep(10);
      }
    case FILE_TYPE_CHAR:
      return WaitForSingleObject(handle, static_cast<DWORD>(milliseconds)) == WAIT_OBJECT_0;
    default:
      return true;
  }
}

long long writeSome(int fd, const char* bytes, std::size_t size) {
  const std::size_t n = size < kMaxTransfer ? size : kMaxTransfer;
  for (;;) {
    SetLastError(ERROR_SUCCESS);
    const long long put = ::_write(fd, bytes, static_cast<unsigned>(n));
    if (put >= 0 || errno != EINTR) {
      // The runtime under wine says EBADF for a full disk: the system's error says what it is.
      const DWORD error = GetLastError();
      if (put < 0 && (error == ERROR_DISK_FULL || error == ERROR_HANDLE_DISK_FULL)) errno = ENOSPC;
      return put;
    }
  }
}

bool reserve(int, std::uint64_t, std::uint64_t) { return false; }

bool truncate(int fd, std::uint64_t size) {
  const errno_t error = _chsize_s(fd, static_cast<long long>(size));
  if (error != 0) errno = error;
  return error == 0;
}

// The file's disposition removes it; no handler is needed.
bool watchTemporary(const std::string&) { return true; }

void forgetTemporary() {}

SignalsHeld::SignalsHeld() {}
SignalsHeld::~SignalsHeld() {}

std::string numericLocaleToUtf8(const std::string& bytes) {
  // The C runtime's locales give their separators in the ANSI code page of the process.
  const int size = MultiByteToWideChar(CP_ACP, MB_ERR_INVALID_CHARS, bytes.data(),
                                       static_cast<int>(bytes.size()), nullptr, 0);
  if (size <= 0) return "";
  std::wstring wide(static_cast<std::size_t>(size), L'\0');
  MultiByteToWideChar(CP_ACP, 0, bytes.data(), static_cast<int>(bytes.size()), wide.data(), size);
  return utf8(wide.c_str());
}

const char* errorText(int error) { return std::strerror(error); }

bool isTerminal(int fd) { return _isatty(fd) != 0; }

const char* endOfInputKeys() { return "Ctrl-Z and Enter"; }

void prepareProcess() {
  _setmode(0, _O_BINARY);
  _setmode(1, _O_BINARY);
}

std::vector<std::string> arguments(int, char**) {
  std::vector<std::string> arguments;
  int count = 0;
  wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
  for (int i = 1; wide && i < count; ++i) arguments.push_back(utf8(wide[i]));
  LocalFree(wide);
  return arguments;
}

unsigned processorCount() {
  const unsigned n = std::thread::hardware_concurrency();
  return n > 0 ? n : 1;
}

bool canStartThreads() { return true; }
bool hasLocales() { return true; }

std::uint64_t processId() { return static_cast<std::uint64_t>(_getpid()); }

}  // namespace corvane::cli::platform
