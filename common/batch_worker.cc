#include "common/batch_worker.h"

#include <algorithm>
#include <cstring>
#include <system_error>
#include <utility>

namespace common {

// Room for `bytes` more: twice what there was, at least.
void Batch::grow(size_t bytes) {
  const size_t room = std::max({size_ + bytes, 2 * room_, size_t{4096}});
  auto grown = std::make_unique_for_overwrite<char[]>(room);
  if (size_ > 0) std::memcpy(grown.get(), bytes_.get(), size_);
  bytes_ = std::move(grown);
  room_ = room;
}

BatchWorker::BatchWorker(Work work) : work_(std::move(work)) {}

BatchWorker::~BatchWorker() {
  if (!thread_.joinable()) return;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
    hasWaiting_ = false;
  }
  changed_.notify_all();
  thread_.join();
}

void BatchWorker::submit(Batch& batch) {
  if (!thread_.joinable() && !threadless_) {
    try {
      stopping_ = false;
      thread_ = std::thread([this] { run(); });
    } catch (const std::system_error&) {
      threadless_ = true;
    }
  }
  if (threadless_) {
    work_(batch.view());
    batch.clear();
    return;
  }
  {
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait(lock, [this] { return !hasWaiting_ || failure_ != nullptr; });
    if (failure_ != nullptr) std::rethrow_exception(failure_);
    std::swap(waiting_, batch);
    hasWaiting_ = true;
  }
  changed_.notify_all();
  batch.clear();
}

void BatchWorker::finish(Batch& batch) {
  if (!thread_.joinable()) {
    if (!batch.empty()) work_(batch.view());
    batch.clear();
    return;
  }
  if (!batch.empty()) submit(batch);
  {
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait(lock, [this] { return !hasWaiting_ && !busy_; });
    stopping_ = true;
  }
  changed_.notify_all();
  thread_.join();
  if (failure_ != nullptr) std::rethrow_exception(std::exchange(failure_, nullptr));
}

// After a batch whose work threw, the batches that still come are taken
// and dropped, so that nobody waits for the worker in vain.
void BatchWorker::run() {
  Batch working;
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    changed_.wait(lock, [this] { return stopping_ || hasWaiting_; });
    if (!hasWaiting_) break;
    std::swap(working, waiting_);
    hasWaiting_ = false;
    busy_ = true;
    const bool failed = failure_ != nullptr;
    lock.unlock();
    changed_.notify_all();
    std::exception_ptr thrown;
    if (!failed) {
      try {
        work_(working.view());
      } catch (...) {
        thrown = std::current_exception();
      }
    }
    working.clear();
    lock.lock();
    busy_ = false;
    if (thrown != nullptr) failure_ = thrown;
    changed_.notify_all();
  }
}

}  // namespace common
