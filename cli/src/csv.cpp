// csv.cpp - a small RFC 4180 reader and writer (Debian packages no C++ CSV library).
#include "csv.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "exit_status.h"

namespace corvane::cli {

ChunkReader::ChunkReader(int fd, std::size_t blockSize) : fd_(fd), blockSize_(blockSize) {
  pending_.reserve(2 * blockSize_);
}

bool ChunkReader::fill() {
  const std::size_t old = pending_.size();
  pending_.resize(old + blockSize_);
  ssize_t n;
  do {
    n = ::read(fd_, &pending_[old], blockSize_);
  } while (n < 0 && errno == EINTR);
  if (n < 0) {
    const int error = errno;
    pending_.resize(old);
    throw Failure{exit_status::ioError,
                  std::string("cannot read the input: ") + std::strerror(error)};
  }
  pending_.resize(old + static_cast<std::size_t>(n));
  bytesRead_ += static_cast<std::uint64_t>(n);
  if (n == 0) eof_ = true;
  return n > 0;
}

// Finds the last record boundary in the new bytes, keeping the quoting state across calls.
// The states match parseRecord: a quote opens a quoted field only at the start of a field.
void ChunkReader::scan() {
  const char* data = pending_.data();
  const std::size_t size = pending_.size();
  if (scanned_ == size) return;
  const bool outsideQuotes = state_ == State::fieldStart || state_ == State::unquoted;
  if (outsideQuotes && std::memchr(data + scanned_, '"', size - scanned_) == nullptr) {
    // No quote at all, the usual case: the last newline ends the last whole record.
    const void* last = memrchr(data + scanned_, '\n', size - scanned_);
    const std::size_t tail = last ? static_cast<const char*>(last) - data + 1 : scanned_;
    if (last) boundary_ = tail;
    if (tail != size)
      state_ = data[size - 1] == ',' ? State::fieldStart : State::unquoted;
    else if (last)
      state_ = State::fieldStart;
    scanned_ = size;
    return;
  }
  for (std::size_t i = scanned_; i < size; ++i) {
    const char c = data[i];
    switch (state_) {
      case State::fieldStart:
        state_ = c == '"'                ? State::quoted
                 : c == ',' || c == '\n' ? State::fieldStart
                                         : State::unquoted;
        break;
      case State::unquoted:
        if (c == ',' || c == '\n') state_ = State::fieldStart;
        break;
      case State::quoted:
        if (c == '"') state_ = State::quoteInQuoted;
        break;
      case State::quoteInQuoted:
        state_ = c == '"'                ? State::quoted
                 : c == ',' || c == '\n' ? State::fieldStart
                                         : State::unquoted;
        break;
    }
    if (c == '\n' && state_ == State::fieldStart) boundary_ = i + 1;
  }
  scanned_ = size;
}

bool ChunkReader::next(std::string& data, std::uint64_t& firstLine) {
  while (!eof_ && (boundary_ == 0 || pending_.size() < blockSize_)) {
    fill();
    scan();
    if (boundary_ == 0 && pending_.size() > kMaxRecord) {
      throw Failure{exit_status::data,
                    "line " + std::to_string(nextLine_) +
                        ": a record longer than 16 MiB (an unterminated quote?)"};
    }
  }
  std::size_t take = boundary_;
  if (eof_ && take < pending_.size()) take = pending_.size();  // the last record, maybe unended
  if (take == 0) return false;
  data.assign(pending_.data(), take);
  pending_.erase(0, take);
  scanned_ -= std::min(scanned_, take);
  boundary_ = 0;
  firstLine = nextLine_;
  nextLine_ += static_cast<std::uint64_t>(std::count(data.begin(), data.end(), '\n'));
  return true;
}

void parseRecord(char*& p, char* end, Record& record, std::uint64_t& lines) {
  record.fields.clear();
  record.error.clear();
  record.blank = false;
  if (p != end && (*p == '\n' || (*p == '\r' && p + 1 != end && p[1] == '\n'))) {
    p += *p == '\n' ? 1 : 2;
    ++lines;
    record.blank = true;
    return;
  }
  for (;;) {
    char* start = p;
    char* out = p;
    bool lineEnd = false;
    if (p != end && *p == '"') {
      ++p;
      bool closed = false;
      while (p != end) {
        const char c = *p++;
        if (c == '"') {
          if (p != end && *p == '"') {
            *out++ = '"';
            ++p;
            continue;
          }
          closed = true;
          break;
        }
        if (c == '\n') ++lines;
        *out++ = c;
      }
      if (!closed) record.error = "an unterminated quoted field";
      // Text between the closing quote and the next separator is kept, but marks the row.
      while (p != end && *p != ',' && *p != '\n') {
        if (*p == '\r' && p + 1 != end && p[1] == '\n') {
          ++p;
          break;
        }
        if (record.error.empty()) record.error = "text after a closing quote";
        *out++ = *p++;
      }
    } else {
      while (p != end && *p != ',' && *p != '\n') {
        if (*p == '"' && record.error.empty()) record.error = "a quote inside an unquoted field";
        ++p;
      }
      out = p;
      if (p != end && *p == '\n' && out != start && out[-1] == '\r') --out;
    }
    record.fields.emplace_back(start, static_cast<std::size_t>(out - start));
    if (p == end) break;
    if (*p == '\n') lineEnd = true;
    ++p;
    if (lineEnd) {
      ++lines;
      break;
    }
  }
}

void appendCsvField(std::string& out, std::string_view value) {
  bool quote = false;
  for (char c : value) {
    if (c == ',' || c == '"' || c == '\n' || c == '\r') {
      quote = true;
      break;
    }
  }
  if (!quote) {
    out.append(value);
    return;
  }
  out += '"';
  for (char c : value) {
    if (c == '"') out += '"';
    out += c;
  }
  out += '"';
}

void skipByteOrderMark(std::string& data) {
  if (data.compare(0, 3, "\xEF\xBB\xBF") == 0) data.erase(0, 3);
}

}  // namespace corvane::cli
