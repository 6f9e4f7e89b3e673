#pragma once
// The one reader of Lignara's text formats. A file is a stream of tokens: every
// character of code 32 or less (blank, tab, CR, LF and other control characters)
// separates tokens. A record takes the tokens it needs and then skips the rest of the
// line on which its last token ended.
//
// Lines end with LF or CR LF; a CR that no LF follows ends a line as well, so that a file
// saved by an old Mac program is not read as one long line whose numbers after the first
// record would be silently skipped. CRs that come together before an LF are one line end
// with it: CR CR LF, as files converted twice have it, is one line end. CRs that no LF
// follows are each a line end, so the blank lines of a CR-only file stay lines. A last
// line without a line end is a line like any other.
//
// A UTF-8 byte-order mark at the start of the text is skipped: editors add it unasked,
// and it is not part of the first token.
//
// End of file while looking for a number: a whole number reads as 0; a real reads as 0
// only when at least one separator was passed over in that search, and is an error when
// the search began at the very end of the file.
//
// A data file's reader may refuse control characters inside its lines
// (refuse_control_characters): then a NUL, an escape or DEL is no separator but an error
// naming the line and the column, since a number cut by it ("3\0.3") would otherwise be
// read as two.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "io/char_class.h"

namespace lignara {

// Strict conversions: the whole text must be the number, nothing before or after.
// A real is an optional sign, digits with an optional fraction after ".", and an
// optional exponent ("E" or "e", optional sign, digits); a point is the only decimal
// separator. A whole number is an optional sign followed by decimal digits that fit in
// 32 bits.
std::optional<double> parse_real(std::string_view text);
std::optional<std::int32_t> parse_integer(std::string_view text);

// Reads a whole file into memory. Throws FileError naming the file when it cannot be
// opened or read, or when it is a device or a FIFO (refuse_device_or_fifo); a folder
// reads as nothing.
std::string read_file(const std::filesystem::path& path);

// Whether `path` names something that is neither a file nor a folder: a device, a FIFO, a
// socket. Nothing read from one is data a person wrote.
bool is_device_or_fifo(const std::filesystem::path& path);

// Throws the FileError that refuses `path` as a device or a FIFO.
[[noreturn]] void refuse_device_or_fifo(const std::filesystem::path& path);

class TextReader {
 public:
  // `source` names the input in error messages (usually the file name).
  TextReader(std::string text, std::string source);
  static TextReader from_file(const std::filesystem::path& path);

  struct Token {
    std::string_view text;          // empty when the end of the file was reached
    bool found = false;             // false at the end of the file
    bool passed_separator = false;  // a character of code <= 32 was skipped first
    int line = 0;                   // line of the token (or where the end was met)
  };

  bool at_end() const { return pos_ >= text_.size(); }
  // 1-based number of the line the reader is on.
  int line() const { return line_; }
  // The number of the text's last line, 0 for a text without a character (a lone
  // byte-order mark included); a last line without a line end counts.
  int last_line() const;
  const std::string& source() const { return source_; }

  // Consumes the rest of the current line, including its line end.
  void skip_line();
  // Returns the rest of the current line without its line end and consumes it.
  std::string read_line();
  // Returns at most `max_chars` characters of the rest of the current line (without the
  // line end) and consumes the whole line.
  std::string read_rest_of_line(std::size_t max_chars);

  // Skips separators and takes the next token; never consumes past the token.
  Token next_token();

  // A real value: a token, converted; the end-of-file rule above applies.
  // Throws ConversionError for a token that is not a real, FileError for a real that is
  // missing at the end of the file. The rest of the line is not consumed.
  double read_real();
  // A whole number; 0 at the end of the file. Throws ConversionError otherwise.
  std::int32_t read_integer();

  // The same reads for formats that deal with a bad value themselves: the token is
  // consumed either way, and an empty result stands for a token that does not convert
  // (or, for a real, for a value missing at the very end of the file). The end-of-file
  // rules above are unchanged. `seen`, when given, receives the token that was taken
  // (not found at the end of the file), for a message in the format's own words.
  std::optional<double> try_read_real(Token* seen = nullptr);
  std::optional<std::int32_t> try_read_integer(Token* seen = nullptr);

  // From now on, refuses a control character (char_class.h) inside a line, other than the
  // line ends CR and LF and, where the format separates by it (`tab_separates`), the tab:
  // a FileError naming the `kind` of file ("climate", "chronology"), the source, the line
  // and the column. Every later read checks what it passes over and what it hands back;
  // lines that are never reached are not looked at.
  void refuse_control_characters(std::string_view kind, bool tab_separates);
  // The same check of `text`, which line `line` held, for a line read before the rule was
  // set or changed.
  void check_characters(std::string_view text, int line) const;

  // Whether the text ends inside a token: its last character is no blank, so that a last
  // line without a line end may have lost the rest of its number.
  bool ends_inside_token() const;

  // Throws the ConversionError of a token that is not `expected` (for example "a valid
  // year"), naming the token, the source and the line.
  [[noreturn]] void fail_conversion(const Token& token, std::string_view expected) const;
  // The same for a text that a format cut out of a line itself (a field, columns).
  [[noreturn]] void fail_conversion(std::string_view text, int line,
                                    std::string_view expected) const;

 private:
  // Where the text starts: after a leading byte-order mark.
  std::size_t text_begin() const;
  // The length of the line end that starts at `at` (1 for LF or a CR that no LF follows,
  // 0 for any other character or a CR that belongs to a later LF).
  std::size_t line_end_at(std::size_t at) const;
  // Whether `c` is a control character the rule above refuses.
  bool refused(char c) const {
    return refuse_controls_ && is_control_char(c) && c != '\n' && c != '\r' &&
           !(c == '\t' && tab_separates_);
  }
  // The FileError of the refused character at `column` (1-based) of line `line`.
  [[noreturn]] void fail_control(char c, int line, std::size_t column) const;
  // Refuses the first refused character of text_[begin, end), which lies on the current
  // line.
  void check_range(std::size_t begin, std::size_t end) const;

  std::string text_;
  std::string source_;
  std::size_t pos_ = 0;
  int line_ = 1;
  bool refuse_controls_ = false;
  bool tab_separates_ = true;
  std::string kind_;
  // The last run of CRs looked at, [begin, end), and whether an LF follows it: a long run
  // is scanned once, not once per CR.
  mutable std::size_t cr_run_begin_ = 0;
  mutable std::size_t cr_run_end_ = 0;
  mutable bool cr_run_before_lf_ = false;
};

}  // namespace lignara
