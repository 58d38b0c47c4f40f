// SPDX-License-Identifier: MIT
// progress.cpp - the progress line, redrawn in place.
#include "progress.h"

#include <cstdio>

namespace corvane::cli {

Progress::Progress(bool enabled, long long size)
    : enabled_(enabled), size_(size), start_(std::chrono::steady_clock::now()), last_(start_) {}

void Progress::update(std::uint64_t rows, std::uint64_t bytes) {
  if (!enabled_) return;
  const auto now = std::chrono::steady_clock::now();
  if (now - last_ < std::chrono::milliseconds(200)) return;
  last_ = now;
  const double seconds = std::chrono::duration<double>(now - start_).count();
  char line[160];
  int n = std::snprintf(line, sizeof line, "\r\033[Kcorvane batch: %llu rows, %.0f rows/s",
                        static_cast<unsigned long long>(rows),
                        seconds > 0 ? static_cast<double>(rows) / seconds : 0.0);
  if (size_ > 0 && n > 0 && static_cast<std::size_t>(n) < sizeof line) {
    std::snprintf(line + n, sizeof line - static_cast<std::size_t>(n), ", %.0f %%",
                  100.0 * static_cast<double>(bytes) / static_cast<double>(size_));
  }
  std::fputs(line, stderr);
  std::fflush(stderr);
  shown_ = true;
}

void Progress::clear() {
  if (shown_) std::fputs("\r\033[K", stderr);
}

}  // namespace corvane::cli
