// SPDX-License-Identifier: MIT
// row_writer.cpp - batch's rows, written through a pointer into the chunk's buffer.
#include "row_writer.h"

#include <charconv>
#include <cstring>

#include "csv.h"
#include "json.h"
#include "numbers.h"
#include "results.h"

namespace corvane::cli {
char* putNumber(char* out, std::int32_t value, bool tenths) {
  if (!tenths) return std::to_chars(out, out + 16, value).ptr;
  const std::uint32_t magnitude =
      value < 0 ? 0u - static_cast<std::uint32_t>(value) : static_cast<std::uint32_t>(value);
  if (value < 0) *out++ = '-';
  out = std::to_chars(out, out + 16, magnitude / 10).ptr;
  if (magnitude % 10 != 0) {
    *out++ = '.';
    *out++ = static_cast<char>('0' + magnitude % 10);
  }
  return out;
}

RowWriter::RowWriter(const Layout& layout, const OutputColumns& columns, const RowForm& form)
    : layout_(layout),
      names_(columns.names),
      json_(form.json),
      delimiter_(form.delimiter),
      copyPlain_(form.delimiter == form.inputDelimiter),
      numbers_(form.numbers) {
  for (std::size_t r = 0; r < kResultCount; ++r)
    tenths_[r] = corvane_result_scale(static_cast<corvane_result>(r)) == 10;
  // The locale is set before any thread starts and stays: when its separator is the point,
  // saying so spares the library reading the locale again for every row and text. One that
  // is not UTF-8 in the locale's charset is written as UTF-8 in place of the point.
  const std::string separator = libraryDecimalSeparator();
  const std::string utf8 = libraryDecimalSeparatorUtf8();
  if (separator == "." || separator != utf8) textFlags_ = CORVANE_POINT;
  if (separator != utf8) utf8Separator_ = utf8;
  std::vector<std::size_t> order(layout_.carried);
  for (std::size_t column : layout_.inputColumn) order.push_back(column);
  for (std::size_t column : order) {
    if (!runs_.empty() && runs_.back().first + runs_.back().count == column) {
      ++runs_.back().count;
    } else {
      runs_.push_back({column, 1});
    }
  }
  if (!json_) return;
  for (const std::string& name : names_) keys_.push_back(jsonKey(name));
  for (const std::string& key : keys_) keysSize_ += key.size();
}

char* RowWriter::withSeparator(char* begin, char* end) const {
  // The texts of a row are short; the row's room holds the few bytes more.
  char texts[CORVANE_ROW_SIZE];
  const std::size_t n = static_cast<std::size_t>(end - begin);
  std::memcpy(texts, begin, n);
  for (std::size_t i = 0; i < n; ++i) {
    if (texts[i] == '.') {
      begin = put(begin, utf8Separator_);
    } else {
      *begin++ = texts[i];
    }
  }
  return begin;
}

std::string RowWriter::header() const {
  if (json_) return "";
  std::string out;
  for (const std::string& name : names_) {
    appendCsvField(out, name, delimiter_);
    out += delimiter_;
  }
  out.back() = '\n';
  return out;
}

std::size_t RowWriter::rowBound() const {
  constexpr std::size_t kResultRoom = 16 * 24;  // each of the sixteen results is short
  return keysSize_ + 3 * names_.size() + kResultRoom + 64 + kReplacedNote.size();
}

// kNumbers: the results as numbers rather than texts; a template argument, so the loop over
// them has no branch.
template <bool kJson, bool kNumbers>
char* RowWriter::row_(char* out, const RowFields& record,
                      const std::string_view (&inputs)[kInputCount], const Measurement* m,
                      const Results& results, Outcome::Status status,
                      std::string_view detail) const {
  const std::string* key = keys_.data();
  bool replaced = false;
  const char comma = kJson ? ',' : delimiter_;
  if (!kJson && copyPlain_ && record.plain && record.size == layout_.names.size()) {
    // A plain record's fields need no quotes in CSV, and lie in the input one after the
    // other with their commas: columns that stay neighbours go out as one copy.
    for (const Run& run : runs_) {
      const char* first = record.data[run.first].data();
      const std::string_view last = record.data[run.first + run.count - 1];
      out = put(out, first, static_cast<std::size_t>(last.data() + last.size() - first));
      *out++ = comma;
    }
  } else {
    if (kJson) *out++ = '{';
    for (std::size_t column : layout_.carried) {
      const std::string_view value =
          column < record.size ? record.data[column] : std::string_view();
      out = value_<kJson>(out, key, value, replaced);
      *out++ = comma;
    }
    for (int i = 0; i < kInputCount; ++i) {
      // Numbers as numbers; one beyond a double or 64 bits (1e999) stays the text it was.
      if (kJson && m && m->parsed[i] && m->beyond[i].empty()) {
        out = put(out, *key++);
        out = i == kWeight ? writeShortest(out, m->weight)
                           : std::to_chars(out, out + 32, m->integer(Input(i))).ptr;
      } else {
        out = value_<kJson>(out, key, inputs[i], replaced);
      }
      *out++ = comma;
    }
  }
  const std::int32_t* const values = results.values;
  if (!kJson && !kNumbers) {
    // The library's texts with their delimiters, in quotes where a locale's separator is
    // the delimiter ("17,700000").
    if (values) {
      char* const texts = out;
      out += corvane_format_row(values, textFlags_ | CORVANE_QUOTE, comma, out, CORVANE_ROW_SIZE);
      if (!utf8Separator_.empty()) out = withSeparator(texts, out);
    } else {
      std::memset(out, comma, CORVANE_RESULT_COUNT);
      out += CORVANE_RESULT_COUNT;
    }
  } else {
    for (int r = 0; r < CORVANE_RESULT_COUNT; ++r) {
      // The library's texts are digits, a sign and the locale's separator: nothing to
      // escape in JSON.
      if (kJson) out = put(out, *key++);
      if (kNumbers) {
        if (values) {
          out = putNumber(out, values[r], tenths_[r]);
        } else if (kJson) {
          out = put(out, "null", 4);
        }
      } else {
        *out++ = '"';
        if (values) {
          char* const text = out;
          out += corvane_format(static_cast<corvane_result>(r), values[r], textFlags_, out,
                                CORVANE_TEXT_SIZE);
          if (!utf8Separator_.empty()) out = withSeparator(text, out);
        }
        *out++ = '"';
      }
      *out++ = comma;
    }
  }
  if (kJson) out = put(out, *key++);
  if (values) {
    out = std::to_chars(out, out + 16, results.obesityLevel).ptr;
  } else if (kJson) {
    out = put(out, "null", 4);
  }
  *out++ = comma;
  // The status names need neither quotes nor escapes; an ok row has no detail.
  if (kJson) {
    out = put(out, *key++);
    *out++ = '"';
  }
  out = put(out, kStatusNames[status]);
  if (kJson) *out++ = '"';
  *out++ = comma;
  if (kJson || !detail.empty()) out = value_<kJson>(out, key, detail, replaced);
  if (kJson && replaced) {
    --out;  // back into the detail's string, before its closing quote
    if (!detail.empty()) out = put(out, "; ", 2);
    out = put(out, kReplacedNote);
    *out++ = '"';
  }
  if (kJson) *out++ = '}';
  *out++ = '\n';
  return out;
}

template <bool kJson>
char* RowWriter::value_(char* out, const std::string*& key, std::string_view value,
                        bool& replaced) const {
  if (!kJson) return putCsvField(out, value, delimiter_);
  out = put(out, *key++);
  return putJsonString(out, value, replaced);
}

void RowWriter::row(OutputBuffer& buffer, const RowFields& fields, std::size_t recordSize,
                    const std::string_view (&inputs)[kInputCount], const Measurement* m,
                    const std::int32_t* values, std::int32_t obesityLevel, Outcome::Status status,
                    std::string_view detail) const {
  // The results get CORVANE_ROW_SIZE on top of the bound, the room corvane_format_row and
  // corvane_format ask to write in; rows of the model's values take far less of it.
  char* out =
      buffer.reserve(rowBound() + CORVANE_ROW_SIZE + textGrowth() * (recordSize + detail.size()));
  const Results results{values, obesityLevel};
  if (json_) {
    out = numbers_ ? row_<true, true>(out, fields, inputs, m, results, status, detail)
                   : row_<true, false>(out, fields, inputs, m, results, status, detail);
  } else {
    out = numbers_ ? row_<false, true>(out, fields, inputs, m, results, status, detail)
                   : row_<false, false>(out, fields, inputs, m, results, status, detail);
  }
  buffer.commit(out);
}

}  // namespace corvane::cli
