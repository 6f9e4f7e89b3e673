#include "io/text_reader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <limits>

#include <fmt/format.h>

#include "base/error.h"
#include "base/utf8.h"
#include "io/char_class.h"

namespace lignara {

std::optional<double> parse_real(std::string_view text) {
  std::size_t i = 0;
  const std::size_t n = text.size();
  if (i < n && (text[i] == '+' || text[i] == '-')) ++i;
  std::size_t digits = 0;
  while (i < n && is_digit(text[i])) ++i, ++digits;
  if (i < n && text[i] == '.') {
    ++i;
    while (i < n && is_digit(text[i])) ++i, ++digits;
  }
  if (digits == 0) return std::nullopt;
  if (i < n && (text[i] == 'e' || text[i] == 'E')) {
    ++i;
    if (i < n && (text[i] == '+' || text[i] == '-')) ++i;
    std::size_t exp_digits = 0;
    while (i < n && is_digit(text[i])) ++i, ++exp_digits;
    if (exp_digits == 0) return std::nullopt;
  }
  if (i != n) return std::nullopt;

  // A number of at most 15 significant digits with a point and no exponent, as the data
  // files write them, is its digits as a whole number divided by a power of ten. Both are
  // exact doubles (below 2^53 and 10^22), and one division rounds correctly, so this is
  // the value the general conversion below gives, at a fraction of its cost.
  if (digits <= 15 && i == n) {
    std::size_t k = (text[0] == '+' || text[0] == '-') ? 1 : 0;
    std::int64_t whole = 0;
    int decimals = 0;
    bool after_point = false;
    bool exponent = false;
    for (; k < n; ++k) {
      const char c = text[k];
      if (c == '.') {
        after_point = true;
      } else if (is_digit(c)) {
        whole = whole * 10 + (c - '0');
        decimals += after_point ? 1 : 0;
      } else {
        exponent = true;
        break;
      }
    }
    if (!exponent) {
      static constexpr double kPowers[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                           1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
      const double value = static_cast<double>(whole) / kPowers[decimals];
      return text[0] == '-' ? -value : value;
    }
  }

  // from_chars takes no leading '+'; the grammar above has already been checked.
  std::string_view body = text;
  bool negative = false;
  if (body.front() == '+' || body.front() == '-') {
    negative = body.front() == '-';
    body.remove_prefix(1);
  }
  double value = 0.0;
  const auto [end, ec] = std::from_chars(body.data(), body.data() + body.size(), value);
  if (ec != std::errc() || end != body.data() + body.size()) return std::nullopt;
  return negative ? -value : value;
}

std::optional<std::int32_t> parse_integer(std::string_view text) {
  if (text.empty()) return std::nullopt;
  std::string_view body = text;
  if (body.front() == '+') {
    body.remove_prefix(1);
    if (body.empty() || !is_digit(body.front())) return std::nullopt;
  }
  std::int32_t value = 0;
  const auto [end, ec] = std::from_chars(body.data(), body.data() + body.size(), value);
  if (ec != std::errc() || end != body.data() + body.size()) return std::nullopt;
  // from_chars accepts a leading '-', but not "-" alone nor "--1"; both fail above.
  return value;
}

bool is_device_or_fifo(const std::filesystem::path& path) {
  struct stat status {};
  return ::stat(path.c_str(), &status) == 0 && !S_ISREG(status.st_mode) &&
         !S_ISDIR(status.st_mode);
}

void refuse_device_or_fifo(const std::filesystem::path& path) {
  throw FileError(fmt::format(
      "The file \"{}\" is a device or a FIFO, not a file of data: name a regular file",
      path.string()));
}

std::string read_file(const std::filesystem::path& path) {
  // Opened without waiting for a writer, so that a FIFO is refused instead of waited on.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    throw FileError(fmt::format("Cannot open the file \"{}\" for reading", path.string()));
  }
  struct stat status {};
  if (::fstat(fd, &status) != 0) {
    ::close(fd);
    throw FileError(fmt::format("Cannot read the file \"{}\"", path.string()));
  }
  // A folder reads as nothing, as the streams have always read it; a device or a FIFO
  // (/dev/zero, a pipe) would never end or never start.
  if (S_ISDIR(status.st_mode)) {
    ::close(fd);
    return {};
  }
  if (!S_ISREG(status.st_mode)) {
    ::close(fd);
    refuse_device_or_fifo(path);
  }
  std::string content;
  char chunk[1 << 16];
  bool failed = false;
  for (;;) {
    const ssize_t got = ::read(fd, chunk, sizeof chunk);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) failed = true;
    if (got <= 0) break;
    content.append(chunk, static_cast<std::size_t>(got));
  }
  ::close(fd);
  if (failed) throw FileError(fmt::format("Cannot read the file \"{}\"", path.string()));
  return content;
}

TextReader::TextReader(std::string text, std::string source)
    : text_(std::move(text)), source_(std::move(source)) {
  pos_ = text_begin();
}

std::size_t TextReader::text_begin() const {
  return std::string_view(text_).starts_with(kUtf8ByteOrderMark) ? kUtf8ByteOrderMark.size() : 0;
}

std::size_t TextReader::line_end_at(std::size_t at) const {
  if (text_[at] == '\n') return 1;
  if (text_[at] != '\r') return 0;
  if (at < cr_run_begin_ || at >= cr_run_end_) {
    cr_run_begin_ = at;
    cr_run_end_ = at;
    while (cr_run_end_ < text_.size() && text_[cr_run_end_] == '\r') ++cr_run_end_;
    cr_run_before_lf_ = cr_run_end_ < text_.size() && text_[cr_run_end_] == '\n';
  }
  return cr_run_before_lf_ ? 0 : 1;
}

