// SPDX-License-Identifier: MIT
// batch.cpp - `corvane batch`: a CSV file in, one row of results per input row out, in order.
//
// The input is cut into chunks of whole records. Each of the --jobs threads (the main thread
// is one of them) takes the next chunk from the input, computes it into an output buffer of
// its own, and hands it in; whichever thread hands in the chunk that is next in input order
// writes it, and any later ones already done. So there is no reader or writer thread besides
// the workers: --jobs 1 is one thread doing everything in turn. A fixed pool of chunks bounds
// the memory whatever the input size.
#include <charconv>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <exception>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#if defined(__GLIBC__)  // known once a standard header is in
#include <malloc.h>
#endif

#include <corvane_c.h>

#include "commands.h"
#include "csv.h"
#include "exit_status.h"
#include "io.h"
#include "layout.h"
#include "measurement.h"
#include "results.h"

namespace corvane::cli {
namespace {

// About 2000 rows of a usual file: enough work per chunk that handing chunks between threads
// costs nothing, small enough that a chunk's output is still in the cache when it is written.
// The row limit bounds the output of a chunk of very short rows (each one a JSON line with a
// message), and the output limit that of wide rows (a header of many columns): a chunk has
// at most as many rows as the most each row can write fits in kChunkOutput.
constexpr std::size_t kBlockSize = 64 * 1024;
constexpr std::size_t kMaxRowsPerChunk = 2048;
constexpr std::size_t kChunkOutput = 1u << 20;
// The chunks being computed or waiting to be written hold at most this much between them,
// counting each at the most its input and output can take; a thread waits for chunks to be
// written before it reads more. One chunk is always allowed, however large (a record of up to
// 16 MiB), so memory stays near this bound whatever the input and the number of jobs.
constexpr std::size_t kPoolBudget = 40u << 20;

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

// The output of one chunk: raw bytes written through a pointer, with room made once per row
// for the most that row can take, so that no single field pays for a capacity check.
class OutputBuffer {
 public:
  char* reserve(std::size_t bytes) {
    if (capacity_ - size_ < bytes) grow(bytes);
    return data_.get() + size_;
  }
  void commit(char* end) { size_ = static_cast<std::size_t>(end - data_.get()); }
  void clear() { size_ = 0; }
  std::string_view view() const { return {data_.get(), size_}; }
  // Frees the buffer after an outsized chunk, so it does not stay held by the pool.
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

struct Chunk {
  std::uint64_t index = 0;
  std::uint64_t firstLine = 0;
  bool oversized = false;  // one record longer than the reader's limit, not kept
  std::size_t cost = 0;    // counted against kPoolBudget
  std::string input;
  OutputBuffer output;
  Counts counts;
  std::string stopMessage;  // --strict: the first bad row, which ends the run
};

constexpr std::string_view kStatusNames[] = {"ok", "rejected", "invalid"};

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

// The length of the UTF-8 sequence at p, or of its longest valid start when it is invalid
// (each such piece becomes one U+FFFD, as Unicode recommends); valid tells which.
std::size_t utf8Sequence(const unsigned char* p, const unsigned char* end, bool& valid) {
  const unsigned lead = *p;
  std::size_t length = 0;
  unsigned low = 0x80, high = 0xbf;  // the range of the first continuation byte
  if (lead >= 0xc2 && lead <= 0xdf) {
    length = 2;
  } else if (lead >= 0xe0 && lead <= 0xef) {
    length = 3;
    if (lead == 0xe0) low = 0xa0;   // no overlong forms
    if (lead == 0xed) high = 0x9f;  // no surrogates
  } else if (lead >= 0xf0 && lead <= 0xf4) {
    length = 4;
    if (lead == 0xf0) low = 0x90;
    if (lead == 0xf4) high = 0x8f;  // nothing above U+10FFFF
  } else {
    valid = false;
    return 1;
  }
  for (std::size_t i = 1; i < length; ++i) {
    if (p + i == end || p[i] < low || p[i] > high) {
      valid = false;
      return i;
    }
    low = 0x80;
    high = 0xbf;
  }
  valid = true;
  return length;
}

// At most six bytes per byte of text (\u00XX), and the two quotes. Bytes that are not UTF-8
// become U+FFFD (three bytes for at least one), and replaced says so: JSON is UTF-8, and a
// reader such as Python's json refuses anything else.
char* putJsonString(char* out, std::string_view text, bool& replaced) {
  *out++ = '"';
  const unsigned char* p = reinterpret_cast<const unsigned char*>(text.data());
  const unsigned char* const end = p + text.size();
  while (p != end) {
    const unsigned char u = *p;
    if (u == '"' || u == '\\') {
      *out++ = '\\';
      *out++ = static_cast<char>(u);
      ++p;
    } else if (u < 0x20) {
      static const char hex[] = "0123456789abcdef";
      out = put(out, "\\u00", 4);
      *out++ = hex[u >> 4];
      *out++ = hex[u & 15];
      ++p;
    } else if (u < 0x80) {
      *out++ = static_cast<char>(u);
      ++p;
    } else {
      bool valid = false;
      const std::size_t n = utf8Sequence(p, end, valid);
      if (valid) {
        out = put(out, reinterpret_cast<const char*>(p), n);
      } else {
        out = put(out, "\xEF\xBF\xBD", 3);
        replaced = true;
      }
      p += n;
    }
  }
  *out++ = '"';
  return out;
}

// The number a result's text shows, as analysts and JSON write it, from its value (a count
// of tenths, or a whole number): 177 as 17.7, 0 as 0, -59 as -5.9, 1555 as it is.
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

std::string jsonKey(std::string_view name) {
  std::string key(name.size() * 6 + 3, '\0');
  bool replaced = false;
  char* end = putJsonString(key.data(), name, replaced);
  *end++ = ':';
  key.resize(static_cast<std::size_t>(end - key.data()));
  return key;
}

constexpr std::string_view kReplacedNote = "bytes that are not UTF-8 replaced by U+FFFD";
constexpr std::string_view kCarriedPrefix = "input.";

// Whether a carried column is named like a column the tool writes itself (in any case, with
// blanks around it, as check reads names): it would repeat that name, and in JSON one of the
// two values would be lost.
bool clashesWithOutput(std::string_view name) {
  name = trimmedName(name);
  if (findResult(name) < kResultCount) return true;
  for (const char* own : {"obesityLevel", "status", "detail"}) {
    if (equalsIgnoringCase(name, own)) return true;
  }
  // With --column weight=Gewicht, a column called weight is carried.
  for (int i = 0; i < kInputCount; ++i) {
    if (equalsIgnoringCase(name, inputName(i))) return true;
  }
  return false;
}
}  // namespace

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

namespace {

// One output row, CSV or JSON Lines, with the same columns in the same order.
class RowWriter {
 public:
  RowWriter(const Layout& layout, const RowForm& form)
      : layout_(layout),
        json_(form.json),
        delimiter_(form.delimiter),
        copyPlain_(form.delimiter == form.inputDelimiter),
        numbers_(form.numbers) {
    for (int r = 0; r < CORVANE_RESULT_COUNT; ++r)
      tenths_[r] = corvane_result_scale(static_cast<corvane_result>(r)) == 10;
    // The locale is set before any thread starts and stays: when its separator is the point,
    // saying so spares the library reading the locale again for every row and text.
    if (libraryDecimalSeparator() == ".") textFlags_ = CORVANE_POINT;
    for (std::size_t column : layout_.carried) {
      const std::string& name = layout_.names[column];
      if (clashesWithOutput(name)) {
        carriedNames_.push_back(std::string(kCarriedPrefix) + name);
        renamed_.push_back(name);
      } else {
        carriedNames_.push_back(name);
      }
    }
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
    for (const std::string& name : carriedNames_) keys_.push_back(jsonKey(name));
    for (int i = 0; i < kInputCount; ++i) keys_.push_back(jsonKey(inputName(i)));
    for (std::size_t r = 0; r < kResultCount; ++r) keys_.push_back(jsonKey(resultName(r)));
    keys_.push_back(jsonKey("obesityLevel"));
    keys_.push_back(jsonKey("status"));
    keys_.push_back(jsonKey("detail"));
    for (const std::string& key : keys_) keysSize_ += key.size();
  }

