// batch.cpp - `corvane batch`: a CSV file in, one row of results per input row out, in order.
//
// The input is read in chunks of whole records; worker threads compute chunks independently
// and a writer thread puts their output out strictly in chunk order. A fixed pool of chunks
// bounds the memory whatever the input size.
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <deque>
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

constexpr std::size_t kBlockSize = 128 * 1024;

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

struct Chunk {
  std::uint64_t index = 0;
  std::uint64_t firstLine = 0;
  std::string input;
  std::string output;
  Counts counts;
  std::string stopMessage;  // --strict: the first bad row, which ends the run
};

constexpr std::string_view kStatusNames[] = {"ok", "rejected", "invalid"};

void appendJsonString(std::string& out, std::string_view text) {
  out += '"';
  for (char c : text) {
    const unsigned char u = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (u < 0x20) {
      static const char hex[] = "0123456789abcdef";
      out += "\\u00";
      out += hex[u >> 4];
      out += hex[u & 15];
    } else {
      out += c;
    }
  }
  out += '"';
}

// One output row, CSV or JSON Lines, with the same columns in the same order.
class RowWriter {
 public:
  RowWriter(const Layout& layout, bool json) : layout_(layout), json_(json) {}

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

  void row(std::string& out, const Record& record, const std::string_view (&inputs)[kInputCount],
           const Outcome& outcome) const {
    bool first = true;
    if (json_) out += '{';
    for (std::size_t column : layout_.carried) {
      value_(out, first, layout_.names[column],
             column < record.fields.size() ? record.fields[column] : std::string_view());
    }
    for (int k = 0; k < kInputCount; ++k) value_(out, first, kInputNames[k], inputs[k]);
    const BodyfatResults* r = outcome.record.get();
    for (const ResultField& field : kResultFields) {
      // The library's texts are digits, a sign and a point: never anything to quote or escape.
      if (json_) {
        out += ",\"";
        out += field.name;
        out += "\":\"";
        if (r) out += r->*field.member;
        out += '"';
      } else {
        if (r) out += r->*field.member;
        out += ',';
      }
    }
    const std::string level =
        r ? std::to_string(r->obesityLevel) : std::string(json_ ? "null" : "");
    if (json_) out += ",\"obesityLevel\":";
    out += level;
    if (!json_) out += ',';
    value_(out, first, "status", kStatusNames[outcome.status]);
    value_(out, first, "detail", outcome.detail);
    if (json_)
      out += '}';
    else
      out.pop_back();  // the comma after the last field
    out += '\n';
  }

 private:
  void column_(std::string& out, std::string_view name) const {
    appendCsvField(out, name);
    out += ',';
  }

  void value_(std::string& out, bool& first, std::string_view name, std::string_view value) const {
    if (json_) {
      if (!first) out += ',';
      appendJsonString(out, name);
      out += ':';
      appendJsonString(out, value);
    } else {
      appendCsvField(out, value);
      out += ',';
    }
    first = false;
  }

  const Layout& layout_;
  bool json_;
};

