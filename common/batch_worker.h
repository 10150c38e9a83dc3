// Work on batches of bytes done on a thread of its own, one batch after the
// other in the order they come, while the caller fills the next: the
// caller's thread only gathers, the worker makes the rest (lines of a file,
// say). At most one batch waits for the worker, so the memory taken is that
// of three batches however many come. Without a thread to be had, each
// batch is worked when it is handed over.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <string_view>
#include <thread>

namespace common {

/// Bytes gathered to be worked on together, written in place: room at its
/// end is taken and then filled. The room it had stays when it is emptied.
class Batch {
 public:
  /// Room for `bytes` more at the end, to be filled by the caller.
  char* extend(size_t bytes) {
    if (room_ - size_ < bytes) grow(bytes);
    char* const at = bytes_.get() + size_;
    size_ += bytes;
    return at;
  }
  /// Room for at least `bytes` in all, made at once.
  void reserve(size_t bytes) {
    if (room_ < bytes) grow(bytes - size_);
  }
  /// Keeps the first `size` bytes (at most size()).
  void truncate(size_t size) { size_ = size < size_ ? size : size_; }
  void clear() { size_ = 0; }
  size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  std::string_view view() const { return {bytes_.get(), size_}; }

 private:
  void grow(size_t bytes);

  std::unique_ptr<char[]> bytes_;
  size_t size_ = 0;
  size_t room_ = 0;
};

class BatchWorker {
 public:
  using Work = std::function<void(std::string_view batch)>;

  explicit BatchWorker(Work work);
  /// A batch not worked yet is dropped: nobody waits for it any more (a run
  /// that ends early).
  ~BatchWorker();
  BatchWorker(const BatchWorker&) = delete;
  BatchWorker& operator=(const BatchWorker&) = delete;

  /// Hands `batch` over to be worked and leaves an empty one in its place,
  /// with room that an earlier batch had. Waits while an earlier batch still
  /// waits. When the work of an earlier batch threw, throws that instead:
  /// the batches after it are not worked.
  void submit(Batch& batch);

  /// Works `batch` as the last one and returns when every batch is worked;
  /// throws what the work of one of them threw.
  void finish(Batch& batch);

 private:
  void run();

  Work work_;
  std::thread thread_;
  bool threadless_ = false;  // no thread could be started: batches are worked in submit
  std::mutex mutex_;
  std::condition_variable changed_;
  Batch waiting_;  // the batch handed over, not taken yet
  bool hasWaiting_ = false;
  bool busy_ = false;      // the worker works a batch
  bool stopping_ = false;  // no batch comes any more
  std::exception_ptr failure_;
};

}  // namespace common
