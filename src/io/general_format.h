#pragma once
// Numbers written for people to read on screen: the statistics labels, the value labels of
// the index chart and the slider captions. General format as C's "%.*g" writes it in the
// "C" locale: rounded to `significant_digits` significant digits, plain decimal notation
// without trailing zeros (1, 0.95, 57.1428571428571), switching to scientific notation
// (1e-05, 1.5e+20) when the decimal exponent is below -4 or not below the number of
// digits. The decimal separator is the one in force, not the locale's. Negative zero is
// written "0".

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace lignara {

// `significant_digits` lies in 1..17. Throws ArithmeticError for an infinite or not-a-number value:
// such a value never reaches a label or a chart.
std::string format_general(double value, int significant_digits, char decimal_separator);

}  // namespace lignara

namespace lignara {

// Reads a number typed by the user (the latitude): blanks around it are allowed, and the
// decimal separator is the one in force ("56.5" with '.', "56,5" with ','). Returns
// nothing for any other text.
std::optional<double> parse_general(std::string_view text, char decimal_separator);

// Reads a whole number typed by the user (the last year); blanks around it are allowed.
std::optional<std::int32_t> parse_general_integer(std::string_view text);

}  // namespace lignara
