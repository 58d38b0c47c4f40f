// SPDX-License-Identifier: MIT
// batch_rows.cpp - a chunk's rows, from its records to its output.
#include "batch_rows.h"

#include <corvane_c.h>

#include "csv.h"

namespace corvane::cli {

void processChunk(const Layout& layout, const RowInput& input, const RowWriter& writer, bool strict,
                  RowsChunk& chunk, ChunkRows& rows) {
  chunk.output.clear();
  chunk.counts = Counts();
  chunk.stopMessage.clear();
  Record record;
  if (chunk.oversized) {
    std::string_view inputs[kInputCount];
    const std::string detail = "line " + std::to_string(chunk.firstLine) +
                               ": a record longer than 16 MiB, skipped (an unterminated quote?)";
    if (strict) {
      chunk.stopMessage = detail;
      return;
    }
    ++chunk.counts.rows;
    ++chunk.counts.invalid;
    writer.row(chunk.output, RowFields(), 0, inputs, nullptr, nullptr, 0, Outcome::invalid, detail);
    return;
  }

  // First every row is parsed and its outcome found, or its inputs put in the columns.
  rows.clear();
  char* p = chunk.input.data();
  char* end = p + chunk.input.size();
  std::uint64_t line = chunk.firstLine;
  std::string pointed[kInputCount];  // reused from row to row
  std::string_view pointedTexts[kInputCount];
  std::string stopMessage;  // --strict: the first row that is not ok, found while parsing
  while (p != end) {
    const std::uint64_t recordLine = line;
    char* const recordStart = p;
    parseRecord(p, end, record, line, input.delimiter, input.crLines);
    if (record.blank) continue;
    // Filled in place: a copy from the stack would be read back as 16-byte loads over 8-byte
    // stores, which cannot be forwarded and stall.
    ChunkRows::Row& row = rows.rows.emplace_back();
    row.firstField = rows.fields.size();
    row.fieldCount = record.fields.size();
    row.plain = record.plain;
    row.recordSize = static_cast<std::size_t>(p - recordStart);
    row.line = recordLine;
    row.computed = ChunkRows::kNone;
    row.slow = ChunkRows::kNone;
    std::string_view inputs[kInputCount];
    inputTexts(layout, record, inputs);
    // The texts as written go to the output; with a decimal comma they are read as points.
    bool pointable = true;
    if (input.mark == DecimalMark::comma) {
      for (int i = 0; i < kInputCount; ++i) {
        pointable =
            inPointNotation(inputs[i], input.mark, pointed[i], pointedTexts[i]) && pointable;
      }
    }
    const std::string_view(&texts)[kInputCount] =
        input.mark == DecimalMark::comma ? pointedTexts : inputs;

    // The usual row: well formed, five numbers in range. No message is built for it.
    Measurement m;
    if (record.error.empty() && record.fieldCount() == layout.names.size() && pointable &&
        readyForLibrary(texts, m)) {
      row.computed = rows.addComputed(m);
      rows.fields.insert(rows.fields.end(), record.fields.begin(), record.fields.end());
      continue;
    }

    Outcome::Status status = Outcome::invalid;
    std::string detail;
    Measurement parsed;
    bool hasNumbers = false;  // set once the texts have been parsed
    std::string problem = recordProblem(layout, record);
    if (problem.empty()) {
      problem = parseMeasurement(inputs, input.mark, parsed);
      hasNumbers = true;
      if (problem.empty()) {
        detail = rangeProblems(parsed);
        status = detail.empty() ? Outcome::ok : Outcome::rejected;
      } else {
        // Every bad input is named, those out of range too, as compute names them.
        const std::string outOfRange = rangeProblems(parsed);
        if (!outOfRange.empty()) problem += "; " + outOfRange;
      }
    }
    if (!problem.empty()) {
      status = Outcome::invalid;
      detail = "line " + std::to_string(recordLine) + ": " + problem;
    }
    if (strict && status != Outcome::ok) {
      stopMessage = status == Outcome::rejected
                        ? "line " + std::to_string(recordLine) + ": rejected: " + detail
                        : detail;
      rows.rows.pop_back();
      break;
    }
    // Kept for the output, the parsed numbers' texts may be copies that the next row reuses:
    // a number beyond its type is marked by its text as written instead.
    for (int i = 0; i < kInputCount; ++i) {
      if (!parsed.beyond[i].empty()) parsed.beyond[i] = inputs[i];
    }
    if (status == Outcome::ok) row.computed = rows.addComputed(parsed);
    if (status != Outcome::ok || hasNumbers) {
      ChunkRows::Slow& slow = rows.nextSlow();
      row.slow = rows.slowUsed - 1;
      slow.status = status;
      slow.detail = std::move(detail);
      slow.hasNumbers = hasNumbers;
      slow.numbers = parsed;
    }
    rows.fields.insert(rows.fields.end(), record.fields.begin(), record.fields.end());
  }

  rows.compute();

  // Then the rows are written in order.
  for (const ChunkRows::Row& row : rows.rows) {
    const RowFields fields{rows.fields.data() + row.firstField, row.fieldCount, row.plain};
    std::string_view inputs[kInputCount];
    for (int k = 0; k < kInputCount; ++k) {
      const std::size_t column = layout.inputColumn[k];
      inputs[k] = column < fields.size ? fields.data[column] : std::string_view();
    }
    const ChunkRows::Slow* slow = row.slow == ChunkRows::kNone ? nullptr : &rows.slow[row.slow];
    Measurement computed;
    const Measurement* numbers = slow && slow->hasNumbers ? &slow->numbers : nullptr;
    Outcome::Status status = slow ? slow->status : Outcome::ok;
    std::string_view detail = slow ? std::string_view(slow->detail) : std::string_view();
    const std::int32_t* values = nullptr;
    std::int32_t obesityLevel = 0;
    std::string rejection;
    if (row.computed != ChunkRows::kNone) {
      if (!numbers && writer.usesNumbers()) {
        computed = rows.numbers(row.computed);
        numbers = &computed;
      }
      if (rows.status[row.computed] == 0) {
        values = rows.values.data() + row.computed * CORVANE_RESULT_COUNT;
        obesityLevel = rows.obesityLevel[row.computed];
      } else {
        // The library is the authority on what it accepts, and names what it does not.
        status = Outcome::rejected;
        rejection = describeRejection(rows.numbers(row.computed), rows.status[row.computed]);
        detail = rejection;
        if (strict) {
          chunk.stopMessage =
              "line " + std::to_string(row.line) + ": rejected: " + std::string(detail);
          return;
        }
      }
    }
    ++chunk.counts.rows;
    if (status == Outcome::ok) ++chunk.counts.ok;
    if (status == Outcome::rejected) ++chunk.counts.rejected;
    if (status == Outcome::invalid) ++chunk.counts.invalid;
    writer.row(chunk.output, fields, row.recordSize, inputs, numbers, values, obesityLevel, status,
               detail);
  }
  chunk.stopMessage = std::move(stopMessage);
}

}  // namespace corvane::cli
