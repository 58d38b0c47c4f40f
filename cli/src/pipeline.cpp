// SPDX-License-Identifier: MIT
// pipeline.cpp - the ordered pipeline: a pool of pieces, one reader at a time, one writer at a
// time, in input order.
#include "pipeline.h"

#include <condition_variable>
#include <exception>
#include <mutex>
#include <optional>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "exit_status.h"

namespace corvane::cli {
namespace {

struct Slot {
  std::unique_ptr<Piece> piece;
  std::uint64_t index = 0;
};

// What the threads share. The input side has a mutex of its own, held while reading, so that
// a thread reading never keeps another from handing in or writing.
class Pipeline {
 public:
  Pipeline(Stages& stages, const PipelineLimits& limits)
      : stages_(stages), budget_(limits.budget), done_(limits.pieces, nullptr) {
    for (std::size_t i = 0; i < limits.pieces; ++i) {
      pool_.push_back(std::make_unique<Slot>());
      pool_.back()->piece = stages.makePiece();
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
      while (Slot* slot = next()) {
        if (!stopping()) stages_.work(*slot->piece);
        handIn(slot);
      }
    } catch (...) {
      std::lock_guard<std::mutex> lock(mutex_);
      if (!error_) error_ = std::current_exception();
      stop_ = true;
      changed_.notify_all();
    }
  }

  // After every worker has returned. A write error or the --strict stop comes before a read
  // error: it happened at an earlier piece, since pieces are written in input order.
  void finish() {
    if (error_) std::rethrow_exception(error_);
    if (failure_) throw *failure_;
    if (readFailure_) throw *readFailure_;
  }

 private:
  bool stopping() {
    std::lock_guard<std::mutex> lock(mutex_);
    return stop_;
  }

  // A free piece filled with the next input, or null when there is no more. One thread at a
  // time waits for room and reads: the room is checked by the thread that then fills it, so
  // the budget holds however many threads ask at once (they all found it empty before).
  Slot* next() {
    std::lock_guard<std::mutex> readLock(readMutex_);
    if (readingDone_) return nullptr;
    Slot* slot;
    {
      std::unique_lock<std::mutex> lock(mutex_);
      changed_.wait(lock, [&] { return (!free_.empty() && held_ < budget_) || stop_; });
      if (stop_) return nullptr;
      slot = free_.back();
      free_.pop_back();
    }
    bool more = false;
    try {
      more = stages_.read(*slot->piece);
    } catch (Failure& failure) {
      readFailure_ = std::move(failure);
    }
    std::lock_guard<std::mutex> lock(mutex_);
    if (!more) {
      readingDone_ = true;
      free_.push_back(slot);
      return nullptr;
    }
    slot->index = produced_++;
    held_ += slot->piece->cost;
    return slot;
  }

  // Files a piece worked on; if it is the next to write and nobody is writing, writes it and
  // every piece after it that is done too.
  void handIn(Slot* slot) {
    std::unique_lock<std::mutex> lock(mutex_);
    if (stop_) return;
    done_[slot->index % done_.size()] = slot;
    if (writing_) return;
    writing_ = true;
    for (;;) {
      // Unwritten pieces hold consecutive indices, fewer than the pool: one per slot.
      Slot*& waiting = done_[written_ % done_.size()];
      if (!waiting) break;
      Slot* next = waiting;
      waiting = nullptr;
      lock.unlock();
      std::optional<Failure> failure;
      try {
        stages_.write(*next->piece);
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
      held_ -= next->piece->cost;
      free_.push_back(next);
      // One free piece serves one waiter. Waking them all for it made every thread fight
      // for the mutex the writer needs between two writes: 15 jobs wrote a file more slowly
      // than 8.
      changed_.notify_one();
    }
    writing_ = false;
  }

  Stages& stages_;
  const std::size_t budget_;

  std::mutex readMutex_;  // held while waiting for room and reading: readingDone_, readFailure_
  std::uint64_t produced_ = 0;
  bool readingDone_ = false;
  std::optional<Failure> readFailure_;

  std::mutex mutex_;  // guards everything below
  std::condition_variable changed_;
  std::vector<std::unique_ptr<Slot>> pool_;
  std::vector<Slot*> free_;
  std::size_t held_ = 0;     // the cost of the pieces not free
  std::vector<Slot*> done_;  // by index modulo the pool size
  std::uint64_t written_ = 0;
  bool writing_ = false;  // a thread is writing
  bool started_ = false;
  bool stop_ = false;  // a write error, a stop or an exception: no more pieces needed
  std::optional<Failure> failure_;
  std::exception_ptr error_;
};

}  // namespace

void runPipeline(Stages& stages, const PipelineLimits& limits,
                 const std::function<void()>& beforeStart) {
  Pipeline pipe(stages, limits);
  // The workers wait for start(), so a thread that cannot be started leaves no output at all,
  // not a header that looks like an empty result.
  std::vector<std::thread> threads;
  try {
    for (unsigned i = 1; i < limits.jobs; ++i) threads.emplace_back([&pipe] { pipe.work(); });
    beforeStart();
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
  pipe.finish();
}

}  // namespace corvane::cli
