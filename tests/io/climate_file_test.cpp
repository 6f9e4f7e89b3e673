/*
 * Checks how a year of daily climate lines becomes temperature and precipitation series indexed
 * from day 1, with gaps filled and a correction applied. Most tests build a year of text with
 * year_text, change a few lines, pass it through read_text to read_climate_year, and compare the
 * result with temp_of and prec_of. INPCLI is run on real files in a folder made for the test,
 * while NOOF, L_Y, INTPOL and climate_year_from_readings are called directly. The tests share no
 * state, but their texts and file names have to agree on the year, because the dates are checked
 * against the year in the name.
 */
#include "io/climate_file.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "base/error.h"
#include "temp_folder.h"
#include "test_util.h"

namespace lignara {
namespace {

namespace fs = std::filesystem;
using ::testing::AllOf;
using ::testing::HasSubstr;

// The generated years: day d has precipitation d and temperature 100 + d, in tenths, so
// that every day is told apart and every value is usable.
double prec_of(int d) {
  // Most comparisons with this value are exact, so it relies on the reader reaching the same
  // double, for example 37 / 10.0 for 3.7.
  return d / 10.0;
}
// The temperature rises by 0.1 a day, from 10.1 on day 1 to 46.6 on day 366. A series shifted by
// one day is therefore noticed, and a day interpolated on this line gets its own value back, apart
// from rounding.
double temp_of(int d) {
  return (100 + d) / 10.0;
}

// "day month year" of day d counted from 1 January of `year`, by the standard library's
// calendar rather than the reader's own.
std::string date_of(int d, int year = 1961) {
  using namespace std::chrono;
  // Day 1 adds no days and is 1 January itself. Day 60 gives 1 March in 1961 but 29 February in
  // 1960, and day 366 of 1961 runs on to 1 January 1962.
  const year_month_day date{sys_days{std::chrono::year{year} / January / 1} + days{d - 1}};
  return fmt::format("{} {} {}", static_cast<unsigned>(date.day()),
                     static_cast<unsigned>(date.month()), static_cast<int>(date.year()));
}

// A day line "day month year precipitation temperature" for day d of `year`.
template <class Prec, class Temp>
std::string day(int d, const Prec& prec, const Temp& temp, int year = 1961) {
  // The readings are template parameters so that a caller can pass numbers or raw tokens such as
  // "-9999", which go into the line unchanged.
  return fmt::format("{} {} {}", date_of(d, year), prec, temp);
}

// A year of `days` lines; `overrides` replaces whole lines (without their line end).
std::string year_text(int days, const std::map<int, std::string>& overrides = {},
                      const std::string& eol = "\r\n", int year = 1961) {
  std::string text;
  for (int d = 1; d <= days; ++d) {
    const auto found = overrides.find(d);
    // An override replaces the date as well as the readings, so it must carry the right date
    // itself unless a wrong one is being tested. Keys above `days` have no effect.
    text += found != overrides.end() ? found->second : day(d, d, 100 + d, year);
    // The last line gets its line end too. Tests that need an unterminated last line cut two
    // characters off, which fits only the default "\r\n".
    text += eol;
  }
  return text;
}

// P[26] and P[27] are the gain and offset of the temperature, P[28] and P[29] those of the
// precipitation. With these values a reading is only scaled from tenths, and a missing
// precipitation becomes 0.
ARRAY30 identity_correction() {
  ARRAY30 P;
  P[26] = 1.0;
  P[27] = 0.0;
  P[28] = 1.0;
  P[29] = 0.0;
  return P;
}

// The source name is fixed, so the dates in `text` must belong to 1961. A test of another year
// builds its own TextReader with a matching name. LEAP_YEAR is the number of days, 365 or 366, not
// a flag.
ClimateYear read_text(const std::string& text, std::int32_t LEAP_YEAR = 365,
                      const ARRAY30& P = identity_correction()) {
  TextReader reader(text, "site1961.cli");
  return read_climate_year(reader, LEAP_YEAR, P);
}

// A folder under the system's temporary folder, named after the running test, removed
// afterwards.
class ClimateFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Each test gets a fixture object and folder of its own, so files of the same name in
    // different tests cannot meet.
    folder_ = std::make_unique<test::TempFolder>();
    dir_ = folder_->path();
  }
  void TearDown() override { folder_.reset(); }
  std::unique_ptr<test::TempFolder> folder_;

  fs::path write(const fs::path& relative, const std::string& text) {
    const fs::path path = dir_ / relative;
    // The relative path may name subfolders, which have to exist before the file can be written.
    fs::create_directories(path.parent_path());
    test::write_file(path, text);
    return path;
  }

  // Set by SetUp from folder_, and of use only until TearDown destroys that object.
  fs::path dir_;
};

