// A fixed-size table indexed from 0 to its bound. Every access is checked:
// an index outside the table ends the run with the fatal report naming the
// table and the index, never undefined behaviour.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "common/fatal.h"

namespace common {

template <typename T, int Bound>
class FixedTable {
 public:
  explicit FixedTable(const char* name) : name_(name) {}

  T& operator[](int64_t index) { return slots_[checked(index)]; }
  const T& operator[](int64_t index) const { return slots_[checked(index)]; }

  static constexpr int bound() { return Bound; }
  const char* name() const { return name_; }

 private:
  size_t checked(int64_t index) const {
    if (index < 0 || index > Bound) {
      fatal(FatalKind::OutOfBounds, std::string(name_) + "(" + std::to_string(index) + ")");
    }
    return static_cast<size_t>(index);
  }

  const char* name_;
  std::array<T, Bound + 1> slots_{};
};

}  // namespace common
