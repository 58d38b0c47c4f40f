// SPDX-License-Identifier: MIT
// progress.h - batch's progress line on standard error: rows, rows per second, and how much
// of a file of known size is done.
#ifndef CORVANE_CLI_PROGRESS_H
#define CORVANE_CLI_PROGRESS_H

#include <chrono>
#include <cstdint>

namespace corvane::cli {

class Progress {
 public:
  Progress(bool enabled, long long size);  // size: -1 when unknown
  // At most five times a second.
  void update(std::uint64_t rows, std::uint64_t bytes);
  void clear();  // the line removed, if it was drawn

 private:
  bool enabled_;
  long long size_;
  std::chrono::steady_clock::time_point start_;
  std::chrono::steady_clock::time_point last_;
  bool shown_ = false;
};

}  // namespace corvane::cli

#endif  // CORVANE_CLI_PROGRESS_H
