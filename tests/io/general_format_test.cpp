/*
 * Checks the number formatter against fixed strings, against printf's "%.*g" in the C locale, and
 * for its error on infinity and NaN.
 */
#include "io/general_format.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstdio>
#include <limits>
#include <string>

#include "base/error.h"

namespace lignara {
namespace {

TEST(FormatGeneral, SignificantDigitsAndSeparator) {
  struct Case {
    double value;
    int digits;
    char separator;
    const char* expected;
  };
  // As with "%g", the exponent picks the notation: at 5 digits 12345 (exponent 4) stays plain,
  // while 123456 (exponent 5) becomes 1.2346e+05. Negative zero loses its sign here, where printf
  // would keep it.
  const Case cases[] = {
      {0.523456789, 15, '.', "0.523456789"},
      {4.0 / 7.0 * 100.0, 15, '.', "57.1428571428571"},
      {100.0, 15, '.', "100"},
      {1.0, 5, '.', "1"},
      {0.95, 5, '.', "0.95"},
      {1.234567, 5, '.', "1.2346"},
      {0.95, 5, ',', "0,95"},
      {-0.0, 5, '.', "0"},
      {0.0001, 15, '.', "0.0001"},
      {0.00001, 15, '.', "1e-05"},
      {123456.0, 5, '.', "1.2346e+05"},
      {12345.0, 5, '.', "12345"},
      {1.5e20, 15, ',', "1,5e+20"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(format_general(c.value, c.digits, c.separator), c.expected) << c.value;
  }
}

TEST(FormatGeneral, SameAsPrintfInTheCLocaleWhateverTheProgramsLocale) {
  // 99999.5 carries into a new digit at 5 digits, giving 1e+05.
  const double values[] = {
      0.1,           2.0 / 3.0, 1e-4 * 1.2345,         9.99995, 99999.5, 1.0 / 3e9, -7e22, 0.98765,
      123456789.123, 5e-324,    1.7976931348623157e308};
  const char* old = std::setlocale(LC_ALL, nullptr);
  // Copied because a later setlocale call may overwrite the string returned.
  const std::string saved = old ? old : "C";
  const bool german = std::setlocale(LC_ALL, "de_DE.UTF-8") != nullptr;
  for (double v : values) {
    for (int digits : {5, 15}) {
      // snprintf takes its decimal separator from the locale, so the expected text is made before
      // German, with its comma, is set.
      std::setlocale(LC_ALL, "C");
      char expected[64];
      std::snprintf(expected, sizeof expected, "%.*g", digits, v);
      if (german) std::setlocale(LC_ALL, "de_DE.UTF-8");
      EXPECT_EQ(format_general(v, digits, '.'), expected) << v << " with " << digits;
    }
  }
  std::setlocale(LC_ALL, saved.c_str());
}

TEST(FormatGeneral, NonFiniteValuesAreArithmeticErrors) {
  EXPECT_THROW(format_general(std::numeric_limits<double>::infinity(), 15, '.'), ArithmeticError);
  EXPECT_THROW(format_general(std::nan(""), 5, '.'), ArithmeticError);
}

}  // namespace
}  // namespace lignara
