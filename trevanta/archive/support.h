// What the parts of the archive layer share: libzip's handles and the texts
// of its errors, room for bytes that is not cleared first, and the guard that
// turns an exception of a step's work into the step's failure.
#pragma once

#include <zip.h>

#include <cstddef>
#include <exception>
#include <memory>
#include <string>

namespace trevanta {

struct ZipCloser {
  void operator()(zip_t* archive) const { zip_discard(archive); }
};
using ZipHandle = std::unique_ptr<zip_t, ZipCloser>;

/// libzip's text for `code`.
std::string zipErrorText(int code);

// libzip's text for `code` with the system's or zlib's reason `detail`.
std::string zipErrorText(int code, int detail);

// Room that is not cleared first: the system pages in only what a copy
// writes to.
class Room {
 public:
  explicit Room(size_t size) : bytes_(new char[size]), size_(size) {}
  char* data() { return bytes_.get(); }
  size_t size() const { return size_; }

 private:
  std::unique_ptr<char[]> bytes_;
  size_t size_;
};

// Runs the work of an archive step; an exception (no memory, a name the
// host cannot take) fails the step with its reason.
template <typename Work>
bool guarded(std::string& error, Work work) {
  try {
    return work();
  } catch (const std::exception& failure) {
    error = failure.what();
    return false;
  }
}

}  // namespace trevanta
