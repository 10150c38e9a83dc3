/*
 * Keeps console text and file lines apart, in one string and one list, under a shared byte count.
 * On release the console text comes out first, then the lines, so the order between the two is not
 * kept. Later writes bypass both stores.
 */
#include "common/held_output.h"

#include <utility>

namespace common {

HeldOutput::HeldOutput(std::function<void()> allow, std::ostream& out, LineSink& file,
                       size_t bound)
    : allow_(std::move(allow)),
      out_(out),
      file_(file),
      bound_(bound),
      lineSink_(*this),
      stream_(this) {
  stream_.exceptions(std::ios::badbit);  // an end of the run passes through a write
}

void HeldOutput::release() {
  if (released_) return;
  released_ = true;  // also when allow_ ends the run
  allow_();
  out_.write(text_.data(), static_cast<std::streamsize>(text_.size()));
  for (const std::string& line : lines_) file_.line(line);
  text_.clear();
  lines_.clear();
}

std::streamsize HeldOutput::xsputn(const char* text, std::streamsize size) {
  if (released_) {
    out_.write(text, size);
  } else {
    text_.append(text, static_cast<size_t>(size));
    grew(static_cast<size_t>(size));
  }
  return size;
}

HeldOutput::int_type HeldOutput::overflow(int_type c) {
  if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
  const char byte = traits_type::to_char_type(c);
  xsputn(&byte, 1);
  return c;
}

void HeldOutput::line(std::string_view text) {
  if (released_) {
    file_.line(text);
    return;
  }
  lines_.emplace_back(text);
  grew(text.size());
}

void HeldOutput::grew(size_t bytes) {
  held_ += bytes;
  // The new bytes are already stored, so they come out too. A total equal to the bound is still
  // held: with a bound of 10, the 11th byte releases.
  if (held_ > bound_) release();
}

}  // namespace common