TEST(NOOF, SplitsFolderAndNameWithoutExtension) {
  struct Case {
    std::string path;
    std::string PATHCLI;
    std::string FILECLI;
  };
  // The extension is taken to be the last four characters of the name. The folder keeps its
  // trailing slash, so folder, name and extension join up to the path again. "x.c" has just three
  // characters, so its name comes out empty and the cut does not reach into the folder.
  const Case cases[] = {
      {"site1960.cli", "", "site1960"},
      {"/data/site1960.cli", "/data/", "site1960"},
      {"/data/site1960/site1960.cli", "/data/site1960/", "site1960"},
      {"/home/ana/Мои данные/сосна 1960.cli", "/home/ana/Мои данные/", "сосна 1960"},
      {"/data/site1960.клм", "/data/", "site1960"},  // four letters, not four bytes
      {"/data/x.c", "/data/", ""},
  };
  for (const auto& c : cases) {
    const ClimatePathParts parts = NOOF(c.path);
    EXPECT_EQ(parts.PATHCLI, c.PATHCLI) << c.path;
    EXPECT_EQ(parts.FILECLI, c.FILECLI) << c.path;
  }
}

TEST(L_Y, GregorianLeapYearFromTheFourCharactersBeforeTheExtension) {
  struct Case {
    std::string path;
    std::int32_t days;
  };
  // 1900 and 2100 are divisible by 100 but not by 400, so they have 365 days, while 2000 has 366.
  // The names with Cyrillic letters need the year to be found by characters, since such a letter
  // takes two bytes in UTF-8.
  const Case cases[] = {
      {"/data/site1960.cli", 366},         {"site1961.cli", 365},
      {"/data/1900/site1900.cli", 365},    {"/data/site2100.cli", 365},
      {"/Мои данные/сосна 2000.cli", 366}, {"/data/site2004.клм", 366},
  };
  for (const auto& c : cases) EXPECT_EQ(L_Y(c.path), c.days) << c.path;
}

TEST(L_Y, ANameWithoutAYearIsAConversionErrorNamingTheFile) {
  // Each path fails in its own way: a letter in the year, no digits at all, nothing left once four
  // characters are taken as the extension, a blank in the year, and a short extension. In the
  // last, "0.cl" counts as the extension, which leaves "e196" as the year.
  const std::string paths[] = {"/data/site19a0.cli", "/data/site.cli", "1960", "/data/19 0.cli",
                               "/data/site1960.cl"};
  for (const auto& path : paths) {
    SCOPED_TRACE(path);
    test::expect_error<ConversionError>(
        [&] { L_Y(path); },
        AllOf(HasSubstr("\"" + path + "\""), HasSubstr("four characters before its extension")));
  }
  // The loop above looks for parts of the message; this case gives the full wording, including the
  // four characters that were rejected.
  test::expect_error<ConversionError>(
      [] { L_Y("/data/site19a0.cli"); },
      "The climate file name \"/data/site19a0.cli\" must give the year in the four "
      "characters before its extension (as in site1960.cli); \"19a0\" is not a year");
}

TEST_F(ClimateFileTest, LeapYearsReadOneMoreLine) {
  // Every file holds 366 lines; a common year stops after line 365, and its line 366
  // (1 January of the next year) is not read.
  const std::pair<int, std::int32_t> cases[] = {
      {1960, 366}, {1961, 365}, {1900, 365}, {2100, 365}, {2000, 366}};
  for (const auto& [year, days] : cases) {
    SCOPED_TRACE(year);
    const fs::path file = write(fmt::format("site{}.cli", year), year_text(366, {}, "\r\n", year));
    // INPCLI is not told the length of the year, so this also checks that it arrives at 365 or 366
    // by itself.
    const ClimateYear y = INPCLI(file, identity_correction());
    EXPECT_EQ(y.M, days);
    EXPECT_EQ(y.NU, 0);
    EXPECT_EQ(y.TEMP[365], temp_of(365));
    EXPECT_EQ(y.TEMP[366], days == 366 ? temp_of(366) : 0.0);
    EXPECT_EQ(y.PREC[366], days == 366 ? prec_of(366) : 0.0);
  }
}

TEST_F(ClimateFileTest, PathsWithBlanksAndNonAsciiLetters) {
  // The u8 literals build the path from UTF-8 whatever the platform's own narrow encoding is. The
  // folder carries the same name as the file, so a split at the wrong place would show.
  const fs::path folder = fs::path(u8"Мои данные") / u8"сосна 1960";
  const fs::path file = write(folder / u8"сосна 1960.cli", year_text(366, {}, "\n", 1960));
  const ClimatePathParts parts = NOOF(file.string());
  EXPECT_EQ(parts.FILECLI, "сосна 1960");
  // The driver builds the names of the years from these pieces.
  const ClimateYear y = INPCLI(parts.PATHCLI + parts.FILECLI + ".cli", identity_correction());
  EXPECT_EQ(y.M, 366);
  EXPECT_EQ(y.TEMP[1], temp_of(1));
}

