#include "io/general_format.h"

#include <array>
#include <cassert>
#include <charconv>
#include <cmath>
#include <system_error>

#include "base/error.h"
#include "io/char_class.h"
#include "io/text_reader.h"

namespace lignara {

std::string format_general(double value, int significant_digits, char decimal_separator) {
  if (!std::isfinite(value)) {
    throw ArithmeticError(
        "Invalid floating point operation: a value to be shown is not a "
        "finite number");
  }
  assert(significant_digits >= 1 && significant_digits <= 17);
  if (value == 0.0) value = 0.0;  // no "-0" on screen
  // std::to_chars in general format is printf's %g in the "C" locale, whatever the
  // locale of the program: 17 digits, a sign, a point and an exponent fit easily.
  std::array<char, 64> buffer{};
  const auto [end, ec] = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value,
                                       std::chars_format::general, significant_digits);
  if (ec != std::errc{}) {
    throw ArithmeticError("Floating point overflow: a value is too long to be shown");
  }
  std::string text(buffer.data(), end);
  for (char& c : text) {
    if (c == '.') c = decimal_separator;
  }
  return text;
}

}  // namespace lignara

namespace lignara {

std::optional<std::int32_t> parse_general_integer(std::string_view text) {
  return parse_integer(trim_if(text, is_space_or_tab));
}

std::optional<double> parse_general(std::string_view text, char decimal_separator) {
  text = trim_if(text, is_space_or_tab);
  if (decimal_separator == '.') return parse_real(text);
  // Another separator stands where the number grammar has its point; a point is then
  // not a separator at all.
  if (text.find('.') != std::string_view::npos) return std::nullopt;
  std::string with_point(text);
  for (char& c : with_point) {
    if (c == decimal_separator) c = '.';
  }
  return parse_real(with_point);
}

}  // namespace lignara
