#include "io/fixed_writer.h"

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <system_error>

#include <fmt/format.h>

#include "base/error.h"

namespace lignara {

namespace {

// Right-aligns `digits` in a field of at least `width` characters.
void append_field(std::string& out, const char* first, const char* last, int width) {
  const auto length = static_cast<int>(last - first);
  if (width > length) out.append(static_cast<std::size_t>(width - length), ' ');
  out.append(first, last);
}

}  // namespace

// std::to_chars writes the shortest exact text the C locale would give, without the cost
// of parsing a format string per field: the daily table has sixteen fields a day, for
// every day of every year of every rerun.
FixedWriter& FixedWriter::integer(std::int64_t value, int width) {
  char digits[24];
  const auto result = std::to_chars(std::begin(digits), std::end(digits), value);
  append_field(buffer_, digits, result.ptr, width);
  return *this;
}

FixedWriter& FixedWriter::fixed(double value, int width, int decimals) {
  // Wide enough for any double in fixed notation (up to 309 integer digits).
  char digits[400];
  const auto result = std::to_chars(std::begin(digits), std::end(digits), value,
                                    std::chars_format::fixed, decimals);
  if (result.ec != std::errc()) {
    fmt::format_to(std::back_inserter(buffer_), "{:>{}.{}f}", value, width, decimals);
    return *this;
  }
  append_field(buffer_, digits, result.ptr, width);
  return *this;
}

FixedWriter& FixedWriter::text(std::string_view s) {
  buffer_.append(s);
  return *this;
}

FixedWriter& FixedWriter::blanks(int count) {
  if (count > 0) buffer_.append(static_cast<std::size_t>(count), ' ');
  return *this;
}

FixedWriter& FixedWriter::end_line() {
  buffer_.append("\r\n");
  return *this;
}

namespace {

std::string system_reason() {
  return std::strerror(errno);
}

}  // namespace

OutputFile::OutputFile(const std::filesystem::path& path, Mode mode) : path_(path) {
  file_ = std::fopen(path.c_str(), mode == Mode::create ? "wb" : "ab");
  if (file_ == nullptr) {
    throw FileError(fmt::format("Cannot {} the file \"{}\": {}",
                                mode == Mode::create ? "create" : "open for appending",
                                path.string(), system_reason()));
  }
}

OutputFile::~OutputFile() {
  if (file_ != nullptr) std::fclose(file_);
}

void OutputFile::write(std::string_view data) {
  if (file_ == nullptr) throw FileError(fmt::format("The file \"{}\" is closed", path_.string()));
  if (data.empty()) return;
  if (std::fwrite(data.data(), 1, data.size(), file_) != data.size()) {
    throw FileError(
        fmt::format("Cannot write to the file \"{}\": {}", path_.string(), system_reason()));
  }
}

void OutputFile::close() {
  if (file_ == nullptr) return;
  std::FILE* f = file_;
  file_ = nullptr;
  const bool flushed = std::fflush(f) == 0;
  const bool closed = std::fclose(f) == 0;
  if (!flushed || !closed) {
    throw FileError(
        fmt::format("Cannot write to the file \"{}\": {}", path_.string(), system_reason()));
  }
}

void write_file_atomically(const std::filesystem::path& path, std::string_view content) {
  namespace fs = std::filesystem;
  fs::path temp = path;
  temp += ".tmp-lignara";
  try {
    OutputFile out(temp, OutputFile::Mode::create);
    out.write(content);
    out.close();
  } catch (...) {
    std::error_code ignored;
    fs::remove(temp, ignored);
    throw;
  }
  std::error_code ec;
  fs::rename(temp, path, ec);
  if (ec) {
    std::error_code ignored;
    fs::remove(temp, ignored);
    throw FileError(fmt::format("Cannot write the file \"{}\": {}", path.string(), ec.message()));
  }
}

}  // namespace lignara
