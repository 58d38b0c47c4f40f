// SPDX-License-Identifier: MIT
// unit.h - what the tool's unit tests share: bytes shown legibly, and a file holding bytes.
#ifndef CORVANE_CLI_TESTS_UNIT_H
#define CORVANE_CLI_TESTS_UNIT_H

#include <string>
#include <string_view>

namespace corvane::cli::test {

// Bytes with the unprintable ones as \xHH, for failure messages.
std::string visible(std::string_view bytes);

// A temporary file holding bytes, open for reading from its start; removed with the object.
class FileWith {
 public:
  explicit FileWith(const std::string& bytes);
  ~FileWith();
  FileWith(const FileWith&) = delete;
  FileWith& operator=(const FileWith&) = delete;
  int fd() const { return fd_; }

 private:
  std::string path_;
  int fd_ = -1;
};

}  // namespace corvane::cli::test

#endif  // CORVANE_CLI_TESTS_UNIT_H
