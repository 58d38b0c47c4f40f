// SPDX-License-Identifier: MIT
// batch.cpp - `corvane batch`: a CSV file in, one row of results per input row out, in order.
// The input is read in chunks of whole records, which the ordered pipeline computes on
// --jobs threads and writes in input order.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>

#include "batch_rows.h"
#include "commands.h"
#include "csv.h"
#include "exit_status.h"
#include "files.h"
#include "layout.h"
#include "messages.h"
#include "output_columns.h"
#include "pipeline.h"
#include "platform.h"
#include "progress.h"
#include "row_writer.h"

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
// counting each at the most its input and output can take. One chunk is always allowed,
// however large (a record of up to 16 MiB), so memory stays near this bound whatever the
// input and the number of jobs.
constexpr std::size_t kPoolBudget = 40u << 20;

struct BatchPiece : Piece {
  RowsChunk chunk;
  ChunkRows rows;  // the chunk's rows between reading and writing, room kept for the next
};

// The pipeline's stages for batch: records read by the chunk reader, rows computed, written
// to the output in order.
class BatchStages : public Stages {
 public:
  BatchStages(ChunkReader& reader, OutputFile& output, Progress& progress, const Layout& layout,
              const RowInput& rowInput, const RowWriter& rowWriter, bool strict)
      : reader_(reader),
        output_(output),
        progress_(progress),
        layout_(layout),
        rowInput_(rowInput),
        rowWriter_(rowWriter),
        strict_(strict) {}

  std::unique_ptr<Piece> makePiece() override { return std::make_unique<BatchPiece>(); }

  bool read(Piece& piece) override {
    RowsChunk& chunk = static_cast<BatchPiece&>(piece).chunk;
    if (!reader_.next(chunk.input, chunk.firstLine)) return false;
    chunk.oversized = reader_.oversized();
    chunk.readTo = reader_.bytesRead();
    piece.cost = reader_.records() * rowWriter_.rowBound() +
                 (1 + rowWriter_.textGrowth()) * chunk.input.size();
    return true;
  }

  void work(Piece& piece) override {
    BatchPiece& batch = static_cast<BatchPiece&>(piece);
    processChunk(layout_, rowInput_, rowWriter_, strict_, batch.chunk, batch.rows);
    batch.rows.trim();
  }

  void write(Piece& piece) override {
    RowsChunk& chunk = static_cast<BatchPiece&>(piece).chunk;
    output_.write(chunk.output.view());
    total_.add(chunk.counts);
    // The file's own bytes, not the chunk's: Latin-1 or UTF-16 decoded into UTF-8 take
    // another size.
    bytesDone_ = chunk.readTo;
    // A chunk larger than most (a huge record) gives its memory back: the pool keeps only
    // what a usual chunk needs.
    if (chunk.input.capacity() > 4 * kBlockSize) std::string().swap(chunk.input);
    chunk.output.trim(2 * kChunkOutput);
    progress_.update(total_.rows, bytesDone_);
    if (!chunk.stopMessage.empty()) {
      throw Failure{exit_status::data, chunk.stopMessage + " (--strict)"};
    }
  }

  const Counts& total() const { return total_; }

 private:
  ChunkReader& reader_;
  OutputFile& output_;
  Progress& progress_;
  const Layout& layout_;
  const RowInput& rowInput_;
  const RowWriter& rowWriter_;
  const bool strict_;
  Counts total_;  // written by one thread at a time
  std::uint64_t bytesDone_ = 0;
};

// The carried columns that the output renames, said once on standard error with the rule.
void reportRenamed(const OutputColumns& columns) {
  if (columns.renamedFrom.empty()) return;
  std::string from, to;
  for (std::size_t i = 0; i < columns.renamedFrom.size(); ++i) {
    from += (i == 0 ? "" : ", ") + printable(columns.renamedFrom[i]);
    to += (i == 0 ? "" : ", ") + printable(columns.renamedTo[i]);
  }
  std::fprintf(stderr,
               "corvane batch: the input column(s) %s are written as %s, so that no name of a row "
               "repeats (%s)\n",
               from.c_str(), to.c_str(), kUniqueNamesRule);
}

}  // namespace

int runBatch(const BatchOptions& options) {
  const auto start = std::chrono::steady_clock::now();
  const InputForm inputForm = options.in.form(false);  // a bad --column before any file is touched
  InputFile input(options.input);
  refuseOutputOverInput(options.output, input.fd());
  ChunkReader reader(input.fd(), kBlockSize, kMaxRowsPerChunk, options.in.encoding());

  // Nothing is created or written before the input has a usable header.
  std::string first;
  std::uint64_t firstLine = 0;
  RowInput rowInput;
  const Layout layout = readInputHeader(reader, inputForm, first, firstLine, rowInput.delimiter);
  rowInput.crLines = reader.crLineEnds();
  rowInput.mark = options.in.decimalComma || rowInput.delimiter == ';' ? DecimalMark::comma
                                                                       : DecimalMark::point;
  if (!options.quiet) reportInputForm(stderr, "batch", options.in, rowInput.delimiter, reader);
  RowForm form;
  form.json = options.format == "jsonl";
  form.inputDelimiter = rowInput.delimiter;
  form.delimiter = rowInput.delimiter;
  if (!options.outputDelimiter.empty()) delimiterFromName(options.outputDelimiter, form.delimiter);
  form.numbers = options.numbers;
  const OutputColumns columns = outputColumns(layout);
  const RowWriter rowWriter(layout, columns, form);
  // The rest of the first chunk is read again, in chunks of the size this header allows.
  reader.setMaxRecords(
      std::max<std::size_t>(1, std::min(kMaxRowsPerChunk, kChunkOutput / rowWriter.rowBound())));
  reader.putBack(first, firstLine);
  reportRenamed(columns);

  OutputFile output(options.output);
  // Drawn only where it cannot mix with the rows: not when they go to a terminal too.
  const bool rowsToTerminal =
      (options.output.empty() || options.output == "-") && platform::isTerminal(1);
  Progress progress(!options.quiet && platform::isTerminal(2) && !rowsToTerminal, input.size());
  BatchStages stages(reader, output, progress, layout, rowInput, rowWriter, options.strict);
  PipelineLimits limits;
  limits.jobs = options.jobs;
  // Two chunks per thread: one being computed, one done and waiting for its turn to be
  // written, so threads seldom wait for a free chunk. The budget bounds how many hold rows at
  // once, and pieces are taken last freed first, so few more than those ever keep any room.
  limits.pieces = 2 * static_cast<std::size_t>(options.jobs);
  limits.budget = kPoolBudget;
  try {
    runPipeline(stages, limits, [&] { output.write(rowWriter.header()); });
  } catch (...) {
    progress.clear();
    throw;
  }
  progress.clear();
  output.commit();

  if (!options.quiet) {
    const Counts& total = stages.total();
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
