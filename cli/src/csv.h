// SPDX-License-Identifier: MIT
// csv.h - RFC 4180 input in chunks of whole records, and the one writer of a field.
#ifndef CORVANE_CLI_CSV_H
#define CORVANE_CLI_CSV_H

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "encoding.h"

namespace corvane::cli {

// Reads a file descriptor (a file or a pipe, blocking or not) and hands it on in chunks that
// end at a record boundary, so each chunk can be parsed on its own thread. A chunk holds about
// blockSize bytes and at most maxRecords line ends outside quotes, which bounds both the chunk
// and the output made from it; a single record longer than blockSize makes a chunk of its own.
//
// Line ends are LF or CRLF; a file whose first line ends in a lone CR has CR line ends, which
// become LF outside quoted fields. A lone CR at the very end of the input ends its last line.
class ChunkReader {
 public:
  // The input's encoding (a byte order mark overrides it) is turned into UTF-8 as it is read.
  ChunkReader(int fd, std::size_t blockSize, std::size_t maxRecords = 8192,
              Encoding encoding = Encoding::utf8);

  // The field delimiter; a quote opens a quoted field only after one. Set before next(), or
  // after putBack().
  void setDelimiter(char delimiter) { delimiter_ = delimiter; }

  // Returns a chunk from next() (data, with its firstLine), unchanged, to be read again.
  void putBack(std::string& data, std::uint64_t firstLine);

  Encoding encoding() const { return encoding_; }  // known after the first next()

  // Fills data (reusing its capacity) with the next chunk of whole records and sets firstLine
  // to the line number of its first byte (1-based). Returns false at the end of the input.
  // A record longer than kMaxRecord is read past without being kept: its chunk is empty and
  // oversized() is true. Throws Failure on a read error.
  bool next(std::string& data, std::uint64_t& firstLine);

  // The chunk from the last next() was one record longer than kMaxRecord, now skipped.
  bool oversized() const { return oversized_; }
  // Records (line ends outside quotes, and a last line without one) in that chunk.
  std::size_t records() const { return chunkRecords_; }

  // How many records a chunk may hold from the next one on; with putBack(), for the header,
  // whose size sets it.
  void setMaxRecords(std::size_t maxRecords) { maxRecords_ = maxRecords; }

  std::uint64_t bytesRead() const { return bytesRead_; }

  // The file's lines end in a lone CR (known after the first next()).
  bool crLineEnds() const { return lineEnds_ == LineEnds::cr; }

  static constexpr std::size_t kMaxRecord = 16u << 20;

 private:
  enum class State { fieldStart, unquoted, quoted, quoteInQuoted };
  enum class LineEnds { unknown, lf, cr };

  void readInto(std::string& buffer, std::size_t size);
  void fill(std::string& data, std::size_t size);
  void decideLineEnds(const std::string& data);
  void scan(std::string& data);
  void skipRecord(std::string& data, std::uint64_t& firstLine);
  std::size_t countLines(const char* p, const char* end) const;

  int fd_;
  std::size_t blockSize_;
  std::size_t maxRecords_;
  Encoding encoding_;
  char delimiter_ = ',';
  bool started_ = false;              // the first bytes have been read and the encoding is known
  std::unique_ptr<Decoder> decoder_;  // null for UTF-8, which is read as it is
  std::string raw_;                   // bytes read, not decoded yet
  std::string carry_;  // read past the end of the last chunk: the start of the next one
  // The scan of the chunk being built: how far, in which quoting state, how many records so
  // far and where the last of them ends.
  std::size_t scanned_ = 0;
  State state_ = State::fieldStart;
  std::size_t records_ = 0;
  std::size_t boundary_ = 0;
  LineEnds lineEnds_ = LineEnds::unknown;
  std::size_t lineEndSearched_ = 0;  // the bytes of the first chunk searched for a line end
  bool lineEndQuoted_ = false;       // inside quotes where that search stopped
  bool eof_ = false;
  bool regularFile_ = false;  // else a pipe or a terminal, which may be slow
  bool oversized_ = false;
  std::size_t chunkRecords_ = 0;
  std::uint64_t bytesRead_ = 0;
  std::uint64_t nextLine_ = 1;
};

// The most columns the tool reads, as spreadsheets have: a header may have no more, and the
// fields of a record past them are counted, not kept, so that a record of 16 MiB of commas
// costs no more than any other.
constexpr std::size_t kMaxColumns = 16384;

struct Record {
  std::vector<std::string_view> fields;  // at most kMaxColumns
  std::size_t dropped = 0;               // fields past kMaxColumns
  std::size_t fieldCount() const { return fields.size() + dropped; }
  std::string error;  // what is wrong with the record's quoting; "" when nothing
  bool blank = false;
  // No field was quoted and none holds a quote or a carriage return: written back as CSV,
  // every field goes as it is, unquoted.
  bool plain = true;
};

// Parses the record at p (inside a chunk from ChunkReader), unescaping quoted fields in place,
// and advances p past its line end. Adds the newlines it passes (quoted ones too) to lines;
// crLines, for a file of CR line ends (ChunkReader::crLineEnds()), counts a quoted CR as one.
// The delimiter is one of , ; tab |.
void parseRecord(char*& p, char* end, Record& record, std::uint64_t& lines, char delimiter = ',',
                 bool crLines = false);

// Whether value must be quoted as a CSV field: it holds the delimiter, a quote or a line break.
bool needsCsvQuotes(std::string_view value, char delimiter = ',');

// Writes value as one CSV field at out, quoted (with its quotes doubled) when needsCsvQuotes
// says so: at most 2 * value.size() + 2 bytes. Returns the end.
char* putCsvField(char* out, std::string_view value, char delimiter = ',');

// Appends value as one CSV field, as putCsvField writes it.
void appendCsvField(std::string& out, std::string_view value, char delimiter = ',');

// Removes a UTF-8 byte order mark, which spreadsheets put before the header.
void skipByteOrderMark(std::string& data);

}  // namespace corvane::cli

#endif  // CORVANE_CLI_CSV_H
