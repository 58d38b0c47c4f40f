// SPDX-License-Identifier: MIT
// pipeline_test.cpp - the ordered pipeline on its own: pieces written in the order they were
// read, whatever the threads, and its failures in the order they happened.
#include "pipeline.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "exit_status.h"

namespace corvane::cli {
namespace {

struct Numbered : Piece {
  int value = 0;
  int result = 0;
};

// Reads 0 .. count - 1, squares each after a wait that varies, writes them down.
class Squares : public Stages {
 public:
  explicit Squares(int count) : count_(count) {}
  int failReadAt = -1;
  int failWriteAt = -1;
  std::vector<int> written;

  std::unique_ptr<Piece> makePiece() override { return std::make_unique<Numbered>(); }
  bool read(Piece& piece) override {
    if (next_ == failReadAt) throw Failure{exit_status::ioError, "read " + std::to_string(next_)};
    if (next_ == count_) return false;
    static_cast<Numbered&>(piece).value = next_++;
    piece.cost = 10;
    return true;
  }
  void work(Piece& piece) override {
    Numbered& n = static_cast<Numbered&>(piece);
    std::this_thread::sleep_for(std::chrono::microseconds((n.value * 7919) % 200));
    n.result = n.value * n.value;
  }
  void write(Piece& piece) override {
    const Numbered& n = static_cast<const Numbered&>(piece);
    if (n.value == failWriteAt)
      throw Failure{exit_status::ioError, "write " + std::to_string(n.value)};
    written.push_back(n.result);
  }

 private:
  int count_;
  int next_ = 0;
};

TEST(Pipeline, WritesInInputOrderWhateverTheThreads) {
  struct Case {
    unsigned jobs;
    std::size_t pieces;
    std::size_t budget;  // pieces cost 10 each
  } cases[] = {{1, 2, 1000}, {2, 4, 1000}, {8, 16, 1000}, {8, 3, 1000}, {8, 16, 5}, {16, 32, 25}};
  for (const Case& c : cases) {
    Squares squares(500);
    bool started = false;
    runPipeline(squares, {c.jobs, c.pieces, c.budget}, [&] { started = true; });
    EXPECT_TRUE(started);
    ASSERT_EQ(squares.written.size(), 500u) << c.jobs << " jobs";
    for (int i = 0; i < 500; ++i) ASSERT_EQ(squares.written[i], i * i) << c.jobs << " jobs";
  }
}

TEST(Pipeline, FailuresComeInTheOrderTheyHappened) {
  for (unsigned jobs : {1u, 4u}) {
    {
      // A write that fails stops the run there, before a later read's failure.
      Squares squares(100);
      squares.failWriteAt = 20;
      squares.failReadAt = 60;
      try {
        runPipeline(squares, {jobs, 2 * jobs, 1000}, [] {});
        ADD_FAILURE() << "no failure";
      } catch (const Failure& failure) {
        EXPECT_EQ(failure.message, "write 20");
      }
      EXPECT_EQ(squares.written.size(), 20u);
    }
    {
      // A read that fails ends the input; what was read before is written.
      Squares squares(100);
      squares.failReadAt = 30;
      try {
        runPipeline(squares, {jobs, 2 * jobs, 1000}, [] {});
        ADD_FAILURE() << "no failure";
      } catch (const Failure& failure) {
        EXPECT_EQ(failure.message, "read 30");
      }
      EXPECT_EQ(squares.written.size(), 30u);
    }
  }
}

TEST(Pipeline, NothingIsReadWhenTheStartFails) {
  Squares squares(10);
  EXPECT_THROW(runPipeline(squares, {4, 8, 1000}, [] { throw Failure{74, "header"}; }), Failure);
  EXPECT_TRUE(squares.written.empty());
}

}  // namespace
}  // namespace corvane::cli
