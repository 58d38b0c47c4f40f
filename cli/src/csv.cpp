// SPDX-License-Identifier: MIT
// csv.cpp - a small RFC 4180 reader and writer (Debian packages no C++ CSV library).
#include "csv.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <memory>
#include <new>

#include "bytes.h"
#include "exit_status.h"
#include "platform.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace corvane::cli {
namespace {

using ByteSet = std::array<bool, 256>;

constexpr ByteSet byteSet(std::string_view bytes) {
  ByteSet set{};
  for (char c : bytes) set[static_cast<unsigned char>(c)] = true;
  return set;
}

// A table lookup per byte instead of a chain of comparisons: these loops see every input byte.
// One table per delimiter: what ends an unquoted field, and what makes a field need quotes.
struct DelimiterTables {
  ByteSet unquotedFieldStops;
  ByteSet csvSpecial;
};
constexpr DelimiterTables kComma = {byteSet(",\n\"\r"), byteSet(",\"\n\r")};
constexpr DelimiterTables kSemicolon = {byteSet(";\n\"\r"), byteSet(";\"\n\r")};
constexpr DelimiterTables kTab = {byteSet("\t\n\"\r"), byteSet("\t\"\n\r")};
constexpr DelimiterTables kBar = {byteSet("|\n\"\r"), byteSet("|\"\n\r")};

const DelimiterTables& tablesFor(char delimiter) {
  switch (delimiter) {
    case ';':
      return kSemicolon;
    case '\t':
      return kTab;
    case '|':
      return kBar;
    default:
      return kComma;
  }
}

bool in(const ByteSet& set, char c) { return set[static_cast<unsigned char>(c)]; }

// Counted in bytes, 255 at a time, so that compilers vectorize the loop with byte-wide sums;
// std::count and a plain sum widen every byte to a 64-bit counter first.
std::size_t countLineEnds(const char* p, const char* end) {
  std::size_t n = 0;
  while (p != end) {
    const char* stop = end - p > 255 ? p + 255 : end;
    unsigned char block = 0;
    for (; p != stop; ++p) block = static_cast<unsigned char>(block + (*p == '\n'));
    n += block;
  }
  return n;
}

// memrchr is a GNU extension; the last line end is near the end of a chunk anyway.
const char* lastLineEnd(const char* begin, const char* end) {
  while (end != begin && end[-1] != '\n') --end;
  return end - 1;
}

#if defined(__SSE2__)
// The usual record: unquoted fields, no CR but in a CRLF line end. Its field ends are found
// sixteen bytes at a time. Returns false, leaving p as it was, for any other record and near
// the end of the chunk; parseRecord then reads it byte by byte.
bool parsePlainRecord(char*& p, char* end, Record& record, std::uint64_t& lines, char delimiter) {
  const __m128i comma = _mm_set1_epi8(delimiter);
  const __m128i newline = _mm_set1_epi8('\n');
  const __m128i quote = _mm_set1_epi8('"');
  const __m128i cr = _mm_set1_epi8('\r');
  // Written over the fields of the record before, which mostly has as many: emplace_back
  // per field costs more. Each view is made where it is stored, from the two registers: a
  // named view passed on by reference lived on the stack, written as two 8-byte stores and
  // read straight back as one 16-byte load, which cannot be forwarded from them and stalled
  // once per field.
  std::vector<std::string_view>& fields = record.fields;
  std::size_t count = 0;
  char* field = p;
  for (char* block = p; end - block >= 16; block += 16) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(block));
    const __m128i stops =
        _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(bytes, comma), _mm_cmpeq_epi8(bytes, newline)),
                     _mm_or_si128(_mm_cmpeq_epi8(bytes, quote), _mm_cmpeq_epi8(bytes, cr)));
    for (unsigned mask = static_cast<unsigned>(_mm_movemask_epi8(stops)); mask != 0;
         mask &= mask - 1) {
      char* stop = block + __builtin_ctz(mask);
      const std::size_t length = static_cast<std::size_t>(stop - field);
      if (count < fields.size()) {
        ::new (static_cast<void*>(&fields[count])) std::string_view(field, length);
      } else if (count < kMaxColumns) {
        fields.emplace_back(field, length);
      }
      ++count;
      if (*stop == delimiter) {
        field = stop + 1;
        continue;
      }
      const bool crlf = *stop == '\r' && stop + 1 != end && stop[1] == '\n';
      if (*stop != '\n' && !crlf) return false;
      if (count < fields.size()) fields.resize(count);
      record.dropped = count > kMaxColumns ? count - kMaxColumns : 0;
      p = stop + (crlf ? 2 : 1);
      ++lines;
      return true;
    }
  }
  return false;
}
#endif

}  // namespace