TEST_F(ClimateFileTest, AFileThatCannotBeOpenedIsAFileErrorNamingIt) {
  // Nothing is written here: the folder exists but the file does not, so opening it must fail.
  const fs::path file = dir_ / "site1961.cli";
  test::expect_error<FileError>(
      [&] { INPCLI(file, identity_correction()); },
      fmt::format("Cannot open the file \"{}\" for reading", file.string()));
}

TEST(ReadClimateYear, ValuesAreTenthsScaledToDegreesAndMillimetres) {
  const ClimateYear y = read_text(year_text(365));
  EXPECT_EQ(y.M, 365);
  EXPECT_EQ(y.NU, 0);
  for (int d = 1; d <= 365; ++d) {
    // ASSERT stops at the first wrong day; a shifted series would otherwise report hundreds of
    // failures.
    ASSERT_EQ(y.TEMP[d], temp_of(d)) << "day " << d;
    ASSERT_EQ(y.PREC[d], prec_of(d)) << "day " << d;
  }
  EXPECT_EQ(y.TEMP[366], 0.0);
}

TEST(ReadClimateYear, LineEndsSeparatorsAndExtraNumbersDoNotMatter) {
  const ClimateYear reference = read_text(year_text(365));
  std::map<int, std::string> extra;
  // A line needs five fields, and what follows them is not even checked for being a number: the
  // "x" at the end is accepted.
  for (int d = 1; d <= 365; ++d) extra[d] = day(d, d, 100 + d) + " 7 8.5 x";
  std::map<int, std::string> tabs_and_points;
  std::map<int, std::string> padded_dates;
  for (int d = 1; d <= 365; ++d) {
    std::string date = date_of(d);
    for (char& c : date) c = c == ' ' ? '\t' : c;
    // Day 5 becomes "5 1 1961 5.0 105." with tabs between the fields, so readings may have a
    // decimal point, even with no digit after it.
    tabs_and_points[d] = fmt::format("{}\t{}.0\t{}.", date, d, 100 + d);
    padded_dates[d] = "  0" + day(d, d, 100 + d);  // "  01 1 1961 ...", "  031 1 1961 ..."
  }
  const std::string complete = year_text(365);
  const std::pair<const char*, std::string> variants[] = {
      {"LF", year_text(365, {}, "\n")},
      {"extra numbers after the temperature", year_text(365, extra)},
      {"tabs and decimal points", year_text(365, tabs_and_points, "\n")},
      {"leading blanks and zeros in the date", year_text(365, padded_dates)},
      {"lines after the last day are not read",
       complete + "1 1 1962 5 -5\r\n\r\nnot a day\r\n7 7 1907 x\r\n"},
      {"the last line without a line end", complete.substr(0, complete.size() - 2)},
      {"empty lines at the end of the file", complete + "\r\n  \r\n\r\n"},
      {"a byte-order mark before the first line", "\xEF\xBB\xBF" + complete},
      {"CR line ends of old Mac files", year_text(365, {}, "\r")},
      {"CR CR LF line ends", year_text(365, {}, "\r\r\n")},
  };
  for (const auto& [name, text] : variants) {
    SCOPED_TRACE(name);
    const ClimateYear y = read_text(text);
    // The whole arrays are compared, so position 366, which a common year does not use, has to
    // agree as well.
    EXPECT_EQ(y.TEMP, reference.TEMP);
    EXPECT_EQ(y.PREC, reference.PREC);
    EXPECT_EQ(y.M, 365);
  }
}

