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
// message): about 1 MB, so the pool stays well under 100 MB at 15 jobs whatever the input.
constexpr std::size_t kBlockSize = 64 * 1024;
constexpr std::size_t kMaxRowsPerChunk = 2048;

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

// At most six bytes per byte of text (\u00XX), and the two quotes.
char* putJsonString(char* out, std::string_view text) {
  *out++ = '"';
  for (char c : text) {
    const unsigned char u = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      *out++ = '\\';
      *out++ = c;
    } else if (u < 0x20) {
      static const char hex[] = "0123456789abcdef";
      out = put(out, "\\u00", 4);
      *out++ = hex[u >> 4];
      *out++ = hex[u & 15];
    } else {
      *out++ = c;
    }
  }
  *out++ = '"';
  return out;
}

// The number a result's text shows, as analysts and JSON write it: "17.700000" as 17.7,
// "0.000000" as 0, "-5.900000" as -5.9, "1555" as it is. separator is the one the library
// wrote (the locale's); every fixed text is a whole number of tenths.
char* putNumber(char* out, std::string_view text, std::string_view separator) {
  const std::size_t at = text.find(separator);
  if (at == std::string_view::npos) return put(out, text);
  out = put(out, text.data(), at);
  const char tenth = text[at + separator.size()];
  if (tenth != '0') {
    *out++ = '.';
    *out++ = tenth;
  }
  return out;
}

std::string jsonKey(std::string_view name) {
  std::string key(name.size() * 6 + 3, '\0');
  char* end = putJsonString(key.data(), name);
  *end++ = ':';
  key.resize(static_cast<std::size_t>(end - key.data()));
  return key;
}

}  // namespace

// How rows are written: the format, the delimiter, and the results as texts or numbers.
struct RowForm {
  bool json = false;
  char delimiter = ',';
  char inputDelimiter = ',';
  bool numbers = false;          // results as numbers (17.7) rather than the library's texts
  std::string decimalSeparator;  // what the library writes in its fixed texts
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
        numbers_(form.numbers),
        separator_(form.decimalSeparator),
        // Under a locale whose separator is the delimiter ("17,700000"), texts need quotes.
        quoteResults_(!form.json && !form.numbers &&
                      needsCsvQuotes(form.decimalSeparator, form.delimiter)) {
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
    for (std::size_t column : layout_.carried) keys_.push_back(jsonKey(layout_.names[column]));
    for (const char* name : kInputNames) keys_.push_back(jsonKey(name));
    for (const ResultField& field : kResultFields) keys_.push_back(jsonKey(field.name));
    keys_.push_back(jsonKey("obesityLevel"));
    keys_.push_back(jsonKey("status"));
    keys_.push_back(jsonKey("detail"));
    for (const std::string& key : keys_) keysSize_ += key.size();
  }

  std::string header() const {
    if (json_) return "";
    std::string out;
    for (std::size_t column : layout_.carried) column_(out, layout_.names[column]);
    for (const char* name : kInputNames) column_(out, name);
    for (const ResultField& field : kResultFields) column_(out, field.name);
    column_(out, "obesityLevel");
    column_(out, "status");
    column_(out, "detail");
    out.back() = '\n';
    return out;
  }

  // record is the parsed row, recordSize the bytes it took in the input: no field is longer.
  // r is null unless the status is ok; m, when set, holds the inputs that parsed as numbers,
  // which JSON writes as numbers.
  void row(OutputBuffer& buffer, const Record& record, std::size_t recordSize,
           const std::string_view (&inputs)[kInputCount], const Measurement* m,
           const BodyfatResults* r, Outcome::Status status, std::string_view detail) const {
    // Texts grow at most sixfold (JSON escapes), each of the sixteen results is short, and
    // every field has its separator and quotes.
    constexpr std::size_t kResultRoom = 16 * 24;
    const std::size_t fields = layout_.carried.size() + kInputCount + kResultFields.size() + 3;
    char* out = buffer.reserve(keysSize_ + 6 * (recordSize + detail.size()) + 3 * fields +
                               kResultRoom + 64);
    if (json_) {
      out = numbers_ ? row_<true, kNumbers>(out, record, inputs, m, r, status, detail)
                     : row_<true, kTexts>(out, record, inputs, m, r, status, detail);
    } else {
      out = numbers_        ? row_<false, kNumbers>(out, record, inputs, m, r, status, detail)
            : quoteResults_ ? row_<false, kQuotedTexts>(out, record, inputs, m, r, status, detail)
                            : row_<false, kTexts>(out, record, inputs, m, r, status, detail);
    }
    buffer.commit(out);
  }

