// csv.h - RFC 4180 input in chunks of whole records, and the quoting of output fields.
#ifndef CORVANE_CLI_CSV_H
#define CORVANE_CLI_CSV_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace corvane::cli {

// Reads a file descriptor (a file or a pipe) and hands it on in chunks that end at a record
// boundary, so each chunk can be parsed on its own thread. Memory stays at about two blocks
// plus the longest record.
class ChunkReader {
 public:
  ChunkReader(int fd, std::size_t blockSize);

  // Moves the next chunk of whole records into data and sets firstLine to the line number of
  // its first byte (1-based). Returns false at the end of the input. Throws Failure on a read
  // error or on a record longer than kMaxRecord (an unterminated quote, most likely).
  bool next(std::string& data, std::uint64_t& firstLine);

  std::uint64_t bytesRead() const { return bytesRead_; }

  static constexpr std::size_t kMaxRecord = 16u << 20;

 private:
  enum class State { fieldStart, unquoted, quoted, quoteInQuoted };

  bool fill();
  void scan();

  int fd_;
  std::size_t blockSize_;
  std::string pending_;
  std::size_t scanned_ = 0;   // pending_ is scanned up to here
  std::size_t boundary_ = 0;  // end of the last whole record in pending_
  State state_ = State::fieldStart;
  bool eof_ = false;
  std::uint64_t bytesRead_ = 0;
  std::uint64_t nextLine_ = 1;
};

struct Record {
  std::vector<std::string_view> fields;
  std::string error;  // what is wrong with the record's quoting; "" when nothing
  bool blank = false;
};

// Parses the record at p (inside a chunk from ChunkReader), unescaping quoted fields in place,
// and advances p past its line end. Adds the newlines it passes (quoted ones too) to lines.
void parseRecord(char*& p, char* end, Record& record, std::uint64_t& lines);

// Appends value as one CSV field, quoted when it holds a comma, a quote or a line break.
void appendCsvField(std::string& out, std::string_view value);

// Removes a UTF-8 byte order mark, which spreadsheets put before the header.
void skipByteOrderMark(std::string& data);

}  // namespace corvane::cli

#endif  // CORVANE_CLI_CSV_H
