#include "common/batch_worker.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <stdexcept>
#include <string>
#include <thread>

namespace common {
namespace {

void fill(Batch& batch, std::string_view text) {
  batch.clear();
  std::memcpy(batch.extend(text.size()), text.data(), text.size());
}

// A batch grows as it is filled, or made larger at once, and keeps what it
// holds.
TEST(BatchWorkerTest, ABatchGrowsAndKeepsItsBytes) {
  Batch batch;
  std::string expected;
  for (int i = 0; i < 3000; ++i) {
    const std::string part = std::to_string(i) + ",";
    std::memcpy(batch.extend(part.size()), part.data(), part.size());
    expected += part;
  }
  EXPECT_EQ(batch.view(), expected);
  batch.reserve(1 << 20);
  EXPECT_EQ(batch.view(), expected);
  batch.truncate(4);
  EXPECT_EQ(batch.view(), "0,1,");
  batch.truncate(100);
  EXPECT_EQ(batch.view(), "0,1,");
  batch.clear();
  EXPECT_TRUE(batch.empty());
}

// Every batch is worked once, in the order handed over, on a thread other
// than the caller's; what comes back from submit is empty, for the next.
TEST(BatchWorkerTest, WorksEveryBatchInOrderBesideTheCaller) {
  std::string worked;
  bool elsewhere = true;
  const std::thread::id caller = std::this_thread::get_id();
  BatchWorker worker([&](std::string_view batch) {
    worked.append(batch);
    worked += '|';
    elsewhere = elsewhere && std::this_thread::get_id() != caller;
  });
  Batch batch;
  std::string expected;
  for (int i = 0; i < 500; ++i) {
    fill(batch, std::to_string(i));
    expected += std::string(batch.view()) + '|';
    worker.submit(batch);
    ASSERT_TRUE(batch.empty()) << i;
  }
  fill(batch, "last");
  worker.finish(batch);
  EXPECT_EQ(worked, expected + "last|");
  EXPECT_TRUE(elsewhere);
  EXPECT_TRUE(batch.empty());

  // Without a batch handed over before, the last one is worked at once.
  worked.clear();
  fill(batch, "alone");
  worker.finish(batch);
  EXPECT_EQ(worked, "alone|");
}

// A batch whose work throws: what it threw comes out at the next hand-over
// or at the end, and the batches after it are not worked.
TEST(BatchWorkerTest, AFailedBatchEndsTheWorkAndIsToldToTheCaller) {
  int worked = 0;
  BatchWorker worker([&](std::string_view batch) {
    if (batch == "bad") throw std::runtime_error("cannot write");
    ++worked;
  });
  Batch batch;
  fill(batch, "good");
  worker.submit(batch);
  fill(batch, "bad");
  worker.submit(batch);
  try {
    for (int i = 0; i < 100; ++i) {
      fill(batch, "after");
      worker.submit(batch);
    }
    worker.finish(batch);
    FAIL() << "the failure was not told";
  } catch (const std::runtime_error& failure) {
    EXPECT_STREQ(failure.what(), "cannot write");
  }
  EXPECT_EQ(worked, 1);
}

// A worker dropped while batches wait (a run that ends early) lets the
// batch in the works end, since the work uses what the caller owns, but
// need not work the others.
TEST(BatchWorkerTest, ADroppedWorkerEndsTheBatchInTheWorks) {
  int worked = 0;
  {
    BatchWorker worker([&](std::string_view) {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
      ++worked;
    });
    Batch batch;
    for (int i = 0; i < 3; ++i) {
      fill(batch, "x");
      worker.submit(batch);
    }
    // The third hand-over waited until the second batch was taken, so the
    // first is done and the second in the works.
  }
  EXPECT_GE(worked, 2);
  EXPECT_LE(worked, 3);
}

}  // namespace
}  // namespace common