ChunkReader::ChunkReader(int fd, std::size_t blockSize, std::size_t maxRecords, Encoding encoding)
    : fd_(fd), blockSize_(blockSize), maxRecords_(maxRecords), encoding_(encoding) {
  long long size = 0;
  regularFile_ = platform::kindOf(fd, &size) == platform::Kind::regular;
}

void ChunkReader::putBack(std::string& data, std::uint64_t firstLine) {
  data += carry_;
  carry_.swap(data);
  data.clear();
  nextLine_ = firstLine;
}

// One read of up to size bytes, appended to buffer as they are.
void ChunkReader::readInto(std::string& buffer, std::size_t size) {
  const std::size_t old = buffer.size();
  buffer.resize(old + size);
  const long long n = platform::readSome(fd_, &buffer[old], size);
  if (n < 0) {
    const int error = errno;
    buffer.resize(old);
    throw Failure{exit_status::ioError,
                  std::string("cannot read the input: ") + platform::errorText(error)};
  }
  buffer.resize(old + static_cast<std::size_t>(n));
  bytesRead_ += static_cast<std::uint64_t>(n);
  if (n == 0) eof_ = true;
}

// One read of up to size bytes, appended to data (decoded, unless the input is UTF-8).
void ChunkReader::fill(std::string& data, std::size_t size) {
  if (started_ && !decoder_) {
    readInto(data, size);
    return;
  }
  // The first bytes decide the encoding: enough of them for any byte order mark.
  do {
    readInto(raw_, size);
  } while (!started_ && raw_.size() < 3 && !eof_);
  if (!started_) {
    started_ = true;
    encoding_ = encodingFromStart(raw_, encoding_);
    if (encoding_ != Encoding::utf8) decoder_ = std::make_unique<Decoder>(encoding_);
  }
  if (decoder_) {
    decoder_->decode(raw_.data(), raw_.size(), data);
    if (eof_) decoder_->finish(data);
  } else {
    data += raw_;
  }
  raw_.clear();
}

// By the first line end: a lone CR there means CR line ends (old Mac files, some devices).
void ChunkReader::decideLineEnds(const std::string& data) {
  // Searched once, from where the last read stopped: a first line of 16 MiB arrives in many
  // reads. A CR or LF inside quotes is data ("a\rb" in a CRLF header): only one outside them
  // ends the line.
  for (std::size_t i = lineEndSearched_; i < data.size(); ++i) {
    const char c = data[i];
    if (c == '"') {
      lineEndQuoted_ = !lineEndQuoted_;
      continue;
    }
    if (lineEndQuoted_ || (c != '\r' && c != '\n')) continue;
    if (c == '\n') {
      lineEnds_ = LineEnds::lf;
    } else if (i + 1 < data.size()) {
      lineEnds_ = data[i + 1] == '\n' ? LineEnds::lf : LineEnds::cr;
    } else if (eof_) {
      lineEnds_ = LineEnds::cr;
    } else {
      lineEndSearched_ = i;  // the byte after the CR decides, once it is read
      return;
    }
    return;
  }
  lineEndSearched_ = data.size();
  if (eof_) lineEnds_ = LineEnds::lf;
}

