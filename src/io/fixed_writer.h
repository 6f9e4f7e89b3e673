#pragma once
// The one writer of Lignara's fixed-width text formats. Numbers are right-aligned in a
// field of a minimum width, padded with blanks on the left; a number that needs more
// characters widens its field. Reals are written in fixed-point notation with a point as
// decimal separator whatever the locale. Lines end with CR LF.
//
// Rounding to the written decimals is correct rounding of the double's exact binary
// value; a value exactly halfway between two written decimals goes to the even one.

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace lignara {

class FixedWriter {
 public:
  FixedWriter& integer(std::int64_t value, int width);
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
  // inline here, so that common_field() makes no call on its usual path.
  template <int Decimals>
  FixedWriter& fixed_common(double value, int width) {
    const int field_length = common_field<Decimals>(field_room(width), value, width);
    if (field_length < 0) [[unlikely]]
      return fixed_any(value, width, Decimals);
    length_ += static_cast<std::size_t>(field_length);
    return *this;
  }
  FixedWriter& fixed_any(double value, int width, int decimals);

  // Writes the field of a value in the range most of the tables' numbers lie in at `out`
  // and returns its length, or -1 for any other value.
  template <int Decimals>
  static int common_field(char* out, double value, int width);

  // Where the next `n` characters go; they become text once `length_` is moved past them.
  char* room(std::size_t n) {
    if (buffer_.size() - length_ < n) [[unlikely]]
      grow(n);
    return buffer_.data() + length_;
  }
  // Where a field of `width` goes: the room also covers the longest number a field's width
  // is widened to and what its stores write past its end.
  char* field_room(int width) {
    return room(static_cast<std::size_t>(width > 0 ? width : 0) + kFieldRoom);
  }
  static constexpr std::size_t kFieldRoom = 64;
  [[gnu::noinline]] void grow(std::size_t n);

  // The text is the first `length_` characters of `buffer_`; what follows is room that
  // fields are written into in place. Appending to the string field by field cost more than
  // formatting the numbers (a library call, and a copy of bytes just stored that the
  // processor cannot forward), and the daily table is half a million fields. str() trims
  // the room away, hence `mutable`.
  mutable std::string buffer_;
  std::size_t length_ = 0;
};

// A text file being written: opened by creating (replacing) or appending, written in
// binary so that CR LF stays as it is. Every failure is a FileError naming the file.
class OutputFile {
 public:
  enum class Mode { create, append };
  // `shown` is the name messages give the file, when that is not `path` (a temporary file
  // that will take that name).
  OutputFile(const std::filesystem::path& path, Mode mode,
             const std::filesystem::path& shown = {});
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;
  ~OutputFile();

  void write(std::string_view data);
  // Flushes and closes; a failure to do so is reported.
  void close();

 private:
  std::filesystem::path path_;  // as messages name it
  std::FILE* file_ = nullptr;
};

// A file that replaces `target` only when it is complete: it is written under a temporary
// name in the same folder, and commit() renames it into place in one step. Destroyed
// without a commit (a run that stopped), it is removed and `target` stays as it was.
// Every failure is a FileError naming `target`.
class PendingFile {
 public:
  explicit PendingFile(std::filesystem::path target);
  PendingFile(const PendingFile&) = delete;
  PendingFile& operator=(const PendingFile&) = delete;
  ~PendingFile();

  void write(std::string_view data) { out_.write(data); }
  // Closes the temporary file and renames it to the target.
  void commit();
  const std::filesystem::path& target() const { return target_; }

 private:
  std::filesystem::path target_;
  std::filesystem::path temp_;
  OutputFile out_;
  bool committed_ = false;
};

// Writes `content` as the new file `path` without ever leaving a half-written file under
// that name: the text goes to a temporary file in the same folder, which then replaces
// `path` in one rename.
void write_file_atomically(const std::filesystem::path& path, std::string_view content);

}  // namespace lignara
