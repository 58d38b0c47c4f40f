// SPDX-License-Identifier: MIT
// progress.h - batch's progress line on standard error: rows, rows per second, and for a file
// of known size how much is done and the time left.
#ifndef CORVANE_CLI_PROGRESS_H
#define CORVANE_CLI_PROGRESS_H

#include <chrono>
#include <cstdint>
#include <string>

namespace corvane::cli {

// "12 s left", "2 min 05 s left", "1 h 02 min left".
std::string timeLeftText(double seconds);

// The line after rows read in seconds, bytes of size done (size -1 when unknown):
// "corvane batch: 120000 rows, 60000 rows/s, 40 %, 3 s left". The time left is the time so far
// scaled by the bytes still to read, from the first second on.
std::string progressText(std::uint64_t rows, std::uint64_t bytes, long long size, double seconds);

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
