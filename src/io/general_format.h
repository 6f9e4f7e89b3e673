#pragma once
// Numbers written for people to read on screen: the statistics labels, the value labels of
// the index chart and the slider captions. General format as C's "%.*g" writes it in the
// "C" locale: rounded to `significant_digits` significant digits, plain decimal notation
// without trailing zeros (1, 0.95, 57.1428571428571), switching to scientific notation
// (1e-05, 1.5e+20) when the decimal exponent is below -4 or not below the number of
// digits. The decimal separator is the one in force, not the locale's. Negative zero is
// written "0".

#include <string>

namespace lignara {

// `significant_digits` lies in 1..17. Throws ArithmeticError for an infinite or not-a-number value:
// such a value never reaches a label or a chart.
std::string format_general(double value, int significant_digits, char decimal_separator);

}  // namespace lignara
