#include "io/fixed_writer.h"

#include <gtest/gtest.h>

#include <bit>
#include <clocale>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <string>
#include <vector>

#include "base/error.h"
#include "test_util.h"

namespace lignara {
namespace {

TEST(FixedWriter, FieldsAreRightAlignedAndWidenWhenNeeded) {
  struct Case {
    double value;
    int width;
    int decimals;
    const char* expected;
  };
  const Case cases[] = {
      {0.25, 8, 4, "  0.2500"},      {1.5, 2, 2, "1.50"},         {0.12346, 8, 4, "  0.1235"},
      {0.5, 8, 3, "   0.500"},       {150.6, 6, 0, "   151"},     {-0.5, 8, 4, " -0.5000"},
      {123456.0, 8, 2, "123456.00"}, {12345.0, 8, 2, "12345.00"},
  };
  for (const auto& c : cases) {
    FixedWriter w;
    w.fixed(c.value, c.width, c.decimals);
    EXPECT_EQ(w.str(), c.expected) << c.value;
  }
  FixedWriter w;
  w.integer(7, 2).integer(1960, 6).blanks(2).text("x").end_line();
  EXPECT_EQ(w.str(), " 7  1960  x\r\n");
}

// A column is a field that must hold its number: one wider is refused, naming the column
// and the number, and the line keeps what was written before it.
TEST(FixedWriter, ColumnsRefuseNumbersWiderThanThemselves) {
  struct Case {
    FixedColumn column;
    double value;
    bool integer;
    const char* written;  // the field, or the number named in the message
    bool fits;
  };
  const Case cases[] = {
      {{"Prec", 8, 2}, 99999.99, false, "99999.99", true},
      {{"Prec", 8, 2}, 100000.0, false, "100000.00", false},
      {{"Prec", 8, 2}, -9999.99, false, "-9999.99", true},
      {{"Prec", 8, 2}, -10000.0, false, "-10000.00", false},
      {{"Prec", 8, 2}, 1e308, false, nullptr, false},  // the general path's text
      {{"tran", 6, 2}, 999.994, false, "999.99", true},
      {{"tran", 6, 2}, 999.995, false, "1000.00", false},  // rounding widens it
      {{"t", 4}, 366, true, " 366", true},
      {{"year", 4}, 12345, true, "12345", false},
      {{"year", 4}, -1000, true, "-1000", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    FixedWriter w;
    w.text("| ");
    const auto write = [&] {
      if (c.integer) {
        w.integer_in(c.column, static_cast<std::int64_t>(c.value));
      } else {
        w.fixed_in(c.column, c.value);
      }
    };
    if (c.fits) {
      write();
      EXPECT_EQ(w.str(), std::string("| ") + c.written);
      continue;
    }
    FixedWriter plain;
    if (c.integer) {
      plain.integer(static_cast<std::int64_t>(c.value), c.column.width);
    } else {
      plain.fixed(c.value, c.column.width, c.column.decimals);
    }
    const std::string number = c.written != nullptr ? c.written : plain.str();
    EXPECT_EQ(plain.str(), number) << "the number as a field widened for it";
    test::expect_error<Error>(write, "The value " + number + " is too wide for the column " +
                                         std::string(c.column.name) + " of " +
                                         std::to_string(c.column.width) +
                                         " characters: it would run into the column before it "
                                         "and shift the rest of its line");
    EXPECT_EQ(w.str(), "| ");
  }
}

TEST(FixedWriter, PointWhateverTheLocale) {
  const char* old = std::setlocale(LC_ALL, nullptr);
  const std::string saved = old ? old : "C";
  if (std::setlocale(LC_ALL, "de_DE.UTF-8") == nullptr) GTEST_SKIP() << "no German locale";
  FixedWriter w;
  w.fixed(1.5, 6, 2);
  std::setlocale(LC_ALL, saved.c_str());
  EXPECT_EQ(w.str(), "  1.50");
}

}  // namespace
}  // namespace lignara

namespace lignara {
namespace {

// The fixed-point fields must be exactly what printf's "%*.*f" writes in the C locale, for
// every magnitude, sign and number of decimals the formats use, ties included.
TEST(FixedWriter, AgreesWithPrintfAcrossMagnitudes) {
  std::uint64_t seed = 12345;
  const auto next = [&seed] {
    seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
    return seed >> 11;
  };
  std::vector<double> values = {0.0,   -0.0,    0.125, 0.375,       2.5,       -2.5, 1e-9,
                                -1e-9, 0.00005, 1e15,  -123456.789, 999.99995, 0.5,  1.5};
  for (int i = 0; i < 2000; ++i) {
    const double mantissa = static_cast<double>(next() % 2000000) / 1000.0 - 1000.0;
    const int exponent = static_cast<int>(next() % 13) - 6;
    values.push_back(mantissa * std::pow(10.0, exponent));
  }
  for (double v : values) {
    for (int decimals : {0, 2, 3, 4}) {
      FixedWriter w;
      w.fixed(v, 8, decimals);
      char expected[512];
      std::snprintf(expected, sizeof expected, "%8.*f", decimals, v);
      ASSERT_EQ(w.str(), expected) << v << " with " << decimals << " decimals";
    }
  }
}

// What printf writes for the field, the reference the writer must match byte for byte.
std::string printf_field(double value, int width, int decimals) {
  char field[512];
  const int length = std::snprintf(field, sizeof field, "%*.*f", width, decimals, value);
  if (length < static_cast<int>(sizeof field)) return field;
  std::string text(static_cast<std::size_t>(length) + 1, '\0');
  std::snprintf(text.data(), text.size(), "%*.*f", width, decimals, value);
  text.pop_back();
  return text;
}

TEST(FixedWriter, RoundsTiesToEvenKeepsTheSignAndFallsBackOutsideTheFastPaths) {
  const double inf = std::numeric_limits<double>::infinity();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    double value;
    int width;
    int decimals;
    const char* expected;
  };
  const Case cases[] = {
      // Exact halves go to the even neighbour.
      {0.125, 0, 2, "0.12"},
      {0.375, 0, 2, "0.38"},
      {-0.125, 0, 2, "-0.12"},
      {2.5, 0, 0, "2"},
      {0.5, 0, 0, "0"},
      {1.5, 0, 0, "2"},
      {-2.5, 0, 0, "-2"},
      {0.0625, 0, 3, "0.062"},
      {0.03125, 0, 4, "0.0312"},
      {4503599627370495.5, 0, 0, "4503599627370496"},
      // A decimal text that looks like a half but is not one in binary.
      {0.15, 0, 1, "0.1"},
      {0.35, 0, 1, "0.3"},
      {2.675, 0, 2, "2.67"},
      {1.005, 0, 2, "1.00"},
      // The sign bit is written even when the digits are all zero.
      {-0.0, 8, 2, "   -0.00"},
      {-0.0, 0, 0, "-0"},
      {-0.001, 6, 2, " -0.00"},
      {-0.4, 0, 0, "-0"},
      {-4.9e-324, 0, 3, "-0.000"},
      // Carries through every digit, widening the text.
      {9.9996, 6, 3, "10.000"},
      {-999.995, 7, 2, "-1000.00"},
      {9999.5, 0, 0, "10000"},
      // Widths beyond one run of blanks, and none at all.
      {1.25, 40, 2, "                                    1.25"},
      {-1.25, 33, 1, "                             -1.2"},
      {7.0, 0, 0, "7"},
      // Many decimals, whole numbers at and beyond 2^64, huge values: the general paths.
      {0.1, 0, 19, "0.1000000000000000056"},
      {0.1, 0, 25, "0.1000000000000000055511151"},
      {1e-5, 0, 7, "0.0000100"},
      {18446744073709549568.0, 0, 0, "18446744073709549568"},
      {18446744073709551616.0, 0, 1, "18446744073709551616.0"},
      {1e15, 0, 4, "1000000000000000.0000"},
      {1e22, 0, 2, "10000000000000000000000.00"},
      {-1.7976931348623157e308, 0, 0, nullptr},
      {inf, 6, 2, "   inf"},
      {-inf, 0, 0, "-inf"},
      {nan, 0, 3, nullptr},
  };
  for (const auto& c : cases) {
    FixedWriter w;
    w.fixed(c.value, c.width, c.decimals);
    const std::string expected =
        c.expected != nullptr ? c.expected : printf_field(c.value, c.width, c.decimals);
    EXPECT_EQ(w.str(), expected) << c.value << " in " << c.width << " with " << c.decimals;
    // The table itself must be what printf writes, or it pins the wrong bytes.
    EXPECT_EQ(expected, printf_field(c.value, c.width, c.decimals)) << c.value;
  }
}

TEST(FixedWriter, IntegersAgreeWithPrintf) {
  const std::int64_t values[] = {0,
                                 7,
                                 -7,
                                 9,
                                 10,
                                 99,
                                 100,
                                 999,
                                 1000,
                                 9999,
                                 10000,
                                 -10000,
                                 1960,
                                 366,
                                 123456789,
                                 4294967296,
                                 std::numeric_limits<std::int64_t>::max(),
                                 std::numeric_limits<std::int64_t>::min(),
                                 std::numeric_limits<std::int64_t>::min() + 1};
  for (const std::int64_t v : values) {
    for (const int width : {0, 1, 4, 6, 20, 40}) {
      FixedWriter w;
      w.integer(v, width);
      char expected[64];
      std::snprintf(expected, sizeof expected, "%*lld", width, static_cast<long long>(v));
      EXPECT_EQ(w.str(), expected) << v << " in " << width;
    }
  }
}

// The writer fills its buffer in place: text must survive reading it midway, taking it,
// clearing, growing past any step and writing a piece of its own text.
TEST(FixedWriter, KeepsItsTextWhileTheBufferGrowsAndIsRead) {
  FixedWriter w;
  std::string expected;
  for (int i = 0; i < 3000; ++i) {
    const double v = (i % 7 - 3) * 1.37 + i * 0.001;
    w.fixed(v, 8 + i % 3, i % 5).integer(i, 5).blanks(i % 40).text("x").end_line();
    expected += printf_field(v, 8 + i % 3, i % 5);
    char number[16];
    std::snprintf(number, sizeof number, "%5d", i);
    expected += number;
    expected += std::string(static_cast<std::size_t>(i % 40), ' ') + "x\r\n";
    if (i % 500 == 0) {
      ASSERT_EQ(w.str(), expected) << "after line " << i;
    }
  }
  ASSERT_EQ(w.str(), expected);

  const std::string head = w.str().substr(0, 100);
  w.text(w.str().substr(0, 100));
  w.text(std::string_view(w.str()).substr(0, 100));
  expected += head + head;
  EXPECT_EQ(w.str(), expected);

  // Pieces larger than the room the writer adds at a time.
  const std::string long_text(10000, 'y');
  w.text(long_text).fixed(-2.5, 5000, 1).integer(3, 4999);
  expected += long_text + printf_field(-2.5, 5000, 1) + std::string(4998, ' ') + "3";
  EXPECT_EQ(w.str(), expected);

  const std::string taken = w.take();
  EXPECT_EQ(taken, expected);
  EXPECT_EQ(w.str(), "");
  w.fixed(0.5, 4, 1);
  EXPECT_EQ(w.str(), " 0.5");
  w.clear();
  w.blanks(-3).text("").integer(-12, 2);
  EXPECT_EQ(w.str(), "-12");
}

std::uint64_t split_mix(std::uint64_t& state) {
  std::uint64_t z = (state += 0x9E3779B97F4A7C15ULL);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
  return z ^ (z >> 31);
}

double from_bits(std::uint64_t bits) {
  return std::bit_cast<double>(bits);
}

// Values picked where fixed-point formatting goes wrong: random magnitudes across the
// tables' range and beyond, exact halves at every number of decimals and their binary
// neighbours, subnormals, signed zeros, the edges of 2^53 and 2^64. Each is written with
// several widths and numbers of decimals, about a million fields in all, in long
// runs through one writer so that its buffer grows and is reused as in a real table.
TEST(FixedWriter, AgreesWithPrintfOnALargeSample) {
  std::uint64_t state = 20240611;
  struct Field {
    double value;
    int width;
    int decimals;
  };
  std::vector<Field> fields;
  const auto random_width = [&state] {
    const std::uint64_t r = split_mix(state);
    return r % 16 == 0 ? static_cast<int>(30 + r / 16 % 12) : static_cast<int>(r / 16 % 13);
  };
  const auto add = [&](double v, int decimals) { fields.push_back({v, random_width(), decimals}); };
  const auto add_every_decimals = [&](double v) {
    for (int d = 0; d <= 4; ++d) add(v, d);
  };

  // Random magnitudes from 1e-9 to 1e12, both signs, at 0..4 decimals and now and then
  // at more, where the fast paths end.
  for (int i = 0; i < 400000; ++i) {
    const std::uint64_t r = split_mix(state);
    const double magnitude = std::pow(10.0, -9.0 + 21.0 * static_cast<double>(r >> 11) * 0x1p-53);
    const double v = (split_mix(state) & 1) != 0 ? -magnitude : magnitude;
    const std::uint64_t pick = split_mix(state) % 80;
    add(v, static_cast<int>(pick < 60 ? pick % 5 : pick - 55));
  }
  // Tiny values at many decimals, where the last digit comes from the far end of the
  // mantissa's shift.
  for (int i = 0; i < 20000; ++i) {
    const std::uint64_t r = split_mix(state);
    const double v = std::pow(10.0, -25.0 + 16.0 * static_cast<double>(r >> 11) * 0x1p-53);
    add((split_mix(state) & 1) != 0 ? -v : v, static_cast<int>(12 + split_mix(state) % 12));
  }
  // Any bit pattern with an exponent in that range, which reaches mantissas the decimal
  // draws above never produce.
  for (int i = 0; i < 200000; ++i) {
    const std::uint64_t r = split_mix(state);
    const std::uint64_t exponent = 1023 - 30 + r % 71;  // 2^-30 .. 2^40
    add(from_bits((r & 0x800FFFFFFFFFFFFFULL) | exponent << 52), static_cast<int>(r >> 60) % 5);
  }
  // Exact halves at d decimals: an odd multiple of 2^-(d + 1) is one, since
  // odd * 10^d / 2^(d + 1) = odd * 5^d / 2. Their neighbours one ulp away must not tie.
  for (int i = 0; i < 100000; ++i) {
    const int d = i % 5;
    const std::uint64_t r = split_mix(state);
    const auto odd = static_cast<double>((r >> (11 + r % 40)) | 1);
    const double half = std::ldexp(odd, -(d + 1)) * ((r & 1) != 0 ? -1.0 : 1.0);
    add(half, d);
    add(std::nextafter(half, 1e300), d);
    add(std::nextafter(half, -1e300), d);
  }
  // Table-like values near a rounding step: k / 10^d plus or minus a little.
  for (int i = 0; i < 60000; ++i) {
    const int d = i % 5;
    const std::uint64_t r = split_mix(state);
    const double step = static_cast<double>(r % 1000000) + 0.5;
    const double v = step / std::pow(10.0, d);
    add(v, d);
    add(std::nextafter(v, 0.0), d);
    add(-std::nextafter(v, 1e300), d);
  }
  // Subnormals, zeros, the smallest normals.
  for (int i = 0; i < 2000; ++i) {
    const std::uint64_t r = split_mix(state);
    add_every_decimals(from_bits(r & 0x800FFFFFFFFFFFFFULL));
  }
  for (const double v : {0.0, -0.0, 4.9e-324, -4.9e-324, 2.2250738585072014e-308,
                         std::nextafter(2.2250738585072014e-308, 0.0)}) {
    add_every_decimals(v);
  }
  // Whole numbers and halves near 2^53, and values whose scaled form nears 2^64.
  for (int k = -40; k <= 40; ++k) {
    const double near_2_53 = 9007199254740992.0 + 2.0 * k;
    add_every_decimals(near_2_53);
    add_every_decimals(-near_2_53);
    add_every_decimals(4503599627370496.0 + k + 0.5);
    add_every_decimals(18446744073709551616.0 + 4096.0 * k);
    for (int d = 0; d <= 4; ++d) {
      const double edge = 18446744073709551616.0 / std::pow(10.0, d);
      add(std::nextafter(edge, k < 0 ? 0.0 : 1e300) + k * std::ldexp(edge, -52), d);
    }
  }

  // Written in runs through one writer; a mismatch names the first field that differs.
  FixedWriter w;
  std::string expected;
  std::vector<std::size_t> ends;
  for (std::size_t first = 0; first < fields.size(); first += 20000) {
    const std::size_t last = std::min(fields.size(), first + 20000);
    w.clear();
    expected.clear();
    ends.clear();
    for (std::size_t i = first; i < last; ++i) {
      const Field& f = fields[i];
      w.fixed(f.value, f.width, f.decimals);
      expected += printf_field(f.value, f.width, f.decimals);
      ends.push_back(expected.size());
    }
    const std::string& text = w.str();
    if (text == expected) continue;
    std::size_t begin = 0;
    for (std::size_t i = first; i < last; ++i) {
      const Field& f = fields[i];
      const std::size_t end = ends[i - first];
      ASSERT_EQ(text.substr(begin, end - begin), expected.substr(begin, end - begin))
          << std::hexfloat << f.value << " in " << f.width << " with " << f.decimals;
      begin = end;
    }
    FAIL() << "the text differs after the last field";
  }
}

}  // namespace
}  // namespace lignara
