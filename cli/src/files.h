// SPDX-License-Identifier: MIT
// files.h - the input and output files of a command, and writes whose failure is never
// ignored; built on the platform interface.
#ifndef CORVANE_CLI_FILES_H
#define CORVANE_CLI_FILES_H

#include <cstdint>
#include <string>
#include <string_view>

namespace corvane::cli {

// An input path, or "-" for standard input. Closes what it opened.
class InputFile {
 public:
  explicit InputFile(const std::string& path);  // throws Failure (noInput), for a folder too
  ~InputFile();
  InputFile(const InputFile&) = delete;
  InputFile& operator=(const InputFile&) = delete;
  int fd() const { return fd_; }
  long long size() const { return size_; }  // -1 when unknown (a pipe)

 private:
  int fd_ = 0;
  long long size_ = -1;
};

// An output path, or "-"/"" for standard output. A regular file (or a new one) is written
// under a temporary name in its folder and renamed over the path by commit(), so the path
// holds either its old content or the whole new output, never a part: not after a failure,
// a signal (SIGINT, SIGTERM, SIGHUP remove the temporary file), nor when two runs write it
// at once. Devices and FIFOs (/dev/null) are written in place.
class OutputFile {
 public:
  explicit OutputFile(const std::string& path);  // throws Failure (cantCreate)
  ~OutputFile();                                 // without commit(): removes the temporary
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;
  void write(std::string_view bytes);  // all of them, or throws Failure (ioError)
  void commit();  // closes (a failed close is reported: NFS, quotas) and renames into place

 private:
  std::string path_;
  std::string temporary_;  // "" when writing in place
  int fd_ = 1;
  bool owned_ = false;
  // The temporary file's blocks are reserved ahead of the writes (Linux): a write into
  // reserved blocks skips the file system's allocation and costs about a third less.
  std::uint64_t written_ = 0;
  std::uint64_t reserved_ = 0;
  bool reserving_ = false;
  bool asked_ = false;  // a reservation was asked for: some blocks may lie past the end
};

// Throws Failure (usage) when the output, a path or standard output for "-"/"", is the file
// open as the input fd: a batch writing into its own input would truncate it before reading
// it, or read its own output for ever (`corvane batch in.csv >> in.csv`). Regular files only.
void refuseOutputOverInput(const std::string& outputPath, int inputFd);

// Writes text to standard output and fails loudly (for example on /dev/full).
void writeStdout(std::string_view text);

}  // namespace corvane::cli

#endif  // CORVANE_CLI_FILES_H
