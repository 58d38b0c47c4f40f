// SPDX-License-Identifier: MIT
// pipeline.h - work in pieces, read in order, computed on any number of threads, written in
// the order they were read. It knows nothing of what the pieces hold.
//
// Each of the jobs threads (the calling thread is one of them) reads the next piece, works on
// it and hands it in; whichever thread hands in the piece that is next in input order writes
// it, and any later ones already done. So there is no reader or writer thread besides the
// workers: one job is one thread doing everything in turn, and starts no thread at all. A
// fixed pool of pieces, taken last freed first, and a budget of what those in flight may hold
// bound the memory whatever the input's size and the number of threads.
#ifndef CORVANE_CLI_PIPELINE_H
#define CORVANE_CLI_PIPELINE_H

#include <cstddef>
#include <functional>
#include <memory>

namespace corvane::cli {

// One piece of work; the stages keep in it what they need, scratch space too: what pieces
// keep follows the pieces in flight, which the budget bounds, not the number of threads.
struct Piece {
  virtual ~Piece() = default;
  std::size_t cost = 0;  // set by read: what the piece holds, counted against the budget
};

class Stages {
 public:
  virtual ~Stages() = default;
  virtual std::unique_ptr<Piece> makePiece() = 0;
  // Fills piece with the next input; false when there is no more. Called by one thread at a
  // time, in order. A Failure thrown here ends the reading; it is reported after any failure
  // of an earlier piece's write.
  virtual bool read(Piece& piece) = 0;
  // Any number of threads at once, each on its own piece.
  virtual void work(Piece& piece) = 0;
  // One thread at a time, in input order. A Failure thrown here stops the run.
  virtual void write(Piece& piece) = 0;
};

struct PipelineLimits {
  unsigned jobs = 1;
  std::size_t pieces = 2;  // in the pool; at least jobs + 1 keeps every thread busy
  // The most the pieces being worked on or waiting to be written hold together; a thread
  // waits for pieces to be written before it reads more. One piece is always allowed,
  // however large.
  std::size_t budget = 0;
};

// Runs the stages to the end of the input. beforeStart runs once every thread is started and
// before any piece is read (a header written there precedes every piece), so a thread that
// cannot be started leaves nothing written: Failure (software). Rethrows, after every thread
// has returned, the first exception of work, else the failure of a write, else that of the
// reading.
void runPipeline(Stages& stages, const PipelineLimits& limits,
                 const std::function<void()>& beforeStart);

}  // namespace corvane::cli

#endif  // CORVANE_CLI_PIPELINE_H
