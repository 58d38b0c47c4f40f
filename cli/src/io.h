// SPDX-License-Identifier: MIT
// io.h - opening the input and output files, and writes whose failure is never ignored.
#ifndef CORVANE_CLI_IO_H
#define CORVANE_CLI_IO_H

#include <cstddef>
#include <string>
#include <string_view>

namespace corvane::cli {

// An input path, or "-" for standard input. Closes what it opened.
class InputFile {
 public:
  explicit InputFile(const std::string& path);  // throws Failure (noInput)
  ~InputFile();
  InputFile(const InputFile&) = delete;
  InputFile& operator=(const InputFile&) = delete;
  int fd() const { return fd_; }
  long long size() const { return size_; }  // -1 when unknown (a pipe)

 private:
  int fd_ = 0;
  long long size_ = -1;
};

// An output path, or "-"/"" for standard output.
class OutputFile {
 public:
  explicit OutputFile(const std::string& path);  // throws Failure (ioError)
  ~OutputFile();
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;
  void write(std::string_view bytes);  // all of them, or throws Failure (ioError)
  void close();                        // reports a failed close (NFS, quotas)

 private:
  int fd_ = 1;
  bool owned_ = false;
};

// Whether path names the file open as fd (a batch writing over its own input would truncate
// it before reading it).
bool isSameFile(const std::string& path, int fd);

// Writes text to standard output and fails loudly (for example on /dev/full).
void writeStdout(std::string_view text);

// One read of at most size bytes, retried on EINTR: the count, 0 at the end, -1 with errno.
long long readSome(int fd, char* buffer, std::size_t size);

// Windows opens the standard streams in text mode, which would write CRLF line ends; a no-op
// elsewhere.
void useBinaryStandardStreams();

bool isTerminal(int fd);

}  // namespace corvane::cli

#endif  // CORVANE_CLI_IO_H
