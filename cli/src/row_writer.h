// SPDX-License-Identifier: MIT
// row_writer.h - one row of batch's output, CSV or JSON Lines, with the same columns in the
// same order: the carried fields, the inputs, the library's results, the status and why.
#ifndef CORVANE_CLI_ROW_WRITER_H
#define CORVANE_CLI_ROW_WRITER_H

#include <corvane_c.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "bytes.h"
#include "layout.h"
#include "measurement.h"
#include "output_columns.h"

namespace corvane::cli {

// How rows are written: the format, the delimiter, and the results as texts or numbers.
struct RowForm {
  bool json = false;
  char delimiter = ',';
  char inputDelimiter = ',';
  bool numbers = false;  // results as numbers (17.7) rather than the library's texts
};

// A parsed record's fields, in the input (unescaped in place), and whether none was quoted.
struct RowFields {
  const std::string_view* data = nullptr;
  std::size_t size = 0;
  bool plain = true;
};

// A row's status as the status column writes it, by Outcome::Status.
constexpr std::string_view kStatusNames[] = {"ok", "rejected", "invalid"};

// Said in a JSON row's detail when a field's bytes were not UTF-8.
constexpr std::string_view kReplacedNote = "bytes that are not UTF-8 replaced by U+FFFD";

// The number a result's text shows, as analysts and JSON write it, from its value (a count
// of tenths, or a whole number): 177 as 17.7, 0 as 0, -59 as -5.9, 1555 as it is. At most 12
// bytes.
char* putNumber(char* out, std::int32_t value, bool tenths);

class RowWriter {
 public:
  RowWriter(const Layout& layout, const OutputColumns& columns, const RowForm& form);

  std::string header() const;  // "" for JSON Lines

  // The most a row writes besides its texts: the keys, separators, quotes, results, status
  // and a note. Its texts (fields and detail) add at most sixfold their size in JSON, twice
  // in CSV (doubled quotes).
  std::size_t rowBound() const;
  std::size_t textGrowth() const { return json_ ? 6 : 2; }
  // Whether rows use the parsed numbers (JSON writes inputs as numbers).
  bool usesNumbers() const { return json_; }

  // fields are the parsed row's, recordSize the bytes it took in the input: no field is
  // longer. values (the library's, CORVANE_RESULT_COUNT of them) are null unless the status
  // is ok; m, when set, holds the inputs that parsed as numbers, which JSON writes as numbers.
  void row(OutputBuffer& buffer, const RowFields& fields, std::size_t recordSize,
           const std::string_view (&inputs)[kInputCount], const Measurement* m,
           const std::int32_t* values, std::int32_t obesityLevel, Outcome::Status status,
           std::string_view detail) const;

 private:
  struct Results {
    const std::int32_t* values;
    std::int32_t obesityLevel;
  };

  template <bool kJson, bool kNumbers>
  char* row_(char* out, const RowFields& record, const std::string_view (&inputs)[kInputCount],
             const Measurement* m, const Results& results, Outcome::Status status,
             std::string_view detail) const;

  template <bool kJson>
  char* value_(char* out, const std::string*& key, std::string_view value, bool& replaced) const;

  // The texts at [begin, end), written with the point, with utf8Separator_ in its place.
  char* withSeparator(char* begin, char* end) const;

  // Input columns first to first + count - 1, which the output has side by side too.
  struct Run {
    std::size_t first;
    std::size_t count;
  };

  const Layout& layout_;
  std::vector<std::string> names_;  // the output's columns
  bool json_;
  char delimiter_;
  bool copyPlain_;  // input and output share the delimiter: plain fields go out as they came
  bool numbers_;
  bool tenths_[CORVANE_RESULT_COUNT];  // a result's value counts tenths
  unsigned textFlags_ = 0;             // CORVANE_POINT when the locale's separator is "."
  std::string utf8Separator_;          // the separator in UTF-8, when the locale's is not
  std::vector<Run> runs_;              // the output's carried and input columns, in runs
  std::vector<std::string> keys_;      // JSON: each column's "name": in output order
  std::size_t keysSize_ = 0;
};

}  // namespace corvane::cli

#endif  // CORVANE_CLI_ROW_WRITER_H