// Finds the record boundaries in the bytes not scanned yet, keeping the quoting state across
// calls, and stops at the maxRecords-th. The states match parseRecord: a quote opens a quoted
// field only at the start of a field. With CR line ends, each CR outside quotes becomes LF.
void ChunkReader::scan(std::string& chunk) {
  char* data = chunk.data();
  const std::size_t size = chunk.size();
  if (scanned_ == size || records_ == maxRecords_) return;
  const bool cr = lineEnds_ == LineEnds::cr;
  const bool outsideQuotes = state_ == State::fieldStart || state_ == State::unquoted;
  const char* from = data + scanned_;
  if (outsideQuotes && std::memchr(from, '"', size - scanned_) == nullptr) {
    // No quote at all, the usual case: every newline ends a record.
    if (cr) std::replace(data + scanned_, data + size, '\r', '\n');
    const std::size_t lineEnds = countLineEnds(from, data + size);
    if (records_ + lineEnds > maxRecords_) {
      for (; records_ < maxRecords_; ++records_) {
        from = static_cast<const char*>(
                   std::memchr(from, '\n', static_cast<std::size_t>(data + size - from))) +
               1;
      }
      boundary_ = scanned_ = static_cast<std::size_t>(from - data);
      state_ = State::fieldStart;
      return;
    }
    records_ += lineEnds;
    if (lineEnds != 0) {
      boundary_ = static_cast<std::size_t>(lastLineEnd(from, data + size) - data + 1);
    }
    if (boundary_ == size && lineEnds != 0)
      state_ = State::fieldStart;
    else
      state_ = data[size - 1] == delimiter_ ? State::fieldStart : State::unquoted;
    scanned_ = size;
    return;
  }
  for (std::size_t i = scanned_; i < size; ++i) {
    if (cr && data[i] == '\r' && state_ != State::quoted) data[i] = '\n';
    const char c = data[i];
    switch (state_) {
      case State::fieldStart:
        state_ = c == '"'                       ? State::quoted
                 : c == delimiter_ || c == '\n' ? State::fieldStart
                                                : State::unquoted;
        break;
      case State::unquoted:
        if (c == delimiter_ || c == '\n') state_ = State::fieldStart;
        break;
      case State::quoted: {
        // Inside quotes only a quote matters: jump to the next one.
        const void* quote = std::memchr(data + i, '"', size - i);
        i = quote ? static_cast<std::size_t>(static_cast<const char*>(quote) - data) : size - 1;
        if (quote) state_ = State::quoteInQuoted;
        break;
      }
      case State::quoteInQuoted:
        state_ = c == '"'                       ? State::quoted
                 : c == delimiter_ || c == '\n' ? State::fieldStart
                                                : State::unquoted;
        break;
    }
    if (c == '\n' && state_ == State::fieldStart) {
      boundary_ = i + 1;
      if (++records_ == maxRecords_) {
        scanned_ = boundary_;
        return;
      }
    }
  }
  scanned_ = size;
}

// data holds the first kMaxRecord bytes of one record, scanned. Reads on to the record's end
// a block at a time, keeping only the line count, so a huge field or an unterminated quote
// costs no more memory than any record of the limit.
void ChunkReader::skipRecord(std::string& data, std::uint64_t& firstLine) {
  firstLine = nextLine_;
  const std::size_t maxRecords = maxRecords_;
  maxRecords_ = 1;
  while (boundary_ == 0) {
    nextLine_ += countLines(data.data(), data.data() + data.size());
    data.clear();
    if (eof_) break;
    scanned_ = 0;
    fill(data, blockSize_);
    scan(data);
  }
  if (boundary_ != 0) {
    nextLine_ += countLines(data.data(), data.data() + boundary_);
    carry_.assign(data, boundary_, std::string::npos);
  }
  maxRecords_ = maxRecords;
  data.clear();
  data.shrink_to_fit();
  oversized_ = true;
  chunkRecords_ = 1;
}

std::size_t ChunkReader::countLines(const char* p, const char* end) const {
  // Outside quotes every CR of such a file became LF; inside them a CR still ends a line for
  // whoever reads the file.
  std::size_t lines = countLineEnds(p, end);
  if (lineEnds_ == LineEnds::cr) lines += static_cast<std::size_t>(std::count(p, end, '\r'));
  return lines;
}

bool ChunkReader::next(std::string& data, std::uint64_t& firstLine) {
  oversized_ = false;
  const auto started = std::chrono::steady_clock::now();
  data.assign(carry_);
  carry_.clear();
  scanned_ = 0;
  state_ = State::fieldStart;
  records_ = 0;
  boundary_ = 0;
  for (;;) {
    if (lineEnds_ == LineEnds::unknown) decideLineEnds(data);
    if (lineEnds_ != LineEnds::unknown) scan(data);
    if (records_ == maxRecords_ || eof_) break;
    if (boundary_ != 0 && data.size() >= blockSize_) break;
    if (boundary_ == 0 && data.size() > kMaxRecord) {
      if (lineEnds_ == LineEnds::unknown) {
        lineEnds_ = LineEnds::lf;
        scan(data);
      }
      skipRecord(data, firstLine);
      return true;
    }
    // From a pipe or a terminal, records that are here go on within a second, rather than
    // wait for a block's worth from a slow writer.
    if (boundary_ != 0 && !regularFile_) {
      const auto waited = std::chrono::steady_clock::now() - started;
      const long long left =
          1000 - std::chrono::duration_cast<std::chrono::milliseconds>(waited).count();
      if (left <= 0 || !platform::waitReadable(fd_, static_cast<int>(left))) break;
    }
    fill(data, data.size() < blockSize_ ? blockSize_ - data.size() : blockSize_);
  }
  // At the end of the input the last record belongs to the chunk even without its line end;
  // a CR that ends the input outside quotes is that line end.
  const bool toTheEnd = eof_ && records_ < maxRecords_;
  const std::size_t take = toTheEnd ? data.size() : boundary_;
  if (take == 0) return false;
  if (toTheEnd && state_ != State::quoted && data.back() == '\r') data.back() = '\n';
  carry_.assign(data, take, std::string::npos);
  data.resize(take);
  firstLine = nextLine_;
  chunkRecords_ = countLineEnds(data.data(), data.data() + data.size());
  nextLine_ += countLines(data.data(), data.data() + data.size());
  if (data.back() != '\n') ++chunkRecords_;
  return true;
}

