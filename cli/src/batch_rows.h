// SPDX-License-Identifier: MIT
// batch_rows.h - one chunk of batch's input made rows of output: each record parsed and
// checked, the usual ones computed together by one call of corvane_compute_many, then all
// written in order, with --strict's stop at the first row that is not ok.
#ifndef CORVANE_CLI_BATCH_ROWS_H
#define CORVANE_CLI_BATCH_ROWS_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "bytes.h"
#include "layout.h"
#include "measurement.h"
#include "row_writer.h"

namespace corvane::cli {

// How input rows are read: their delimiter, and their numbers' decimal mark.
struct RowInput {
  char delimiter = ',';
  DecimalMark mark = DecimalMark::point;
  bool crLines = false;  // a file of CR line ends: a quoted CR is a line too
};

struct Counts {
  std::uint64_t rows = 0;
  std::uint64_t ok = 0;
  std::uint64_t rejected = 0;
  std::uint64_t invalid = 0;

  void add(const Counts& other) {
    rows += other.rows;
    ok += other.ok;
    rejected += other.rejected;
    invalid += other.invalid;
  }
};

// A chunk of whole records in, its rows out.
struct RowsChunk {
  std::uint64_t firstLine = 0;  // of input's first byte
  bool oversized = false;       // one record longer than the reader's limit, not kept
  std::uint64_t readTo = 0;     // the bytes of the file read by then, before decoding
  std::string input;
  OutputBuffer output;
  Counts counts;
  std::string stopMessage;  // --strict: the first bad row, which ends the run
};

// A chunk's rows between reading and writing. The rows in range are computed together, by
// one call of corvane_compute_many over their columns; each piece of the pipeline keeps one,
// so the vectors keep their room.
struct ChunkRows {
  struct Row {
    std::size_t firstField;  // in fields
    std::size_t fieldCount;
    bool plain;
    std::size_t recordSize;
    std::uint64_t line;
    std::size_t computed;  // in the columns, or kNone
    std::size_t slow;      // in slow, or kNone
  };
  // A row that is not computed, or was and is kept for its message when the library refuses.
  struct Slow {
    Outcome::Status status;
    std::string detail;
    bool hasNumbers;
    Measurement numbers;
  };
  static constexpr std::size_t kNone = ~std::size_t{0};

  std::vector<Row> rows;
  std::vector<std::string_view> fields;
  std::vector<Slow> slow;
  std::size_t slowUsed = 0;
  std::vector<double> weight;
  std::vector<std::int32_t> height, age, adc, sex;
  std::vector<std::int32_t> values, obesityLevel;
  std::vector<unsigned> status;

  void clear() {
    rows.clear();
    fields.clear();
    slowUsed = 0;
    weight.clear();
    height.clear();
    age.clear();
    adc.clear();
    sex.clear();
  }

  // Gives back the room of a chunk of wide rows, which each of many threads would otherwise
  // keep: a usual chunk's fields fit in what stays.
  void trim() {
    constexpr std::size_t kKeptFields = 16384;
    if (fields.capacity() > kKeptFields) std::vector<std::string_view>().swap(fields);
  }

  Slow& nextSlow() {
    if (slowUsed == slow.size()) slow.emplace_back();
    Slow& entry = slow[slowUsed++];
    entry.detail.clear();
    entry.hasNumbers = false;
    entry.numbers = Measurement();
    return entry;
  }

  std::size_t addComputed(const Measurement& m) {
    weight.push_back(m.weight);
    height.push_back(static_cast<std::int32_t>(m.height));
    age.push_back(static_cast<std::int32_t>(m.age));
    adc.push_back(static_cast<std::int32_t>(m.adc));
    sex.push_back(static_cast<std::int32_t>(m.sex));
    return weight.size() - 1;
  }

  void compute() {
    const std::size_t n = weight.size();
    values.resize(n * CORVANE_RESULT_COUNT);
    obesityLevel.resize(n);
    status.resize(n);
    corvane_compute_many(n, weight.data(), height.data(), age.data(), adc.data(), sex.data(), 0,
                         values.data(), obesityLevel.data(), status.data());
  }

  // The inputs of a computed row, as the library was given them.
  Measurement numbers(std::size_t i) const {
    Measurement m;
    m.weight = weight[i];
    m.height = height[i];
    m.age = age[i];
    m.adc = adc[i];
    m.sex = sex[i];
    return m;
  }
};

// Parses, checks, computes and writes chunk's rows into chunk.output, with their counts; under
// strict, stops at the first row that is not ok, leaving the rows before it and stopMessage.
void processChunk(const Layout& layout, const RowInput& input, const RowWriter& writer, bool strict,
                  RowsChunk& chunk, ChunkRows& rows);

}  // namespace corvane::cli

#endif  // CORVANE_CLI_BATCH_ROWS_H
