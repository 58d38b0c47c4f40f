// SPDX-License-Identifier: MIT
// unit.cpp - the unit tests' helpers.
#include "unit.h"

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <stdexcept>

#include "platform.h"

namespace corvane::cli::test {

// Makes bytes readable in failure messages and gives tests a real descriptor to read from, backed
// by a uniquely named temporary file that lives as long as its object.
std::string visible(std::string_view bytes) {
  static const char hex[] = "0123456789abcdef";
  std::string out;
  for (char c : bytes) {
    const unsigned char u = static_cast<unsigned char>(c);
    // The backslash is escaped too, as \x5c, so that literal text \x41 cannot be mistaken for an
    // escaped byte.
    if (u >= 0x20 && u < 0x7f && u != '\\') {
      out += c;
    } else {
      out += "\\x";
      out += hex[u >> 4];
      out += hex[u & 15];
    }
  }
  return out;
}

FileWith::FileWith(const std::string& bytes) {
  static std::atomic<unsigned> serial{0};
  path_ =
      (std::filesystem::temp_directory_path() /
       ("corvane-unit-" + std::to_string(platform::processId()) + "-" + std::to_string(serial++)))
          .string();
  std::FILE* file = std::fopen(path_.c_str(), "wb");
  // fclose flushes what is buffered, so its result counts as part of the write.
  if (!file || std::fwrite(bytes.data(), 1, bytes.size(), file) != bytes.size() ||
      std::fclose(file) != 0) {
    throw std::runtime_error("cannot write " + path_);
  }
  fd_ = platform::openForReading(path_);
  if (fd_ < 0) throw std::runtime_error("cannot open " + path_);
}

FileWith::~FileWith() {
  // Closed first, since Windows may refuse to delete an open file.
  platform::closeFile(fd_);
  platform::removeFile(path_);
}

}  // namespace corvane::cli::test