void parseRecord(char*& p, char* end, Record& record, std::uint64_t& lines, char delimiter,
                 bool crLines) {
  record.error.clear();
  record.blank = false;
  record.plain = true;
  record.dropped = 0;
  if (p != end && (*p == '\n' || (*p == '\r' && p + 1 != end && p[1] == '\n'))) {
    p += *p == '\n' ? 1 : 2;
    ++lines;
    record.fields.clear();
    record.blank = true;
    return;
  }
#if defined(__SSE2__)
  if (parsePlainRecord(p, end, record, lines, delimiter)) return;
#endif
  const ByteSet& stops = tablesFor(delimiter).unquotedFieldStops;
  record.fields.clear();
  for (;;) {
    char* start = p;
    char* out = p;
    if (p != end && *p == '"') {
      record.plain = false;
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
        if (c == '\n' || (crLines && c == '\r')) ++lines;
        *out++ = c;
      }
      if (!closed) record.error = "an unterminated quoted field";
      // Text between the closing quote and the next separator is kept, but marks the row.
      while (p != end && *p != delimiter && *p != '\n') {
        if (*p == '\r' && p + 1 != end && p[1] == '\n') {
          ++p;
          break;
        }
        if (record.error.empty()) record.error = "text after a closing quote";
        *out++ = *p++;
      }
    } else {
      for (;;) {
        while (p != end && !in(stops, *p)) ++p;
        if (p == end || *p == delimiter || *p == '\n') break;
        if (*p == '\r' && p + 1 != end && p[1] == '\n') break;
        // A quote inside an unquoted field is kept, but marks the row; so is a lone CR.
        if (*p == '"' && record.error.empty()) record.error = "a quote inside an unquoted field";
        record.plain = false;
        ++p;
      }
      out = p;
      if (p != end && *p == '\r') ++p;  // the CR of a CRLF line end is not the field's
    }
    if (record.fields.size() < kMaxColumns) {
      record.fields.emplace_back(start, static_cast<std::size_t>(out - start));
    } else {
      ++record.dropped;
    }
    if (p == end) break;
    const bool lineEnd = *p == '\n';
    ++p;
    if (lineEnd) {
      ++lines;
      break;
    }
  }
}

bool needsCsvQuotes(std::string_view value, char delimiter) {
  const ByteSet& special = tablesFor(delimiter).csvSpecial;
  for (char c : value) {
    if (in(special, c)) return true;
  }
  return false;
}

char* putCsvField(char* out, std::string_view value, char delimiter) {
  if (!needsCsvQuotes(value, delimiter)) return put(out, value);
  *out++ = '"';
  for (char c : value) {
    if (c == '"') *out++ = '"';
    *out++ = c;
  }
  *out++ = '"';
  return out;
}

void appendCsvField(std::string& out, std::string_view value, char delimiter) {
  // Grown by what is written, not by the most it could be: a 16 MiB cell would touch 32.
  std::size_t n = value.size();
  if (needsCsvQuotes(value, delimiter))
    n += 2 + static_cast<std::size_t>(std::count(value.begin(), value.end(), '"'));
  const std::size_t size = out.size();
  if (out.capacity() < size + n) out.reserve(size + n + 4096);
  out.resize(size + n);
  putCsvField(out.data() + size, value, delimiter);
}

void skipByteOrderMark(std::string& data) {
  if (data.compare(0, 3, "\xEF\xBB\xBF") == 0) data.erase(0, 3);
}

}  // namespace corvane::cli