int TextReader::last_line() const {
  const std::size_t begin = text_begin();
  int lines = 0;
  bool open_line = false;  // characters after the last line end
  for (std::size_t at = begin; at < text_.size(); ++at) {
    if (line_end_at(at) != 0) {
      ++lines;
      open_line = false;
    } else {
      open_line = true;
    }
  }
  return lines + (open_line ? 1 : 0);
}

TextReader TextReader::from_file(const std::filesystem::path& path) {
  return TextReader(read_file(path), path.string());
}

void TextReader::refuse_control_characters(std::string_view kind, bool tab_separates) {
  refuse_controls_ = true;
  tab_separates_ = tab_separates;
  kind_ = std::string(kind);
}

void TextReader::fail_control(char c, int line, std::size_t column) const {
  const auto code = static_cast<unsigned char>(c);
  const std::string what = c == '\t'  ? std::string("a tab")
                           : code == 0 ? std::string("a NUL byte")
                                       : fmt::format("the control character {:#04x}", code);
  const std::string_view why =
      c == '\t' ? "this format reads fixed columns, which a tab shifts; write blanks instead"
                : "no number or word holds it, and read as a blank it would cut a number in two; "
                  "check that the file is plain text and was copied whole";
  throw FileError(fmt::format("The {} file \"{}\" has {} on line {}, column {}: {}", kind_, source_,
                              what, line, column, why));
}

void TextReader::check_characters(std::string_view text, int line) const {
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (refused(text[i])) fail_control(text[i], line, i + 1);
  }
}

void TextReader::check_range(std::size_t begin, std::size_t end) const {
  for (std::size_t at = begin; at < end; ++at) {
    if (!refused(text_[at])) continue;
    // The column counts from the line's start (after a byte-order mark on line 1).
    const std::size_t first = text_begin();
    std::size_t start = at;
    while (start > first && text_[start - 1] != '\n' && text_[start - 1] != '\r') --start;
    fail_control(text_[at], line_, at - start + 1);
  }
}

bool TextReader::ends_inside_token() const {
  return text_.size() > text_begin() && !is_blank_char(text_.back());
}

void TextReader::skip_line() {
  while (pos_ < text_.size()) {
    if (line_end_at(pos_) != 0) {
      ++pos_;
      ++line_;
      return;
    }
    if (refused(text_[pos_])) check_range(pos_, pos_ + 1);
    ++pos_;
  }
}

std::string TextReader::read_line() {
  return read_rest_of_line(std::numeric_limits<std::size_t>::max());
}

std::string TextReader::read_rest_of_line(std::size_t max_chars) {
  const std::size_t begin = pos_;
  std::size_t end = begin;
  while (end < text_.size() && text_[end] != '\n' && text_[end] != '\r') ++end;
  check_range(begin, end);
  std::string rest = text_.substr(begin, std::min(end - begin, max_chars));
  pos_ = end;
  skip_line();
  return rest;
}

TextReader::Token TextReader::next_token() {
  Token token;
  while (pos_ < text_.size() && is_blank_char(text_[pos_])) {
    if (line_end_at(pos_) != 0) {
      ++line_;
    } else if (refused(text_[pos_])) {
      check_range(pos_, pos_ + 1);
    }
    ++pos_;
    token.passed_separator = true;
  }
  token.line = line_;
  if (pos_ >= text_.size()) return token;
  const std::size_t begin = pos_;
  while (pos_ < text_.size() && !is_blank_char(text_[pos_])) ++pos_;
  // DEL is the one control character that is no blank.
  if (refuse_controls_) check_range(begin, pos_);
  token.text = std::string_view(text_).substr(begin, pos_ - begin);
  token.found = true;
  return token;
}

void TextReader::fail_conversion(const Token& token, std::string_view expected) const {
  fail_conversion(token.text, token.line, expected);
}

void TextReader::fail_conversion(std::string_view text, int line, std::string_view expected) const {
  throw ConversionError(
      fmt::format("\"{}\" is not {} (file \"{}\", line {})", text, expected, source_, line));
}

double TextReader::read_real() {
  const Token token = next_token();
  if (!token.found) {
    if (token.passed_separator) return 0.0;
    throw FileError(fmt::format("Unexpected end of file \"{}\" at line {}: a number is missing",
                                source_, token.line));
  }
  const auto value = parse_real(token.text);
  if (!value) fail_conversion(token, "a valid number");
  return *value;
}

std::int32_t TextReader::read_integer() {
  const Token token = next_token();
  if (!token.found) return 0;
  const auto value = parse_integer(token.text);
  if (!value) fail_conversion(token, "a valid whole number");
  return *value;
}

std::optional<double> TextReader::try_read_real(Token* seen) {
  const Token token = next_token();
  if (seen != nullptr) *seen = token;
  if (!token.found) {
    if (token.passed_separator) return 0.0;
    return std::nullopt;
  }
  return parse_real(token.text);
}

std::optional<std::int32_t> TextReader::try_read_integer(Token* seen) {
  const Token token = next_token();
  if (seen != nullptr) *seen = token;
  if (!token.found) return 0;
  return parse_integer(token.text);
}

}  // namespace lignara
