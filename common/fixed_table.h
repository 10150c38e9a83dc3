// A fixed-size table indexed from 0 to its bound. Every access is checked:
// an index outside the table ends the run with the fatal report naming the
// table and the index, never undefined behaviour.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "common/fatal.h"

namespace common {

// The index of a table named `name` with entries 0 to `bound`, checked.
inline size_t checkedIndex(const char* name, int64_t index, int bound) {
  if (index < 0 || index > bound) {
    fatal(FatalKind::OutOfBounds, std::string(name) + "(" + std::to_string(index) + ")");
  }
  return static_cast<size_t>(index);
}

template <typename T, int Bound>
class FixedTable {
 public:
  explicit FixedTable(const char* name) : name_(name) {}

  T& operator[](int64_t index) { return slots_[checked(index)]; }
  const T& operator[](int64_t index) const { return slots_[checked(index)]; }

  static constexpr int bound() { return Bound; }
  const char* name() const { return name_; }

 private:
  size_t checked(int64_t index) const { return checkedIndex(name_, index, Bound); }

  const char* name_;
  std::array<T, Bound + 1> slots_{};
};

// A FixedTable filled from entry 1 on, one entry after the other: entries
// 1 .. count() are in use. An entry added beyond the bound ends the run with
// the fatal report, as any index beyond it does.
template <typename T, int Bound>
class CountedTable {
 public:
  explicit CountedTable(const char* name) : table_(name) {}

  /// Counts the next entry and returns it.
  T& add() {
    ++count_;
    return table_[count_];
  }
  int32_t count() const { return count_; }

  T& operator[](int64_t index) { return table_[index]; }
  const T& operator[](int64_t index) const { return table_[index]; }

  static constexpr int bound() { return Bound; }

 private:
  FixedTable<T, Bound> table_;
  int32_t count_ = 0;
};

// A FixedTable of large entries of which a run uses few: an entry is made,
// empty, when it is first reached for writing; reading an entry not yet made
// gives an empty one. Indexes are checked as in FixedTable.
template <typename T, int Bound>
class SparseTable {
 public:
  explicit SparseTable(const char* name) : name_(name) {}
  SparseTable(const SparseTable& other) : name_(other.name_) { copyFrom(other); }
  SparseTable& operator=(const SparseTable& other) {
    if (this != &other) copyFrom(other);
    return *this;
  }

  T& operator[](int64_t index) {
    std::unique_ptr<T>& entry = slots_[checkedIndex(name_, index, Bound)];
    if (!entry) entry = std::make_unique<T>();
    return *entry;
  }
  const T& operator[](int64_t index) const {
    const std::unique_ptr<T>& entry = slots_[checkedIndex(name_, index, Bound)];
    return entry ? *entry : empty();
  }

  static constexpr int bound() { return Bound; }
  const char* name() const { return name_; }

 private:
  static const T& empty() {
    static const T entry{};
    return entry;
  }
  void copyFrom(const SparseTable& other) {
    for (size_t i = 0; i < slots_.size(); ++i) {
      slots_[i] = other.slots_[i] ? std::make_unique<T>(*other.slots_[i]) : nullptr;
    }
  }

  const char* name_;
  std::array<std::unique_ptr<T>, Bound + 1> slots_{};
};

}  // namespace common
