#pragma once
// The one writer of Lignara's fixed-width text formats: a line buffer that fields
// (fixed_format.h) and texts are appended to. Lines end with CR LF.
//
// A field's width is a minimum: a number that needs more characters widens it, as the
// parameter file's lines want ("%2.2f" writes 0.50). A table read by column positions
// writes the numbers whose size its inputs bound into columns instead (the date and the
// climate of the daily table): a number wider than its column is refused, since it would
// run into the column before it and shift every column after it on its line.

#include <cstdint>
#include <string>
#include <string_view>

#include "io/fixed_format.h"

namespace lignara {

// A column of a table read by position: its name in the table's header, its width and,
// for a real, its decimals.
struct FixedColumn {
  std::string_view name;
  int width = 0;
  int decimals = 0;
};

class FixedWriter {
 public:
  FixedWriter& integer(std::int64_t value, int width) {
    length_ += static_cast<std::size_t>(put_integer_field(field_room(width), value, width));
    return *this;
  }
  FixedWriter& fixed(double value, int width, int decimals) {
    // Decided here, where the formats' decimals are constants, so that a call goes
    // straight to the copy for its number of decimals.
    switch (decimals) {
      case 0:
        return fixed_common<0>(value, width);
      case 1:
        return fixed_common<1>(value, width);
      case 2:
        return fixed_common<2>(value, width);
      case 3:
        return fixed_common<3>(value, width);
      case 4:
        return fixed_common<4>(value, width);
      default:
        return fixed_any(value, width, decimals);
    }
  }
  // A number in its column. Throws Error naming the column and the number when it is
  // wider than the column; what was written of the line before it stays.
  FixedWriter& integer_in(const FixedColumn& column, std::int64_t value) {
    const std::size_t begin = length_;
    integer(value, column.width);
    return fits(column, begin);
  }
  FixedWriter& fixed_in(const FixedColumn& column, double value) {
    const std::size_t begin = length_;
    fixed(value, column.width, column.decimals);
    return fits(column, begin);
  }
  FixedWriter& text(std::string_view s);
  FixedWriter& blanks(int count);
  FixedWriter& end_line();  // CR LF

  // The text written so far; the reference stays valid until the next write. Not to be
  // called on one writer from two threads at once (it trims the buffer, see below).
  const std::string& str() const;
  std::string take();
  void clear() { length_ = 0; }
  void reserve(std::size_t n) { buffer_.reserve(n); }

 private:
  // fixed() for the 0 to 4 decimals the formats use, and for any other. The bookkeeping is
  // inline here, so that the common field costs one call on its usual path.
  template <int Decimals>
  FixedWriter& fixed_common(double value, int width) {
    const int field_length = put_common_fixed_field<Decimals>(field_room(width), value, width);
    if (field_length < 0) [[unlikely]]
      return fixed_any(value, width, Decimals);
    length_ += static_cast<std::size_t>(field_length);
    return *this;
  }
  FixedWriter& fixed_any(double value, int width, int decimals);

  // Checks that the field written from `begin` fits `column`.
  FixedWriter& fits(const FixedColumn& column, std::size_t begin) {
    if (length_ - begin > static_cast<std::size_t>(column.width)) [[unlikely]]
      too_wide(column, begin);
    return *this;
  }
  [[noreturn]] void too_wide(const FixedColumn& column, std::size_t begin);

  // Where the next `n` characters go; they become text once `length_` is moved past them.
  char* room(std::size_t n) {
    if (buffer_.size() - length_ < n) [[unlikely]]
      grow(n);
    return buffer_.data() + length_;
  }
  // Where a field of `width` goes, with the room fixed_format.h asks for.
  char* field_room(int width) {
    return room(static_cast<std::size_t>(width > 0 ? width : 0) + kFieldRoom);
  }
  [[gnu::noinline]] void grow(std::size_t n);

  // The text is the first `length_` characters of `buffer_`; what follows is room that
  // fields are written into in place. Appending to the string field by field cost more than
  // formatting the numbers (a library call, and a copy of bytes just stored that the
  // processor cannot forward), and the daily table is half a million fields. str() trims
  // the room away, hence `mutable`.
  mutable std::string buffer_;
  std::size_t length_ = 0;
};

}  // namespace lignara
