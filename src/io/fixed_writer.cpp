#include "io/fixed_writer.h"

#include <algorithm>
#include <cstring>

#include <fmt/format.h>

#include "base/error.h"

namespace lignara {

namespace {

// Room added at a time: the new characters are zero-filled by the string before fields
// overwrite them, so the room grows in steps that keep that filling a small fraction of
// the writing, also when str() trims after every line.
constexpr std::size_t kRoomStep = 4096;

}  // namespace

void FixedWriter::grow(std::size_t n) {
  buffer_.resize(length_ + std::max(n, kRoomStep));
}

const std::string& FixedWriter::str() const {
  buffer_.resize(length_);
  return buffer_;
}

std::string FixedWriter::take() {
  buffer_.resize(length_);
  std::string text = std::move(buffer_);
  buffer_.clear();
  length_ = 0;
  return text;
}

FixedWriter& FixedWriter::fixed_any(double value, int width, int decimals) {
  const int field_length = put_exact_fixed_field(field_room(width), value, width, decimals);
  if (field_length < 0) return text(general_fixed_field(value, width, decimals));
  length_ += static_cast<std::size_t>(field_length);
  return *this;
}

void FixedWriter::too_wide(const FixedColumn& column, std::size_t begin) {
  // A widened field holds no blanks, so it is the number's text as written.
  const std::string number(buffer_.data() + begin, length_ - begin);
  length_ = begin;
  throw Error(fmt::format(
      "The value {} is too wide for the column {} of {} characters: it would run into the column "
      "before it and shift the rest of its line",
      number, column.name, column.width));
}

FixedWriter& FixedWriter::text(std::string_view s) {
  if (s.empty()) return *this;
  if (buffer_.size() - length_ < s.size()) {
    // Making room may move the buffer, and `s` may be a piece of it.
    const std::string copy(s);
    std::memcpy(room(copy.size()), copy.data(), copy.size());
  } else {
    std::memcpy(buffer_.data() + length_, s.data(), s.size());
  }
  length_ += s.size();
  return *this;
}

FixedWriter& FixedWriter::blanks(int count) {
  if (count <= 0) return *this;
  const auto n = static_cast<std::size_t>(count);
  std::memset(room(n), ' ', n);
  length_ += n;
  return *this;
}

FixedWriter& FixedWriter::end_line() {
  std::memcpy(room(2), "\r\n", 2);
  length_ += 2;
  return *this;
}

}  // namespace lignara
