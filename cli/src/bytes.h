// SPDX-License-Identifier: MIT
// bytes.h - raw output: short copies through a pointer, and the buffer a chunk's rows go into.
#ifndef CORVANE_CLI_BYTES_H
#define CORVANE_CLI_BYTES_H

#include <cstddef>
#include <cstring>
#include <memory>
#include <string_view>

namespace corvane::cli {

// Copies n bytes. The texts of a row are short: two overlapping fixed-size moves, which
// compilers inline, copy them without a call of memcpy per field.
inline char* put(char* out, const char* text, std::size_t n) {
  if (n >= 8 && n <= 16) {
    std::memcpy(out, text, 8);
    std::memcpy(out + n - 8, text + n - 8, 8);
  } else if (n >= 4 && n < 8) {
    std::memcpy(out, text, 4);
    std::memcpy(out + n - 4, text + n - 4, 4);
  } else if (n != 0 && n < 4) {
    out[0] = text[0];
    out[n / 2] = text[n / 2];
    out[n - 1] = text[n - 1];
  } else if (n != 0) {
    std::memcpy(out, text, n);
  }
  return out + n;
}

inline char* put(char* out, std::string_view text) { return put(out, text.data(), text.size()); }

// Bytes written through a pointer, with room made once per row for the most that row can
// take, so that no single field pays for a capacity check.
class OutputBuffer {
 public:
  char* reserve(std::size_t bytes) {
    if (capacity_ - size_ < bytes) grow(bytes);
    return data_.get() + size_;
  }
  void commit(char* end) { size_ = static_cast<std::size_t>(end - data_.get()); }
  void clear() { size_ = 0; }
  std::string_view view() const { return {data_.get(), size_}; }
  // Frees the buffer when it holds more than keep bytes of room, so an outsized chunk's
  // memory is not kept.
  void trim(std::size_t keep) {
    if (capacity_ <= keep) return;
    data_.reset();
    size_ = capacity_ = 0;
  }

 private:
  void grow(std::size_t bytes) {
    std::size_t capacity = capacity_ < 4096 ? 4096 : capacity_;
    while (capacity - size_ < bytes) capacity *= 2;
    std::unique_ptr<char[]> data(new char[capacity]);
    if (size_ != 0) std::memcpy(data.get(), data_.get(), size_);
    data_ = std::move(data);
    capacity_ = capacity;
  }

  std::unique_ptr<char[]> data_;
  std::size_t size_ = 0;
  std::size_t capacity_ = 0;
};

}  // namespace corvane::cli

#endif  // CORVANE_CLI_BYTES_H
