// SPDX-License-Identifier: MIT
// platform.h - everything the tool asks of the operating system, behind one small interface:
// files by path and descriptor, their identity, the temporary output's removal on a signal,
// terminals, the command line's arguments. platform_posix.cpp and platform_windows.cpp
// implement it; nothing else in the tool includes an operating-system header. Paths are UTF-8.
#ifndef CORVANE_CLI_PLATFORM_H
#define CORVANE_CLI_PLATFORM_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace corvane::cli::platform {

// Each returns a descriptor, or -1 with errno set.
int openForReading(const std::string& path);
int openForWriting(const std::string& path);  // an existing file, written in place
int createNew(const std::string& path);       // never an existing one; 0666 and the umask
int closeFile(int fd);                        // 0, or -1 with errno (NFS, quotas)
int removeFile(const std::string& path);
// Renames from over to, replacing it; false with errno.
bool replaceFile(const std::string& from, const std::string& to);

enum class Kind { none, regular, folder, other };
Kind kindOf(const std::string& path);  // the file a path names, through symbolic links
Kind kindOf(int fd, long long* size);  // size is set for a regular file, else -1

// The file an output path names, through its symbolic links as open() follows them, into
// target: path itself when it is no link; what a dangling link names, which writing creates
// (as the shell's > does). 0, or an errno: ELOOP for a loop, EACCES for a link the kernel's
// protected_symlinks rule would not follow (in a sticky world-writable folder, owned neither
// by the caller nor by the folder's owner: another user may have planted it), with why set.
int followLinks(const std::string& path, std::string& target, std::string& why);
// 0 when the caller could open the existing file at path for writing, as the shell's >
// would; else the errno that open() gives.
int openableForWriting(const std::string& path);
// Gives fd the owner, group and permission bits of the existing file at path, those the caller
// may set: root keeps a user's file that user's (POSIX; nothing on Windows).
void keepOwnerAndMode(int fd, const std::string& path);

// Whether both are open on the same regular disk file; unknown when one of them is a disk
// file whose identity cannot be read by any means, which a caller must not take for
// different.
enum class Identity { different, same, unknown };
Identity sameFile(int fd, int otherFd);
Identity sameFile(const std::string& path, int fd);

// One read of at most size bytes, retried on EINTR, and waited for on a non-blocking input (a
// shell may hand one on as standard input): the count, 0 at the end, -1 with errno.
long long readSome(int fd, char* buffer, std::size_t size);
// Whether fd has something to read (data, or its end) within milliseconds.
bool waitReadable(int fd, int milliseconds);
// One write of at most size bytes: the count written, or -1 with errno (never EINTR).
long long writeSome(int fd, const char* bytes, std::size_t size);
// Reserves the blocks of offset to offset + length, making the file that long (Linux; false
// where it cannot be done). The size covers them, so that a file left by SIGKILL holds no
// block past its end.
bool reserve(int fd, std::uint64_t offset, std::uint64_t length);
bool truncate(int fd, std::uint64_t size);  // false with errno

// The temporary output file: created as createNew does, and removed whatever ends the run
// unless keepTemporary() is called before it is closed. On POSIX the handlers of SIGINT,
// SIGTERM, SIGHUP and SIGQUIT remove it (watchTemporary; false when the name is too long to
// keep); on Windows the file is marked for deletion as it is created, which the system
// carries out when its handle closes (Ctrl-C, Ctrl-Break, the console closed, a crash), since
// a handler cannot delete a file the process still holds open.
int createTemporary(const std::string& path);
bool keepTemporary(int fd);  // false with errno
bool watchTemporary(const std::string& path);
void forgetTemporary();

// Those signals held off while it lives, so the handler never sees a half-written name nor
// removes a file that is already in place.
class SignalsHeld {
 public:
  SignalsHeld();
  ~SignalsHeld();
  SignalsHeld(const SignalsHeld&) = delete;
  SignalsHeld& operator=(const SignalsHeld&) = delete;

 private:
  alignas(16) unsigned char saved_[256];
};

// bytes, in the charset of the numeric locale in effect (ps_AF.ISIRI-3342 writes its decimal
// separator as the byte 0xAE), in UTF-8; "" when they cannot be converted.
std::string numericLocaleToUtf8(const std::string& bytes);
// strerror's words for an errno value. The WebAssembly build's C library words some of them
// its own way ("Symbolic link loop"): there they are the Linux tool's, so that its messages are
// too ("Too many levels of symbolic links").
const char* errorText(int error);

bool isTerminal(int fd);
// The keys that end input typed at a terminal: "Ctrl-D", or "Ctrl-Z and Enter" on Windows.
const char* endOfInputKeys();
// Once, before anything is written: a write past a file-size limit fails (EFBIG, reported)
// rather than killing the process by SIGXFSZ; large freed blocks go back to the system at
// once; Windows's standard streams are made binary, since text mode would write CRLF line
// ends.
void prepareProcess();
// The arguments after the program's name, in UTF-8: on Windows from the wide command line,
// since the ANSI code page cannot hold every name (--column height=Größe).
std::vector<std::string> arguments(int argc, char** argv);
unsigned processorCount();  // at least 1; 1 where no thread can be started
// Whether the build can start threads: the WebAssembly build (Node, the page's worker) runs
// every job on the calling thread.
bool canStartThreads();
// Whether setlocale can give the numeric form of a locale other than C: the WebAssembly
// build's C library accepts any name and keeps the C locale's point.
bool hasLocales();
std::uint64_t processId();

}  // namespace corvane::cli::platform

#endif  // CORVANE_CLI_PLATFORM_H