 private:
  // How the sixteen results go out; a template argument, so the loop over them has no branch.
  enum ResultForm { kTexts, kQuotedTexts, kNumbers };

  template <bool kJson, ResultForm kForm>
  char* row_(char* out, const Record& record, const std::string_view (&inputs)[kInputCount],
             const Measurement* m, const BodyfatResults* r, Outcome::Status status,
             std::string_view detail) const {
    const std::string* key = keys_.data();
    const char comma = kJson ? ',' : delimiter_;
    if (!kJson && copyPlain_ && record.plain && record.fields.size() == layout_.names.size()) {
      // A plain record's fields need no quotes in CSV, and lie in the input one after the
      // other with their commas: columns that stay neighbours go out as one copy.
      for (const Run& run : runs_) {
        const char* first = record.fields[run.first].data();
        const std::string_view last = record.fields[run.first + run.count - 1];
        out = put(out, first, static_cast<std::size_t>(last.data() + last.size() - first));
        *out++ = comma;
      }
    } else {
      if (kJson) *out++ = '{';
      for (std::size_t column : layout_.carried) {
        const std::string_view value =
            column < record.fields.size() ? record.fields[column] : std::string_view();
        out = value_<kJson>(out, key, value);
        *out++ = comma;
      }
      for (int i = 0; i < kInputCount; ++i) {
        if (kJson && m && m->parsed[i]) {
          out = put(out, *key++);
          out = i == kWeight ? std::to_chars(out, out + 32, m->weight).ptr
                             : std::to_chars(out, out + 32, m->integer(Input(i))).ptr;
        } else {
          out = value_<kJson>(out, key, inputs[i]);
        }
        *out++ = comma;
      }
    }
    for (const ResultField& field : kResultFields) {
      // The library's texts are digits, a sign and the locale's separator: nothing to escape
      // in JSON, and in CSV nothing to quote unless the separator is the delimiter.
      if (kJson) out = put(out, *key++);
      if (kForm == kNumbers) {
        if (r) {
          out = putNumber(out, r->*field.member, separator_);
        } else if (kJson) {
          out = put(out, "null", 4);
        }
      } else if (kForm == kQuotedTexts) {
        if (r) out = putCsvField(out, r->*field.member, delimiter_);
      } else {
        if (kJson) *out++ = '"';
        if (r) out = put(out, r->*field.member);
        if (kJson) *out++ = '"';
      }
      *out++ = comma;
    }
    if (kJson) out = put(out, *key++);
    if (r) {
      out = std::to_chars(out, out + 16, r->obesityLevel).ptr;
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
    if (kJson || !detail.empty()) out = value_<kJson>(out, key, detail);
    if (kJson) *out++ = '}';
    *out++ = '\n';
    return out;
  }

  template <bool kJson>
  char* value_(char* out, const std::string*& key, std::string_view value) const {
    if (!kJson) return putCsvField(out, value, delimiter_);
    out = put(out, *key++);
    return putJsonString(out, value);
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
  std::string separator_;
  bool quoteResults_;
  std::vector<Run> runs_;          // the output's carried and input columns, in runs
  std::vector<std::string> keys_;  // JSON: each column's "name": in output order
  std::size_t keysSize_ = 0;
};

// How input rows are read: their delimiter, and whether "70,5" means 70.5.
struct RowInput {
  char delimiter = ',';
  bool decimalComma = false;
};

void processChunk(const Layout& layout, const RowInput& input, const RowWriter& writer, bool strict,
                  Chunk& chunk) {
  chunk.output.clear();
  chunk.counts = Counts();
  chunk.stopMessage.clear();
  Record record;
  char* p = chunk.input.data();
  char* end = p + chunk.input.size();
  std::uint64_t line = chunk.firstLine;
  std::string pointed[kInputCount];  // reused from row to row
  std::string_view pointedTexts[kInputCount];
  while (p != end) {
    const std::uint64_t recordLine = line;
    char* const recordStart = p;
    parseRecord(p, end, record, line, input.delimiter);
    if (record.blank) continue;
    const std::size_t recordSize = static_cast<std::size_t>(p - recordStart);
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
      const std::unique_ptr<BodyfatResults> r(callLibrary(m));
      if (r->sex != 0) {
        ++chunk.counts.rows;
        ++chunk.counts.ok;
        writer.row(chunk.output, record, recordSize, inputs, &m, r.get(), Outcome::ok, {});
        continue;
      }
    }

    Outcome outcome;
    Measurement parsed;
    const Measurement* numbers = nullptr;  // set once the texts have been parsed
    std::string problem = recordProblem(layout, record);
    if (problem.empty()) {
      problem = parseMeasurement(texts, parsed);
      numbers = &parsed;
      if (problem.empty()) outcome = evaluate(parsed);
    }
    if (!problem.empty()) outcome.status = Outcome::invalid;
    if (outcome.status == Outcome::invalid) {
      outcome.detail = "line " + std::to_string(recordLine) + ": " + problem;
    }
    if (strict && outcome.status != Outcome::ok) {
      chunk.stopMessage =
          outcome.status == Outcome::rejected
              ? "line " + std::to_string(recordLine) + ": rejected: " + outcome.detail
              : outcome.detail;
      return;
    }
    ++chunk.counts.rows;
    if (outcome.status == Outcome::ok) ++chunk.counts.ok;
    if (outcome.status == Outcome::rejected) ++chunk.counts.rejected;
    if (outcome.status == Outcome::invalid) ++chunk.counts.invalid;
    writer.row(chunk.output, record, recordSize, inputs, numbers, outcome.record.get(),
               outcome.status, outcome.detail);
  }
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

  // Chunk 0: what is left of the first chunk once the header is read.
  void setFirstChunk(std::string& input, std::uint64_t firstLine) {
    Chunk* chunk = free_.back();
    free_.pop_back();
    chunk->input.swap(input);
    chunk->firstLine = firstLine;
    chunk->index = produced_++;
    first_ = chunk;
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
      while (Chunk* chunk = nextChunk()) {
        if (!stopping()) processChunk(layout_, rowInput_, rowWriter_, strict_, *chunk);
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

  // A free chunk filled with the next input, or null when there is no more.
  Chunk* nextChunk() {
    Chunk* chunk;
    {
      std::unique_lock<std::mutex> lock(mutex_);
      if (first_ && !stop_) {
        chunk = first_;
        first_ = nullptr;
        return chunk;
      }
      changed_.wait(lock, [&] { return !free_.empty() || stop_; });
      if (stop_) return nullptr;
      chunk = free_.back();
      free_.pop_back();
    }
    bool more = false;
    {
      std::lock_guard<std::mutex> lock(readMutex_);
      if (!readingDone_) {
        try {
          more = reader_.next(chunk->input, chunk->firstLine);
        } catch (Failure& failure) {
          readFailure_ = std::move(failure);
        }
        if (more) {
          chunk->index = produced_++;
        } else {
          readingDone_ = true;
        }
      }
    }
    if (!more) {
      std::lock_guard<std::mutex> lock(mutex_);
      free_.push_back(chunk);
      changed_.notify_one();  // passed on: the next waiter finds the input done too
      return nullptr;
    }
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

  std::mutex readMutex_;  // guards reader_, produced_, readingDone_, readFailure_
  std::uint64_t produced_ = 0;
  bool readingDone_ = false;
  std::optional<Failure> readFailure_;

  std::mutex mutex_;  // guards everything below
  std::condition_variable changed_;
  std::vector<std::unique_ptr<Chunk>> pool_;
  std::vector<Chunk*> free_;
  Chunk* first_ = nullptr;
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
  const InputForm inputForm = options.in.form(false);  // a bad --column before any file is touched
  InputFile input(options.input);
  if (isSameFile(options.output, input.fd())) {
    throw Failure{exit_status::usage, "the output " + options.output + " is the input file"};
  }
  OutputFile output(options.output);
  ChunkReader reader(input.fd(), kBlockSize, kMaxRowsPerChunk, options.in.encoding());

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
  form.decimalSeparator = libraryDecimalSeparator();
  const RowWriter rowWriter(layout, form);
  output.write(rowWriter.header());

  Progress progress(!options.quiet && isTerminal(2), input.size());
  // Two chunks per thread: one being computed, one done and waiting for its turn to be
  // written, so threads seldom wait for a free chunk.
  Pipeline pipe(reader, output, progress, layout, rowInput, rowWriter, options.strict,
                2 * static_cast<std::size_t>(options.jobs));
  pipe.setFirstChunk(first, firstLine);

  std::vector<std::thread> threads;
  try {
    for (unsigned i = 1; i < options.jobs; ++i) threads.emplace_back([&pipe] { pipe.work(); });
  } catch (const std::system_error& error) {
    pipe.cancel();
    for (std::thread& t : threads) t.join();
    throw Failure{exit_status::software, std::string("cannot start threads: ") + error.what()};
  }
  pipe.start();
  pipe.work();
  for (std::thread& t : threads) t.join();
  progress.clear();
  pipe.finish();
  output.close();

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