void processChunk(const Layout& layout, const RowWriter& writer, bool strict, Chunk& chunk) {
  chunk.output.clear();
  chunk.output.reserve(chunk.input.size() * 12);  // a result row is about ten times its input
  chunk.counts = Counts();
  chunk.stopMessage.clear();
  Record record;
  char* p = chunk.input.data();
  char* end = p + chunk.input.size();
  std::uint64_t line = chunk.firstLine;
  while (p != end) {
    const std::uint64_t recordLine = line;
    parseRecord(p, end, record, line);
    if (record.blank) continue;
    std::string_view inputs[kInputCount];
    inputTexts(layout, record, inputs);
    Outcome outcome;
    std::string problem = recordProblem(layout, record);
    if (problem.empty()) {
      outcome = evaluate(inputs);
      if (outcome.status == Outcome::invalid) problem = std::move(outcome.detail);
    } else {
      outcome.status = Outcome::invalid;
    }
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
    writer.row(chunk.output, record, inputs, outcome);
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

// The reader, the workers and the writer share this; one mutex guards all of it.
struct Pipeline {
  std::mutex mutex;
  std::condition_variable freed, queued, completed;
  std::vector<std::unique_ptr<Chunk>> pool;
  std::vector<Chunk*> free;
  std::deque<Chunk*> work;
  std::vector<Chunk*> done;  // by index modulo the pool size
  std::uint64_t produced = 0;
  bool readingDone = false;
  std::atomic<bool> stop{false};  // a write error or --strict: no more chunks needed
  std::optional<Failure> failure;
};

}  // namespace

int runBatch(const BatchOptions& options) {
  const auto start = std::chrono::steady_clock::now();
  InputFile input(options.input);
  if (isSameFile(options.output, input.fd())) {
    throw Failure{exit_status::usage, "the output " + options.output + " is the input file"};
  }
  OutputFile output(options.output);
  ChunkReader reader(input.fd(), kBlockSize);

  Chunk first;
  std::uint64_t headerLines = 0;
  if (!reader.next(first.input, first.firstLine)) {
    throw Failure{exit_status::data, "the input has no header row"};
  }
  const Layout layout = readHeader(first.input, headerLines);
  first.firstLine += headerLines;
  const RowWriter rowWriter(layout, options.format == "jsonl");
  output.write(rowWriter.header());

  Pipeline pipe;
  const std::size_t poolSize = options.jobs + 4;
  for (std::size_t i = 0; i < poolSize; ++i) {
    pipe.pool.push_back(std::make_unique<Chunk>());
    pipe.free.push_back(pipe.pool.back().get());
  }
  pipe.done.assign(poolSize, nullptr);

  Counts total;
  std::uint64_t bytesDone = 0;
  Progress progress(!options.quiet && ::isatty(2), input.size());

  auto worker = [&] {
    std::unique_lock<std::mutex> lock(pipe.mutex);
    for (;;) {
      pipe.queued.wait(lock, [&] { return !pipe.work.empty() || pipe.readingDone; });
      if (pipe.work.empty()) return;
      Chunk* chunk = pipe.work.front();
      pipe.work.pop_front();
      lock.unlock();
      if (!pipe.stop) processChunk(layout, rowWriter, options.strict, *chunk);
      lock.lock();
      pipe.done[chunk->index % poolSize] = chunk;
      pipe.completed.notify_all();
    }
  };

  auto writer = [&] {
    std::unique_lock<std::mutex> lock(pipe.mutex);
    for (std::uint64_t next = 0;; ++next) {
      Chunk** slot = &pipe.done[next % poolSize];
      pipe.completed.wait(lock, [&] {
        return (*slot && (*slot)->index == next) || (pipe.readingDone && next == pipe.produced);
      });
      if (!*slot || (*slot)->index != next) return;
      Chunk* chunk = *slot;
      *slot = nullptr;
      lock.unlock();
      bool ended = false;
      try {
        output.write(chunk->output);
        total.add(chunk->counts);
        bytesDone += chunk->input.size();
        progress.update(total.rows, bytesDone);
        if (!chunk->stopMessage.empty()) {
          lock.lock();
          pipe.failure = Failure{exit_status::data, chunk->stopMessage + " (--strict)"};
          ended = true;
        }
      } catch (Failure& failure) {
        lock.lock();
        pipe.failure = std::move(failure);
        ended = true;
      }
      if (ended) {
        pipe.stop = true;
        pipe.freed.notify_all();
        return;
      }
      lock.lock();
      pipe.free.push_back(chunk);
      pipe.freed.notify_all();
    }
  };

  std::vector<std::thread> threads;
  try {
    for (unsigned i = 0; i < options.jobs; ++i) threads.emplace_back(worker);
    threads.emplace_back(writer);
  } catch (const std::system_error& error) {
    {
      std::lock_guard<std::mutex> lock(pipe.mutex);
      pipe.readingDone = true;
      pipe.queued.notify_all();
      pipe.completed.notify_all();
    }
    for (std::thread& t : threads) t.join();
    throw Failure{exit_status::software, std::string("cannot start threads: ") + error.what()};
  }

  // The reader is this thread. The first chunk, less its header, is chunk 0.
  std::optional<Failure> readFailure;
  {
    std::unique_lock<std::mutex> lock(pipe.mutex);
    Chunk* chunk = pipe.free.back();
    pipe.free.pop_back();
    chunk->input.swap(first.input);
    chunk->firstLine = first.firstLine;
    for (;;) {
      chunk->index = pipe.produced++;
      pipe.work.push_back(chunk);
      pipe.queued.notify_one();
      pipe.freed.wait(lock, [&] { return !pipe.free.empty() || pipe.stop; });
      if (pipe.stop) break;
      chunk = pipe.free.back();
      pipe.free.pop_back();
      lock.unlock();
      bool more = false;
      try {
        more = reader.next(chunk->input, chunk->firstLine);
      } catch (Failure& failure) {
        readFailure = std::move(failure);
      }
      lock.lock();
      if (!more) {
        pipe.free.push_back(chunk);
        break;
      }
    }
    pipe.readingDone = true;
    pipe.queued.notify_all();
    pipe.completed.notify_all();
  }
  for (std::thread& t : threads) t.join();
  progress.clear();

  if (pipe.failure) throw *pipe.failure;
  if (readFailure) throw *readFailure;
  output.close();

  if (!options.quiet) {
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
