#pragma once
// The classes of characters that the readers of text formats tell apart, in ASCII terms
// whatever the locale, so that a file reads the same on every machine. (<cctype> follows
// the locale and is undefined for the bytes of UTF-8 letters, which are negative chars.)

#include <algorithm>
#include <string_view>

namespace lignara {

// A blank as the text readers take it: a space, a tab, a line end or any other control
// character (every code up to 32).
constexpr bool is_blank_char(char c) {
  return static_cast<unsigned char>(c) <= 32;
}

// A control character: every code below 32 (NUL, tab, CR, LF, the escape...) and DEL.
// Inside a line of a data file it is no text a person typed; read as a separator it would
// cut a number in two ("3\0.3" would be 3 and 0.3).
constexpr bool is_control_char(char c) {
  const auto code = static_cast<unsigned char>(c);
  return code < 32 || code == 127;
}

// The blanks a person types around a number in an input field.
constexpr bool is_space_or_tab(char c) {
  return c == ' ' || c == '\t';
}

constexpr bool is_digit(char c) {
  return c >= '0' && c <= '9';
}

constexpr bool is_upper_letter(char c) {
  return c >= 'A' && c <= 'Z';
}

// An ASCII letter: a byte of a UTF-8 letter is none.
constexpr bool is_letter(char c) {
  return is_upper_letter(c) || (c >= 'a' && c <= 'z');
}

constexpr bool is_letter_or_digit(char c) {
  return is_letter(c) || is_digit(c);
}

constexpr char to_lower(char c) {
  return is_upper_letter(c) ? static_cast<char>(c - 'A' + 'a') : c;
}

// At least one character, and only digits.
constexpr bool is_digits(std::string_view text) {
  return !text.empty() && std::all_of(text.begin(), text.end(), is_digit);
}

// Nothing but blanks (or nothing at all).
constexpr bool is_blank_text(std::string_view text) {
  return std::all_of(text.begin(), text.end(), is_blank_char);
}

// `text` without the characters at either end for which `strip` holds.
template <typename Strip>
constexpr std::string_view trim_if(std::string_view text, Strip strip) {
  while (!text.empty() && strip(text.front())) text.remove_prefix(1);
  while (!text.empty() && strip(text.back())) text.remove_suffix(1);
  return text;
}

// `text` without the blanks at either end.
constexpr std::string_view trim_blanks(std::string_view text) {
  return trim_if(text, is_blank_char);
}

}  // namespace lignara
