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
  FixedWriter& fixed(double value, int width, int decimals);
  FixedWriter& text(std::string_view s);
  FixedWriter& blanks(int count);
  FixedWriter& end_line();  // CR LF

  const std::string& str() const { return buffer_; }
  std::string take() { return std::move(buffer_); }
  void clear() { buffer_.clear(); }
  void reserve(std::size_t n) { buffer_.reserve(n); }

 private:
  std::string buffer_;
};

// A text file being written: opened by creating (replacing) or appending, written in
// binary so that CR LF stays as it is. Every failure is a FileError naming the file.
class OutputFile {
 public:
  enum class Mode { create, append };
  OutputFile(const std::filesystem::path& path, Mode mode);
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;
  ~OutputFile();

  void write(std::string_view data);
  // Flushes and closes; a failure to do so is reported.
  void close();

 private:
  std::filesystem::path path_;
  std::FILE* file_ = nullptr;
};

// Writes `content` as the new file `path` without ever leaving a half-written file under
// that name: the text goes to a temporary file in the same folder, which then replaces
// `path` in one rename.
void write_file_atomically(const std::filesystem::path& path, std::string_view content);

}  // namespace lignara
