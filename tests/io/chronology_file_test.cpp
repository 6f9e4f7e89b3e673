#include "io/chronology_file.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include <fmt/format.h>

#include "base/error.h"
#include "test_util.h"

namespace lignara {
namespace {

using ::testing::Not;
using ::testing::Throws;

// The index that the generated chronologies give a year: 1960 -> 0.960.
double index_of(int year) {
  return (year - 1000) / 1000.0;
}

// Lines "year index" for the years first..last, each ended by `eol`.
std::string crn_lines(int first, int last, const std::string& eol = "\r\n") {
  std::string text;
  for (int year = first; year <= last; ++year) {
    text += fmt::format("{} {:.3f}{}", year, index_of(year), eol);
  }
  return text;
}

// Arrays pre-filled with marks, to show which positions the reader wrote.
// Places a reading must leave alone are marked beforehand: the first 120, more than the
// longest run of these tests.
constexpr int kMarked = 120;

struct Result {
  INTEGER100 YEAR;
  REAL100 GR_RESULT;
  Result() {
    for (int k = 1; k <= kMarked; ++k) {
      YEAR[k] = -1;
      GR_RESULT[k] = -1.0;
    }
  }
};

TEST(ReadChronology, PlacesTheRunsYearsAtPositionsOneToN) {
  struct Case {
    const char* name;
    std::string text;
    int BEGYEAR;
    int ENDYEAR;
  };
  const Case cases[] = {
      {"file covers exactly the run", crn_lines(1960, 1969), 1960, 1969},
      {"file starts before and ends after the run", crn_lines(1900, 2000), 1960, 1969},
      {"LF line ends and tabs", "1959\t0.959\n1960\t0.960\n1961\t0.961\n1962\t0.962\n", 1960, 1961},
      {"extra columns are ignored",
       "1960 0.960 12 0.5 x\r\n1961 0.961 13 0.4 y\r\n1962 0.962 14 0.3 z\r\n", 1960, 1962},
      {"an empty last line is an entry of year 0", crn_lines(1960, 1969) + "\r\n", 1960, 1969},
      {"one year on the last line, empty line after it", crn_lines(1960, 1969) + "\r\n", 1969,
       1969},
      {"one year on the last line, no line end", "1968 0.968\n1969 0.969", 1969, 1969},
      {"the last line of the first year starts the run",
       "1960 0.500\n1961 0.600\n1962 0.700\n" + crn_lines(1955, 1965), 1960, 1962},
      {"a run of 200 years from a file of 511", crn_lines(1500, 2010), 1801, 2000},
      {"a byte-order mark before the first year", "\xEF\xBB\xBF" + crn_lines(1960, 1969), 1960,
       1969},
      {"CR line ends of old Mac files", crn_lines(1960, 1969, "\r"), 1960, 1969},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TextReader reader(c.text, "pine.crn");
    Result r;
    read_chronology(reader, c.BEGYEAR, c.ENDYEAR, r.YEAR, r.GR_RESULT);
    const int n = c.ENDYEAR - c.BEGYEAR + 1;
    for (int k = 1; k <= n; ++k) {
      EXPECT_EQ(r.YEAR[k], c.BEGYEAR + k - 1) << "position " << k;
      EXPECT_EQ(r.GR_RESULT[k], index_of(c.BEGYEAR + k - 1)) << "position " << k;
    }
    if (n < kMarked) {
      EXPECT_EQ(r.YEAR[n + 1], -1) << "only the run's positions are written";
      EXPECT_EQ(r.GR_RESULT[n + 1], -1.0);
    }
  }
}

enum class Kind { kRange, kFile, kConversion };

TEST(ReadChronology, RefusesFilesThatCannotGiveTheRun) {
  struct Case {
    const char* name;
    std::string text;
    int BEGYEAR;
    int ENDYEAR;
    Kind kind;
    std::string message;
  };
  const Case cases[] = {
      {"no line for the first year", crn_lines(1960, 1969), 1950, 1965, Kind::kFile,
       "The chronology file \"pine.crn\" has no line for the year 1950, the first year of the "
       "run. It holds the years 1960 to 1969; the run asks for 1950 to 1965: type a first year "
       "from 1960 on in \"First year\", or name a chronology that reaches back to 1950."},
      {"no line for the last year", crn_lines(1960, 1965), 1962, 1970, Kind::kFile,
       "The chronology file \"pine.crn\" has no line for the year 1970, the last year of the "
       "run, after the line of the year 1962 (line 3). It holds the years 1960 to 1965; the run "
       "asks for 1962 to 1970: type a last year up to 1965, or name a chronology that reaches "
       "1970."},
      {"last year only before the first year", crn_lines(1960, 1961) + crn_lines(1955, 1958), 1957,
       1961, Kind::kFile,
       "The chronology file \"pine.crn\" has no line for the year 1961, the last year of the "
       "run, after the line of the year 1957 (line 5). Its line for 1961 stands before the line "
       "for 1957: the years must follow one another in order."},
      {"a year missing inside the run", crn_lines(1960, 1963) + crn_lines(1965, 1970), 1960, 1968,
       Kind::kFile,
       "The chronology file \"pine.crn\" does not hold the years 1960 to 1968 on consecutive "
       "lines: line 5 holds the year 1965 where the year 1964 was expected"},
      {"the last year appears again after a jump back",
       crn_lines(1960, 1970) + crn_lines(1964, 1966), 1960, 1965, Kind::kFile,
       "The chronology file \"pine.crn\" does not hold the years 1960 to 1965 on consecutive "
       "lines: line 12 holds the year 1964 where the year 1971 was expected"},
      {"a year that is not a whole number", "1960 0.960\n19x1 0.961\n", 1960, 1960,
       Kind::kConversion, "\"19x1\" is not a valid year (file \"pine.crn\", line 2)"},
      {"a decimal year", "1960 0.960\n1961.0 0.961\n", 1960, 1960, Kind::kConversion,
       "\"1961.0\" is not a valid year (file \"pine.crn\", line 2)"},
      {"an index that is not a number", "1960 0.960\n1961 0,961\n", 1960, 1961, Kind::kConversion,
       "\"0,961\" is not a valid number (file \"pine.crn\", line 2)"},
      {"a bad index after the run still ends the reading", crn_lines(1960, 1962) + "1963 n/a\n",
       1960, 1961, Kind::kConversion, "\"n/a\" is not a valid number (file \"pine.crn\", line 4)"},
      {"an index cut off by the end of the file", "1960 0.960\n1961", 1960, 1960, Kind::kFile,
       "Unexpected end of file \"pine.crn\" at line 2: a number is missing"},
      {"a run that ends before it starts", crn_lines(1960, 1969), 1965, 1964, Kind::kRange,
       "The last year of the run (1964) comes before its first year (1965)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Result r;
    const auto read = [&] {
      TextReader reader(c.text, "pine.crn");
      read_chronology(reader, c.BEGYEAR, c.ENDYEAR, r.YEAR, r.GR_RESULT);
    };
    switch (c.kind) {
      case Kind::kConversion:
        test::expect_error<ConversionError>(read, c.message);
        break;
      case Kind::kFile:
        test::expect_error<FileError>(read, c.message);
        break;
      case Kind::kRange:
        // A run the program cannot hold is neither a bad number nor a bad file.
        test::expect_error<Error>(read, c.message);
        EXPECT_THAT(read, Not(Throws<ConversionError>()));
        EXPECT_THAT(read, Not(Throws<FileError>()));
        break;
    }
    EXPECT_EQ(r.YEAR[1], -1) << "a refused file leaves the arrays alone";
    EXPECT_EQ(r.GR_RESULT[1], -1.0);
  }
}

}  // namespace
}  // namespace lignara
