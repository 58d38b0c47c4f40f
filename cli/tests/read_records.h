// SPDX-License-Identifier: MIT
// read_records.h - every record of a file as the tool reads it: ChunkReader cuts it into chunks
// and parseRecord reads each chunk. Shared by the unit tests and the fuzz target, which hold
// the records against those of other chunk sizes.
#ifndef CORVANE_CLI_TESTS_READ_RECORDS_H
#define CORVANE_CLI_TESTS_READ_RECORDS_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "csv.h"

namespace corvane::cli {

struct ReadRecord {
  std::uint64_t line;  // where the record starts
  std::vector<std::string> fields;
  std::string error;
  bool blank;
  bool oversized;  // a chunk of one record longer than the reader takes, not parsed

  bool operator==(const ReadRecord& o) const {
    return line == o.line && fields == o.fields && error == o.error && blank == o.blank &&
           oversized == o.oversized;
  }
};

// firstChunk, when given, receives the first chunk as the reader decoded it.
inline std::vector<ReadRecord> readRecords(int fd, std::size_t blockSize, std::size_t maxRecords,
                                           Encoding encoding, char delimiter,
                                           std::string* firstChunk = nullptr) {
  ChunkReader reader(fd, blockSize, maxRecords, encoding);
  reader.setDelimiter(delimiter);
  std::vector<ReadRecord> out;
  std::string data;
  std::uint64_t line = 0;
  Record record;
  for (bool first = true; reader.next(data, line); first = false) {
    if (first && firstChunk != nullptr) *firstChunk = data;
    if (reader.oversized()) {
      out.push_back({line, {}, "", false, true});
      continue;
    }
    char* p = data.data();
    char* end = p + data.size();
    while (p != end) {
      ReadRecord read{line, {}, "", false, false};
      parseRecord(p, end, record, line, delimiter, reader.crLineEnds());
      for (std::string_view field : record.fields) read.fields.emplace_back(field);
      read.error = record.error;
      read.blank = record.blank;
      out.push_back(std::move(read));
    }
  }
  return out;
}

}  // namespace corvane::cli

#endif  // CORVANE_CLI_TESTS_READ_RECORDS_H
