// SPDX-License-Identifier: MIT
// progress.cpp - the progress line, redrawn in place.
#include "progress.h"

#include <cstdio>

namespace corvane::cli {

std::string timeLeftText(double seconds) {
  const long long s = static_cast<long long>(seconds + 0.5);
  char text[48];
  if (s < 60) {
    std::snprintf(text, sizeof text, "%lld s left", s);
  } else if (s < 3600) {
    std::snprintf(text, sizeof text, "%lld min %02lld s left", s / 60, s % 60);
  } else {
    std::snprintf(text, sizeof text, "%lld h %02lld min left", s / 3600, s / 60 % 60);
  }
  return text;
}

std::string progressText(std::uint64_t rows, std::uint64_t bytes, long long size, double seconds) {
  char text[160];
  int n = std::snprintf(text, sizeof text, "corvane batch: %llu rows, %.0f rows/s",
                        static_cast<unsigned long long>(rows),
                        seconds > 0 ? static_cast<double>(rows) / seconds : 0.0);
  std::string line(text, n > 0 ? static_cast<std::size_t>(n) : 0);
  if (size <= 0) return line;
  // Never past the whole: the bytes are the file's, read ahead of the rows written.
  const double read = static_cast<double>(bytes) / static_cast<double>(size);
  const double done = read < 1 ? read : 1;
  std::snprintf(text, sizeof text, ", %.0f %%", 100.0 * done);
  line += text;
  // The rate of the first second is the threads starting and the cache filling, no forecast.
  if (seconds >= 1 && bytes > 0 && done < 1) {
    line += ", " + timeLeftText(seconds * (1 - done) / done);
  }
  return line;
}

Progress::Progress(bool enabled, long long size)
    : enabled_(enabled), size_(size), start_(std::chrono::steady_clock::now()), last_(start_) {}

void Progress::update(std::uint64_t rows, std::uint64_t bytes) {
  if (!enabled_) return;
  const auto now = std::chrono::steady_clock::now();
  if (now - last_ < std::chrono::milliseconds(200)) return;
  last_ = now;
  const double seconds = std::chrono::duration<double>(now - start_).count();
  const std::string line = "\r\033[K" + progressText(rows, bytes, size_, seconds);
  std::fputs(line.c_str(), stderr);
  std::fflush(stderr);
  shown_ = true;
}

void Progress::clear() {
  if (shown_) std::fputs("\r\033[K", stderr);
}

}  // namespace corvane::cli