TEST(ReadClimateYear, MissingTemperaturesTakeTheMeanOfTheTwoDaysBefore) {
  struct Case {
    const char* name;
    std::map<int, std::string> lines;
    std::map<int, double> expected_tenths;
  };
  // The means are taken in day order on values already replaced. Day 10 becomes (108 + 109) / 2 =
  // 108.5 tenths, then day 11 becomes (109 + 108.5) / 2 = 108.75. Day 2 has one day before it and
  // copies that; day 1 has none and looks ahead. "-9999.0" counts as missing too, so the number
  // decides and not its spelling. -9001 tenths is -900.1 °C, below the limit of -900, and is
  // handled as a gap.
  const Case cases[] = {
      {"day 10", {{10, day(10, "10", "-9999")}}, {{10, (108 + 109) * 0.5}}},
      {"days 10 and 11: day 11 uses the replaced day 10",
       {{10, day(10, "10", "-9999")}, {11, day(11, "11", "-9999.0")}},
       {{10, (108 + 109) * 0.5}, {11, (109 + (108 + 109) * 0.5) * 0.5}}},
      {"day 1 takes the first later reading", {{1, day(1, "1", "-9999")}}, {{1, 102}}},
      {"days 1 and 2: both take day 3",
       {{1, day(1, "1", "-9999")}, {2, day(2, "2", "-9999")}},
       {{1, 103}, {2, 103}}},
      {"day 2 takes day 1", {{2, day(2, "2", "-9999")}}, {{2, 101}, {3, 103}}},
      {"last day", {{365, day(365, "365", "-9999")}}, {{365, (463 + 464) * 0.5}}},
      {"-9001 is no missing reading but an unusable day: the last day repeats day 364",
       {{365, day(365, "365", "-9001")}},
       {{364, 464}, {365, 464}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const ClimateYear y = read_text(year_text(365, c.lines));
    for (const auto& [d, tenths] : c.expected_tenths) {
      EXPECT_EQ(y.TEMP[d], tenths / 10) << "day " << d;
    }
  }
}

// The mean would be (-9500 + 109) / 2 = -4695.5 tenths, or -469.55 °C. That lies above the limit
// of -900 °C, so the later gap filling would take it for a real reading. A missing day next to an
// unusable one must therefore become unusable itself.
TEST(ReadClimateYear, AMissingTemperatureBesideAnUnusableDayIsUnusableToo) {
  // Day 10 unusable, day 11 missing: the mean of day 10 and day 9 would be a reading near
  // -470 °C. Both days are bridged on the line from day 9 to day 12 instead.
  const ClimateYear y =
      read_text(year_text(365, {{10, day(10, "10", "-9500")}, {11, day(11, "11", "-9999")}}));
  // Day 9 has 10.9 and day 12 has 11.2, so the two days between them rise by 0.1 each. The
  // tolerance allows for rounding in the interpolation.
  EXPECT_NEAR(y.TEMP[10], 11.0, 1e-12);
  EXPECT_NEAR(y.TEMP[11], 11.1, 1e-12);
  EXPECT_EQ(y.TEMP[12], 11.2);
}

TEST(ReadClimateYear, CorrectionOfTemperatureAndPrecipitation) {
  struct Case {
    const char* name;
    double P26, P27, P28, P29;
    std::string prec_token;  // precipitation of day 20
    double expected_prec;    // mm on day 20
  };
  // A missing precipitation is treated as 0 before the correction, which leaves P[29] alone, and a
  // negative result is raised to 0. With gain 2 and offset -1, 3.7 mm becomes 6.4 mm; with offset
  // -7.4 the result is exactly 0.
  const Case cases[] = {
      {"identity: tenths to units", 1, 0, 1, 0, "37", 3.7},
      {"missing precipitation becomes P[29]", 1, 0, 1, 2.5, "-9999", 2.5},
      {"missing precipitation, P[29] not positive", 1, 0, 1, -1.5, "-9999", 0.0},
      {"missing precipitation, P[29] zero", 0.5, 3, 2, 0, "-9999", 0.0},
      {"gain and offset", 0.5, 3, 2, -1, "37", 2 * 3.7 + -1},
      {"result 0 or less becomes 0", 0.5, 3, 2, -7.4, "37", 0.0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ARRAY30 P;
    P[26] = c.P26;
    P[27] = c.P27;
    P[28] = c.P28;
    P[29] = c.P29;
    const ClimateYear y = read_text(year_text(365, {{20, day(20, c.prec_token, "120")}}), 365, P);
    EXPECT_EQ(y.PREC[20], c.expected_prec);
    EXPECT_EQ(y.TEMP[20], c.P26 * 12.0 + c.P27);
    // Day 300 was not overridden, which shows that the temperature correction covers the rest of
    // the year: with gain 0.5 and offset 3, 40.0 becomes 23.0.
    EXPECT_EQ(y.TEMP[300], c.P26 * temp_of(300) + c.P27);
  }
}

TEST(ReadClimateYear, DaysAfterTheLastLineOfAShortFileAreUnusable) {
  ARRAY30 P = identity_correction();
  P[27] = 2.0;  // shows which positions are corrected
  P[29] = 1.0;
  const std::string hundred = year_text(100);
  struct Case {
    const char* name;
    std::string text;
    int lines;       // day lines in the file
    std::int32_t M;  // 10 days or fewer at the end repeat the last day, more end the year
  };
  // The limit is 10 days at the end of the year. 355 lines leave 10 days open, which are filled,
  // so M is 365; 354 lines leave 11, and the year ends at day 354. A missing line end or trailing
  // blanks must not add a day or spoil the last one.
  const Case cases[] = {
      {"100 lines", hundred, 100, 100},
      {"100 lines, the last without a line end after a blank",
       hundred.substr(0, hundred.size() - 2) + " ", 100, 100},
      {"100 lines and empty lines after them", hundred + "\r\n \t\r\n", 100, 100},
      {"one line", year_text(1), 1, 1},
      {"11 days short", year_text(354), 354, 354},
      {"10 days short", year_text(355), 355, 365},
      {"1 day short of a leap year", year_text(365, {}, "\r\n", 1960), 365, 366},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The length and the file name have to change together, because the name gives the year whose
    // dates are expected.
    const std::int32_t LEAP_YEAR = c.M == 366 ? 366 : 365;
    TextReader reader(c.text, LEAP_YEAR == 366 ? "site1960.cli" : "site1961.cli");
    const ClimateYear y = read_climate_year(reader, LEAP_YEAR, P);
    EXPECT_EQ(y.M, c.M);
    EXPECT_EQ(y.NU, 0);
    for (int d = 1; d <= c.M; ++d) {
      // With 355 lines, day 360 repeats the temperature of day 355, 45.5 + 2.0. Its precipitation
      // is not repeated: it counts as 0 and becomes 1.0 through the offset.
      const int from = std::min(d, c.lines);  // a bridged day repeats the last line's
      ASSERT_EQ(y.TEMP[d], temp_of(from) + 2.0) << "day " << d;
      ASSERT_EQ(y.PREC[d], (d <= c.lines ? prec_of(d) : 0.0) + 1.0) << "day " << d;
    }
  }

  // Not a missing reading, which would take the mean of the two days before: exactly the
  // year whose last lines hold unusable temperatures and no precipitation.
  std::map<int, std::string> unusable;
  // The eight days 358 to 365 are within the 10 days that are filled, so both years reach day 365.
  for (int d = 358; d <= 365; ++d) unusable[d] = day(d, 0, -9500);
  const ClimateYear short_file = read_text(year_text(357), 365, P);
  const ClimateYear unusable_days = read_text(year_text(365, unusable), 365, P);
  EXPECT_EQ(short_file.TEMP, unusable_days.TEMP);
  EXPECT_EQ(short_file.PREC, unusable_days.PREC);
  EXPECT_EQ(short_file.M, 365);
}

// Every line that cannot be the day it stands for is refused, naming the file and the
// line: read as a day it would shift or fill every day after it.
TEST(ReadClimateYear, LinesThatCannotBeTheirDayAreRefused) {
  // Tells which exception a case expects: conversion for a field that is not a number, file for a
  // line with too few fields or the wrong date, or a text without any day.
  enum class Kind { conversion, file };
  const auto with_line = [](int d, const std::string& line) { return year_text(365, {{d, line}}); };
  const auto without_day = [](int days, int left_out, int year) {
    std::string text;
    for (int d = 1; d <= days; ++d) {
      // The days after the gap move up one line, so line `left_out` holds the date of the
      // following day, and that is the line the error must name.
      if (d != left_out) text += day(d, d, 100 + d, year) + "\r\n";
    }
    return text;
  };
  std::string reversed;
  for (int d = 365; d >= 1; --d) reversed += day(d, d, 100 + d) + "\r\n";
  std::string common_1900 = year_text(365, {}, "\r\n", 1900);
  common_1900.insert(common_1900.find("1 3 1900"), "29 2 1900 0 -10\r\n");
  const std::string short_line =
      "; a day needs five numbers: day, month, year, precipitation and temperature";
  const std::string date_hint =
      " is expected (day.month.year; line 1 is 1 January, one line a day)";

  struct Case {
    const char* name;
    std::string text;
    Kind kind;
    std::string message;
    // The name supplies the year of the expected dates and, through L_Y, the number of days, so a
    // case for another year has to set it.
    std::string source = "site1961.cli";
  };
  const Case cases[] = {
      {"letters for the precipitation", with_line(5, "5 1 1961 abc 105"), Kind::conversion,
       "\"abc\" is not a number for the precipitation (file \"site1961.cli\", line 5)"},
      {"a letter in the temperature", with_line(5, "5 1 1961 5 1o5 99"), Kind::conversion,
       "\"1o5\" is not a number for the temperature (file \"site1961.cli\", line 5)"},
      {"nan", with_line(7, "7 1 1961 5 nan"), Kind::conversion,
       "\"nan\" is not a number for the temperature (file \"site1961.cli\", line 7)"},
      {"inf", with_line(7, "7 1 1961 inf 5"), Kind::conversion,
       "\"inf\" is not a number for the precipitation (file \"site1961.cli\", line 7)"},
      {"a decimal comma", with_line(40, "9 2 1961 0 -55,5"), Kind::conversion,
       "\"-55,5\" is not a number for the temperature (file \"site1961.cli\", line 40)"},
      {"a letter in the year", with_line(5, "5 1 19x61 5 105"), Kind::conversion,
       "\"19x61\" is not a whole number for the year (file \"site1961.cli\", line 5)"},
      {"a decimal day", with_line(5, "5.0 1 1961 5 105"), Kind::conversion,
       "\"5.0\" is not a whole number for the day (file \"site1961.cli\", line 5)"},
      {"a decimal month", with_line(5, "5 1.0 1961 5 105"), Kind::conversion,
       "\"1.0\" is not a whole number for the month (file \"site1961.cli\", line 5)"},
      {"a bad token on the last line, without a line end", year_text(364) + "31 12 1961 3 x",
       Kind::conversion,
       "\"x\" is not a number for the temperature (file \"site1961.cli\", line 365)"},

      {"four numbers", with_line(5, "5 1 1961 12"), Kind::file,
       "The climate file \"site1961.cli\" has only 4 numbers on line 5" + short_line},
      {"one number", with_line(5, "5"), Kind::file,
       "The climate file \"site1961.cli\" has only 1 number on line 5" + short_line},
      {"an empty line", with_line(5, ""), Kind::file,
       "The climate file \"site1961.cli\" has an empty line 5" + short_line},
      {"a line of blanks and tabs", with_line(5, " \t "), Kind::file,
       "The climate file \"site1961.cli\" has an empty line 5" + short_line},
      {"an empty first line", "\r\n" + year_text(365), Kind::file,
       "The climate file \"site1961.cli\" has an empty line 1" + short_line},
      {"a CR inside a line ends it", with_line(5, "5 1 1961\r50 105"), Kind::file,
       "The climate file \"site1961.cli\" has only 3 numbers on line 5" + short_line},
      {"a short last line without a line end", year_text(364) + "31 12 1961 3", Kind::file,
       "The climate file \"site1961.cli\" has only 4 numbers on line 365" + short_line},

      {"the next day's date", with_line(5, "6 1 1961 5 105"), Kind::file,
       "The climate file \"site1961.cli\" has the date 6.1.1961 on line 5 where 5.1.1961" +
           date_hint},
      {"a day left out", without_day(365, 32, 1961), Kind::file,
       "The climate file \"site1961.cli\" has the date 2.2.1961 on line 32 where 1.2.1961" +
           date_hint},
      {"days in reverse order", reversed, Kind::file,
       "The climate file \"site1961.cli\" has the date 31.12.1961 on line 1 where 1.1.1961" +
           date_hint},
      {"month 13", with_line(5, "5 13 1961 5 105"), Kind::file,
       "The climate file \"site1961.cli\" has the date 5.13.1961 on line 5 where 5.1.1961" +
           date_hint},
      {"another year", year_text(365, {}, "\r\n", 1962), Kind::file,
       "The climate file \"site1961.cli\" has the date 1.1.1962 on line 1 where 1.1.1961" +
           date_hint},
      {"29 February in a common year", with_line(60, "29 2 1961 0 -10"), Kind::file,
       "The climate file \"site1961.cli\" has the date 29.2.1961 on line 60 where 1.3.1961" +
           date_hint},
      {"1900 is a common year", common_1900, Kind::file,
       "The climate file \"site1900.cli\" has the date 29.2.1900 on line 60 where 1.3.1900" +
           date_hint,
       "site1900.cli"},
      {"a leap year without 29 February", without_day(366, 60, 1960), Kind::file,
       "The climate file \"site1960.cli\" has the date 1.3.1960 on line 60 where 29.2.1960" +
           date_hint,
       "site1960.cli"},

      {"an empty file", "", Kind::file,
       "The climate file \"site1961.cli\" holds no day: it is empty"},
      {"only empty lines", "\r\n \r\n\t\r\n", Kind::file,
       "The climate file \"site1961.cli\" holds no day: it is empty"},
      {"only a byte-order mark", "\xEF\xBB\xBF", Kind::file,
       "The climate file \"site1961.cli\" holds no day: it is empty"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto read = [&] {
      TextReader reader(c.text, c.source);
      read_climate_year(reader, L_Y(c.source), identity_correction());
    };
    // The exception type is a template argument and cannot be chosen at run time, hence one call
    // for each kind.
    if (c.kind == Kind::conversion) {
      test::expect_error<ConversionError>(read, c.message);
    } else {
      test::expect_error<FileError>(read, c.message);
    }
  }
}

TEST(INTPOL, FindsTheUsableSpanAndFillsGaps) {
  struct Case {
    const char* name;
    std::int32_t LEAP_YEAR;
    std::vector<int> unusable;
    // First and last day of the span that is expected to be usable, both included.
    std::int32_t M1, M2;
    int bridged_from;  // the day repeated up to the end of the year, 0 if none
  };
  const auto days = [](int first, int last) {
    std::vector<int> v;
    for (int d = first; d <= last; ++d) v.push_back(d);
    return v;
  };
  // Interior gaps are filled whatever their length, since there is a usable day on both sides. An
  // end gap is filled up to 10 days; from 11 on, M2 is the last usable day. Unusable days at the
  // start are not filled but move M1 forward, so days 1 to 3 give M1 = 4.
  const Case cases[] = {
      {"complete year", 365, {}, 1, 365, 0},
      {"complete leap year", 366, {}, 1, 366, 0},
      {"interior gap", 365, days(100, 102), 1, 365, 0},
      {"long interior gap", 366, days(2, 300), 1, 366, 0},
      {"end gap of 10 days", 365, days(356, 365), 1, 365, 355},
      {"end gap of 1 day in a leap year", 366, {366}, 1, 366, 365},
      {"end gap of 11 days", 365, days(355, 365), 1, 354, 0},
      {"end gap of 11 days in a leap year", 366, days(356, 366), 1, 355, 0},
      {"leading unusable days", 365, days(1, 3), 4, 365, 0},
      {"leading and long end gap", 365,
       [&] {
         // Joins days 1 to 3 and days 300 to 365, which leaves the span from 4 to 299.
         auto v = days(1, 3);
         for (int d : days(300, 365)) v.push_back(d);
         return v;
       }(),
       4, 299, 0},
      {"only the last day usable", 365, days(1, 364), 365, 365, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ARRAY366 X;
    for (int d = 1; d <= c.LEAP_YEAR; ++d) X[d] = d;
    // INTPOL works on degrees, not tenths, so this lies below the limit of -900 and marks the day
    // as unusable.
    for (int d : c.unusable) X[d] = -950.0;
    const ARRAY366 before = X;
    const auto span = INTPOL(X, c.LEAP_YEAR);
    ASSERT_TRUE(span.has_value());
    EXPECT_EQ(X, before) << "the caller's series is not changed";
    EXPECT_EQ(span->M1, c.M1);
    EXPECT_EQ(span->M2, c.M2);
    // The series is the straight line X[d] = d, so an interpolated day keeps its own
    // number; a bridged day repeats the last usable one.
    for (int d = c.M1; d <= c.M2; ++d) {
      const int expected = c.bridged_from != 0 && d > c.bridged_from ? c.bridged_from : d;
      // The comparison is exact, so the interpolation has to return whole numbers without rounding
      // error, even over the gap from day 2 to day 300.
      ASSERT_EQ(span->X[d], expected) << "day " << d;
    }
    // Days after the span keep their unusable value in the result, so a caller must not read
    // beyond M2.
    for (int d = c.M2 + 1; d <= c.LEAP_YEAR; ++d) EXPECT_EQ(span->X[d], -950.0) << "day " << d;
  }
}

TEST(INTPOL, AYearWithoutUsableDayHasNoSpan) {
  ARRAY366 X;
  X.fill(-950.0);
  X[366] = 10.0;  // beyond a common year
  EXPECT_FALSE(INTPOL(X, 365).has_value());
}

TEST(ReadClimateYear, GapsOfUnusableDays) {
  ARRAY30 P = identity_correction();
  P[27] = 1.0;  // shows which positions are corrected
  {
    // Days 99 and 103 at 10.0 and 18.0 °C, three days between them unusable.
    std::map<int, std::string> lines{{99, day(99, "99", "100")}, {103, day(103, "103", "180")}};
    // The temperature rises from 10.0 to 18.0 in four steps of 2.0, which gives 12, 14 and 16 for
    // the three days between, before the offset of 1.0.
    for (int d = 100; d <= 102; ++d) lines[d] = day(d, std::to_string(d), "-9500");
    const ClimateYear y = read_text(year_text(365, lines), 365, P);
    EXPECT_EQ(y.M, 365);
    EXPECT_EQ(y.TEMP[100], 12.0 + 1.0);
    EXPECT_EQ(y.TEMP[101], 14.0 + 1.0);
    EXPECT_EQ(y.TEMP[102], 16.0 + 1.0);
    EXPECT_EQ(y.PREC[101], prec_of(101)) << "precipitation of a gap day is kept";
  }
  {
    // The last 10 days unusable: they repeat day 355.
    std::map<int, std::string> lines;
    for (int d = 356; d <= 365; ++d) lines[d] = day(d, "0", "-9500");
    const ClimateYear y = read_text(year_text(365, lines), 365, P);
    EXPECT_EQ(y.M, 365);
    // Day 355 has 45.5, so all ten filled days become 46.5 with the offset.
    EXPECT_EQ(y.TEMP[356], temp_of(355) + 1.0);
    EXPECT_EQ(y.TEMP[365], temp_of(355) + 1.0);
  }
  {
    // The last 11 days unusable: the year ends with day 354; they stay uncorrected.
    std::map<int, std::string> lines;
    for (int d = 355; d <= 365; ++d) lines[d] = day(d, "0", "-9500");
    const ClimateYear y = read_text(year_text(365, lines), 365, P);
    EXPECT_EQ(y.M, 354);
    EXPECT_EQ(y.NU, 0);
    EXPECT_EQ(y.TEMP[354], temp_of(354) + 1.0);
    // The raw -9500 tenths appear as -950.0; a correction beyond M would have made it -949.0.
    EXPECT_EQ(y.TEMP[355], -950.0);
  }
}

TEST(ReadClimateYear, LeadingUnusableDaysAreMovedOutOfTheSeries) {
  ARRAY30 P = identity_correction();
  P[27] = 1.0;
  P[29] = 0.5;
  // Day 1 is unusable, which makes the missing day 2 unusable as well, and day 3 is at -910 °C,
  // below the limit. The usable series therefore starts at day 4.
  const std::map<int, std::string> lines{{1, day(1, "1", "-9500")},
                                         {2, day(2, "2", "-9999")},  // mean of nothing usable
                                         {3, day(3, "3", "-9100")}};
  const ClimateYear y = read_text(year_text(366, lines), 366, P);
  EXPECT_EQ(y.NU, 3);
  EXPECT_EQ(y.M, 363);
  for (int I = 1; I <= y.M; ++I) {
    // NU is the shift between position and day. Position 1 holds day 4, with 10.4 + 1.0 °C and 0.4
    // + 0.5 mm, and M is 366 - 3 = 363.
    ASSERT_EQ(y.TEMP[I], temp_of(I + 3) + 1.0) << "position " << I;
    ASSERT_EQ(y.PREC[I], prec_of(I + 3) + 0.5) << "position " << I;
  }
  // The three positions freed by the shift hold 0.0, without the offsets of 1.0 and 0.5.
  for (int I = y.M + 1; I <= 366; ++I) {
    EXPECT_EQ(y.TEMP[I], 0.0);
    EXPECT_EQ(y.PREC[I], 0.0);
  }
}

TEST(ReadClimateYear, AYearWithoutUsableDayIsRefused) {
  // If all temperatures are missing, there is no later reading for day 1 to take, so the year ends
  // in the same error as one full of unusable days.
  const std::pair<const char*, std::string> cases[] = {
      {"every temperature below -900 degrees", "-9500"},
      {"every temperature missing", "-9999"},
  };
  for (const auto& [name, temp] : cases) {
    SCOPED_TRACE(name);
    std::map<int, std::string> lines;
    for (int d = 1; d <= 365; ++d) lines[d] = day(d, "0", temp);
    test::expect_error<FileError>([&] { read_text(year_text(365, lines)); },
                                  "The climate file \"site1961.cli\" has no usable day: every "
                                  "temperature is missing or below -900 °C");
  }
}

TEST(ReadClimateYear, AnOverflowingCorrectionIsAnArithmeticError) {
  ARRAY30 P = identity_correction();
  // Day 1 would be 1e308 * 10.1, more than a double can hold. The infinity must not reach the
  // series but has to end in an exception.
  P[26] = 1e308;
  EXPECT_THROW(read_text(year_text(365), 365, P), ArithmeticError);
}

// This entry takes arrays in tenths instead of text lines, so there are no dates to check. The
// length is an argument, and the name serves for the error message.
TEST(ClimateYearFromReadings, AbsentDaysAreUnusableAndMissingReadingsTakeTheDaysBefore) {
  DailyReadings readings;
  for (int d = 1; d <= 366; ++d) {
    readings.PREC[d] = d;
    readings.TEMP[d] = 100 + d;
  }
  // Days 100 to 102 are not in the source: they lie on the line from day 99 at 10.0 °C to
  // day 103 at 18.0 °C and have no precipitation. Day 200 has missing readings: the mean
  // of the two days before, and no precipitation.
  readings.TEMP[99] = 100;
  readings.TEMP[103] = 180;
  for (int d = 100; d <= 102; ++d) {
    // The two markers are handled differently: an absent day is interpolated between its usable
    // neighbours, while a missing reading takes the mean of the two days before it.
    readings.TEMP[d] = kAbsentDay;
    readings.PREC[d] = 0;
  }
  readings.TEMP[200] = kMissingReading;
  readings.PREC[200] = kMissingReading;
  const ClimateYear y = climate_year_from_readings(readings, 365, identity_correction(), "x.csv");
  EXPECT_EQ(y.M, 365);
  EXPECT_EQ(y.NU, 0);
  EXPECT_EQ(y.TEMP[100], 12.0);
  EXPECT_EQ(y.TEMP[101], 14.0);
  EXPECT_EQ(y.TEMP[102], 16.0);
  EXPECT_EQ(y.PREC[101], 0.0);
  // Days 198 and 199 read 298 and 299 tenths, so day 200 becomes 298.5 tenths, or 29.85 °C.
  EXPECT_EQ(y.TEMP[200], (299 + 298) * 0.5 / 10);
  EXPECT_EQ(y.PREC[200], 0.0);
  EXPECT_EQ(y.TEMP[366], 0.0) << "day 366 of a common year is not read";

  // The precipitation readings stay in place: they do not make a day usable, as the temperature
  // alone decides that.
  readings.TEMP.fill(kAbsentDay);
  test::expect_error<FileError>(
      [&] { climate_year_from_readings(readings, 365, identity_correction(), "x.csv"); },
      "The climate file \"x.csv\" has no usable day: every temperature is missing or below "
      "-900 °C");
}

}  // namespace
}  // namespace lignara