  std::string header() const {
    if (json_) return "";
    std::string out;
    for (const std::string& name : carriedNames_) column_(out, name);
    for (int i = 0; i < kInputCount; ++i) column_(out, inputName(i));
    for (std::size_t r = 0; r < kResultCount; ++r) column_(out, resultName(r));
    column_(out, "obesityLevel");
    column_(out, "status");
    column_(out, "detail");
    out.back() = '\n';
    return out;
  }

  // The carried columns named like the tool's own, which the output prefixes.
  const std::vector<std::string>& renamed() const { return renamed_; }

  // The most a row writes besides its texts: the keys, separators, quotes, results, status
  // and a note. Its texts (fields and detail) add at most sixfold their size in JSON, twice
  // in CSV (doubled quotes).
  std::size_t rowBound() const {
    constexpr std::size_t kResultRoom = 16 * 24;  // each of the sixteen results is short
    const std::size_t fields = layout_.carried.size() + kInputCount + kResultCount + 3;
    return keysSize_ + 3 * fields + kResultRoom + 64 + kReplacedNote.size();
  }
  std::size_t textGrowth() const { return json_ ? 6 : 2; }
  // Whether rows use the parsed numbers (JSON writes inputs as numbers).
  bool usesNumbers() const { return json_; }

  // fields are the parsed row's, recordSize the bytes it took in the input: no field is
  // longer. values (the library's, CORVANE_RESULT_COUNT of them) are null unless the status
  // is ok; m, when set, holds the inputs that parsed as numbers, which JSON writes as numbers.
  void row(OutputBuffer& buffer, const RowFields& fields, std::size_t recordSize,
           const std::string_view (&inputs)[kInputCount], const Measurement* m,
           const std::int32_t* values, std::int32_t obesityLevel, Outcome::Status status,
           std::string_view detail) const {
    // The results get CORVANE_ROW_SIZE on top of the bound, the room corvane_format_row and
    // corvane_format ask to write in; rows of the model's values take far less of it.
    char* out = buffer.reserve(rowBound() + CORVANE_ROW_SIZE +
                               textGrowth() * (recordSize + detail.size()));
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

 private:
  struct Results {
    const std::int32_t* values;
    std::int32_t obesityLevel;
  };

  // kNumbers: the results as numbers rather than texts; a template argument, so the loop over
  // them has no branch.
  template <bool kJson, bool kNumbers>
  char* row_(char* out, const RowFields& record, const std::string_view (&inputs)[kInputCount],
             const Measurement* m, const Results& results, Outcome::Status status,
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
          out = i == kWeight ? std::to_chars(out, out + 32, m->weight).ptr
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
        out += corvane_format_row(values, textFlags_ | CORVANE_QUOTE, comma, out,
                                  CORVANE_ROW_SIZE);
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
            out += corvane_format(static_cast<corvane_result>(r), values[r], textFlags_, out,
                                  CORVANE_TEXT_SIZE);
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
  char* value_(char* out, const std::string*& key, std::string_view value, bool& replaced) const {
    if (!kJson) return putCsvField(out, value, delimiter_);
    out = put(out, *key++);
    return putJsonString(out, value, replaced);
  }

  void column_(std::string& out, std::string_view name) const {
    appendCsvField(out, name, delimiter_);
    out += delimiter_;
  }

  // Input columns first to first + count - 1, which the output has side by side too.
  struct Run {
    std::size_t first;
    std::size_t count;
  };

  const Layout& layout_;
  bool json_;
  char delimiter_;
  bool copyPlain_;  // input and output share the delimiter: plain fields go out as they came
  bool numbers_;
  bool tenths_[CORVANE_RESULT_COUNT];  // a result's value counts tenths
  unsigned textFlags_ = 0;             // CORVANE_POINT when the locale's separator is "."
  std::vector<std::string> carriedNames_;  // as the output names them
  std::vector<std::string> renamed_;
  std::vector<Run> runs_;          // the output's carried and input columns, in runs
  std::vector<std::string> keys_;  // JSON: each column's "name": in output order
  std::size_t keysSize_ = 0;
};

// How input rows are read: their delimiter, and whether "70,5" means 70.5.
struct RowInput {
  char delimiter = ',';
  bool decimalComma = false;
};

// A chunk's rows between reading and writing. The rows in range are computed together, by
// one call of corvane_compute_many over their columns; a thread keeps one of these for every
// chunk it works on, so the vectors keep their room.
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

  // The inputs of a computed row, as its parsed numbers: all in range.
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

void processChunk(const Layout& layout, const RowInput& input, const RowWriter& writer, bool strict,
                  Chunk& chunk, ChunkRows& rows) {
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
    writer.row(chunk.output, RowFields(), 0, inputs, nullptr, nullptr, 0, Outcome::invalid,
               detail);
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
    parseRecord(p, end, record, line, input.delimiter);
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
    if (input.decimalComma) {
      for (int i = 0; i < kInputCount; ++i)
        pointedTexts[i] = withDecimalPoint(inputs[i], pointed[i]);
    }
    const std::string_view(&texts)[kInputCount] = input.decimalComma ? pointedTexts : inputs;

    // The usual row: well formed, five numbers in range. No message is built for it.
    Measurement m;
    if (record.error.empty() && record.fields.size() == layout.names.size() &&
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
      problem = parseMeasurement(texts, parsed);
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
          chunk.stopMessage = "line " + std::to_string(row.line) + ": rejected: " +
                              std::string(detail);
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

class Progress {
 public:
  Progress(bool enabled, long long size)
      : enabled_(enabled), size_(size), start_(std::chrono::steady_clock::now()), last_(start_) {}

  void update(std::uint64_t rows, std::uint64_t bytes) {
    if (!enabled_) return;
    const auto now = std::chrono::steady_clock::now();
    if (now - last_ < std::chrono::milliseconds(200)) return;
    last_ = now;
    const double seconds = std::chrono::duration<double>(now - start_).count();
    char line[160];
    int n =
        std::snprintf(line, sizeof line, "\r\033[Kcorvane batch: %llu rows, %.0f rows/s",
                      static_cast<unsigned long long>(rows), seconds > 0 ? rows / seconds : 0.0);
    if (size_ > 0 && n > 0 && static_cast<std::size_t>(n) < sizeof line) {
      std::snprintf(line + n, sizeof line - static_cast<std::size_t>(n), ", %.0f %%",
                    100.0 * static_cast<double>(bytes) / static_cast<double>(size_));
    }
    std::fputs(line, stderr);
    std::fflush(stderr);
    shown_ = true;
  }

  void clear() {
    if (shown_) std::fputs("\r\033[K", stderr);
  }

 private:
  bool enabled_;
  long long size_;
  std::chrono::steady_clock::time_point start_;
  std::chrono::steady_clock::time_point last_;
  bool shown_ = false;
};

// What the worker threads share. The input side has a mutex of its own, held while reading,
// so that a thread reading never keeps another from handing in or writing.
class Pipeline {
 public:
  Pipeline(ChunkReader& reader, OutputFile& output, Progress& progress, const Layout& layout,
           const RowInput& rowInput, const RowWriter& rowWriter, bool strict, std::size_t poolSize)
      : reader_(reader),
        output_(output),
        progress_(progress),
        layout_(layout),
        rowInput_(rowInput),
        rowWriter_(rowWriter),
        strict_(strict),
        done_(poolSize, nullptr) {
    for (std::size_t i = 0; i < poolSize; ++i) {
      pool_.push_back(std::make_unique<Chunk>());
      free_.push_back(pool_.back().get());
    }
  }

  // Workers wait here until every thread has started, so a failure to start one leaves the
  // output untouched.
  void start() {
    std::lock_guard<std::mutex> lock(mutex_);
    started_ = true;
    changed_.notify_all();
  }

  void cancel() {
    std::lock_guard<std::mutex> lock(mutex_);
    started_ = true;
    stop_ = true;
    changed_.notify_all();
  }

  void work() {
    try {
      {
        std::unique_lock<std::mutex> lock(mutex_);
        changed_.wait(lock, [&] { return started_; });
      }
      ChunkRows rows;
      while (Chunk* chunk = nextChunk()) {
        if (!stopping()) processChunk(layout_, rowInput_, rowWriter_, strict_, *chunk, rows);
        handIn(chunk);
      }
    } catch (...) {
      std::lock_guard<std::mutex> lock(mutex_);
      if (!error_) error_ = std::current_exception();
      stop_ = true;
      changed_.notify_all();
    }
  }

  // After every worker has returned. A write error or the --strict stop comes before a read
  // error: it happened at an earlier row, since chunks are written in input order.
  void finish() {
    if (error_) std::rethrow_exception(error_);
    if (failure_) throw *failure_;
    if (readFailure_) throw *readFailure_;
  }

  const Counts& total() const { return total_; }

 private:
  bool stopping() {
    std::lock_guard<std::mutex> lock(mutex_);
    return stop_;
  }

  // A free chunk filled with the next input, or null when there is no more. One thread at a
  // time waits for room and reads: the room is checked by the thread that then fills it, so
  // the budget holds however many threads ask at once (they all found it empty before).
  Chunk* nextChunk() {
    std::lock_guard<std::mutex> readLock(readMutex_);
    if (readingDone_) return nullptr;
    Chunk* chunk;
    {
      std::unique_lock<std::mutex> lock(mutex_);
      changed_.wait(lock, [&] { return (!free_.empty() && held_ < kPoolBudget) || stop_; });
      if (stop_) return nullptr;
      chunk = free_.back();
      free_.pop_back();
    }
    bool more = false;
    try {
      more = reader_.next(chunk->input, chunk->firstLine);
    } catch (Failure& failure) {
      readFailure_ = std::move(failure);
    }
    std::lock_guard<std::mutex> lock(mutex_);
    if (!more) {
      readingDone_ = true;
      free_.push_back(chunk);
      return nullptr;
    }
    chunk->index = produced_++;
    chunk->oversized = reader_.oversized();
    chunk->cost = reader_.records() * rowWriter_.rowBound() +
                  (1 + rowWriter_.textGrowth()) * chunk->input.size();
    held_ += chunk->cost;
    return chunk;
  }

  // Files a computed chunk; if it is the next to write and nobody is writing, writes it and
  // every chunk after it that is done too.
  void handIn(Chunk* chunk) {
    std::unique_lock<std::mutex> lock(mutex_);
    if (stop_) return;
    done_[chunk->index % done_.size()] = chunk;
    if (writing_) return;
    writing_ = true;
    for (;;) {
      // Unwritten chunks hold consecutive indices, fewer than the pool: one per slot.
      Chunk*& slot = done_[written_ % done_.size()];
      if (!slot) break;
      Chunk* next = slot;
      slot = nullptr;
      lock.unlock();
      std::optional<Failure> failure;
      try {
        output_.write(next->output.view());
        total_.add(next->counts);
        bytesDone_ += next->input.size();
        // A chunk far larger than most (a huge record) gives its memory back.
        if (next->input.capacity() > 4 * kBlockSize) std::string().swap(next->input);
        next->output.trim(4 * kChunkOutput);
        progress_.update(total_.rows, bytesDone_);
        if (!next->stopMessage.empty()) {
          failure = Failure{exit_status::data, next->stopMessage + " (--strict)"};
        }
      } catch (Failure& writeFailure) {
        failure = std::move(writeFailure);
      }
      lock.lock();
      if (failure) {
        failure_ = std::move(failure);
        stop_ = true;
        writing_ = false;
        changed_.notify_all();
        return;
      }
      ++written_;
      held_ -= next->cost;
      free_.push_back(next);
      // One free chunk serves one waiter. Waking them all for it made every thread fight
      // for the mutex the writer needs between two writes: 15 jobs wrote a file more slowly
      // than 8.
      changed_.notify_one();
    }
    writing_ = false;
  }

  ChunkReader& reader_;
  OutputFile& output_;
  Progress& progress_;
  const Layout& layout_;
  const RowInput& rowInput_;
  const RowWriter& rowWriter_;
  const bool strict_;

  std::mutex readMutex_;  // held while waiting for room and reading: reader_, readingDone_, readFailure_
  std::uint64_t produced_ = 0;
  bool readingDone_ = false;
  std::optional<Failure> readFailure_;

  std::mutex mutex_;  // guards everything below
  std::condition_variable changed_;
  std::vector<std::unique_ptr<Chunk>> pool_;
  std::vector<Chunk*> free_;
  std::size_t held_ = 0;  // the cost of the chunks not free
  std::vector<Chunk*> done_;  // by index modulo the pool size
  std::uint64_t written_ = 0;
  bool writing_ = false;  // a thread is writing; only it touches the fields below
  Counts total_;
  std::uint64_t bytesDone_ = 0;
  bool started_ = false;
  bool stop_ = false;  // a write error, --strict or an exception: no more chunks needed
  std::optional<Failure> failure_;
  std::exception_ptr error_;
};

}  // namespace

int runBatch(const BatchOptions& options) {
  const auto start = std::chrono::steady_clock::now();
#if defined(__GLIBC__)
  // glibc raises its mmap threshold each time a large block is freed, after which the buffers
  // of huge records come from the threads' arenas and stay there when freed: thirty records
  // of 10 MiB held 400 MB at 15 jobs. A fixed threshold gives them back at once.
  mallopt(M_MMAP_THRESHOLD, 4 << 20);
#endif
  const InputForm inputForm = options.in.form(false);  // a bad --column before any file is touched
  InputFile input(options.input);
  refuseOutputOverInput(options.output, input.fd());
  ChunkReader reader(input.fd(), kBlockSize, kMaxRowsPerChunk, options.in.encoding());

  // Nothing is created or written before the input has a usable header.
  std::string first;
  std::uint64_t firstLine = 0;
  RowInput rowInput;
  const Layout layout = readInputHeader(reader, inputForm, first, firstLine, rowInput.delimiter);
  rowInput.decimalComma = options.in.decimalComma || rowInput.delimiter == ';';
  if (!options.quiet) reportInputForm(stderr, "batch", options.in, rowInput.delimiter, reader);
  RowForm form;
  form.json = options.format == "jsonl";
  form.inputDelimiter = rowInput.delimiter;
  form.delimiter = rowInput.delimiter;
  if (!options.outputDelimiter.empty()) delimiterFromName(options.outputDelimiter, form.delimiter);
  form.numbers = options.numbers;
  const RowWriter rowWriter(layout, form);
  // The rest of the first chunk is read again, in chunks of the size this header allows.
  reader.setMaxRecords(
      std::max<std::size_t>(1, std::min(kMaxRowsPerChunk, kChunkOutput / rowWriter.rowBound())));
  reader.putBack(first, firstLine);
  if (!rowWriter.renamed().empty()) {
    std::string names, prefixed;
    for (const std::string& name : rowWriter.renamed()) {
      names += (names.empty() ? "" : ", ") + printable(name);
      prefixed += (prefixed.empty() ? "" : ", ") + std::string(kCarriedPrefix) + printable(name);
    }
    std::fprintf(stderr,
                 "corvane batch: the input column(s) %s are written as %s, since the output has "
                 "its own columns of those names\n",
                 names.c_str(), prefixed.c_str());
  }

  OutputFile output(options.output);
  Progress progress(!options.quiet && isTerminal(2), input.size());
  // Two chunks per thread: one being computed, one done and waiting for its turn to be
  // written, so threads seldom wait for a free chunk.
  Pipeline pipe(reader, output, progress, layout, rowInput, rowWriter, options.strict,
                2 * static_cast<std::size_t>(options.jobs));

  // The workers wait for start(), so a thread that cannot be started leaves no output at all,
  // not a header that looks like an empty result.
  std::vector<std::thread> threads;
  try {
    for (unsigned i = 1; i < options.jobs; ++i) threads.emplace_back([&pipe] { pipe.work(); });
    output.write(rowWriter.header());
  } catch (...) {
    pipe.cancel();
    for (std::thread& t : threads) t.join();
    try {
      throw;
    } catch (const std::system_error& error) {
      throw Failure{exit_status::software, std::string("cannot start threads: ") + error.what()};
    }
  }
  pipe.start();
  pipe.work();
  for (std::thread& t : threads) t.join();
  progress.clear();
  pipe.finish();
  output.commit();

  if (!options.quiet) {
    const Counts& total = pipe.total();
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::fprintf(
        stderr, "corvane batch: %llu rows read, %llu ok, %llu rejected, %llu invalid, %.3f s\n",
        static_cast<unsigned long long>(total.rows), static_cast<unsigned long long>(total.ok),
        static_cast<unsigned long long>(total.rejected),
        static_cast<unsigned long long>(total.invalid), seconds);
  }
  return exit_status::ok;
}

}  // namespace corvane::cli
