#pragma once
// Names are UTF-8 text. "The last four characters" of a name counts letters, not bytes,
// so a folder or file name with non-ASCII letters is never cut inside a letter.

#include <cstddef>
#include <string>
#include <string_view>

namespace lignara {

inline bool is_utf8_continuation(char c) {
  return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

// The UTF-8 byte-order mark that some editors (Notepad, Excel's "CSV UTF-8") put before
// the first character of a text file. It is no part of the text: a reader skips it.
inline constexpr std::string_view kUtf8ByteOrderMark = "\xEF\xBB\xBF";

// Byte offset at which the last `count` characters of `text` begin, or npos when it holds
// fewer characters.
inline std::size_t start_of_last_chars(std::string_view text, std::size_t count) {
  std::size_t pos = text.size();
  for (std::size_t n = 0; n < count; ++n) {
    if (pos == 0) return std::string_view::npos;
    --pos;
    while (pos > 0 && is_utf8_continuation(text[pos])) --pos;
  }
  return pos;
}

// `text` without its last `count` characters; empty when it has no more than that.
inline std::string drop_last_characters(std::string_view text, std::size_t count) {
  const std::size_t start = start_of_last_chars(text, count);
  return start == std::string_view::npos ? std::string() : std::string(text.substr(0, start));
}

}  // namespace lignara
