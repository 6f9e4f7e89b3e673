// Climate and chronology files whose values no instrument gives, or whose bytes no text
// holds, stop a run at their line. Each case writes a small file into a folder of its own
// and reads it as a run does, by its path, so that the message is the one a user sees.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "base/error.h"
#include "io/chronology_formats.h"
#include "io/climate_file.h"
#include "io/climate_formats.h"
#include "io/climate_limits.h"
#include "io/text_reader.h"
#include "temp_folder.h"
#include "test_paths.h"
#include "test_util.h"

namespace lignara {
namespace {

namespace fs = std::filesystem;

// ---------------------------------------------------------------------------------------
// Small files of each format, with lines replaced where a case needs it.

// A per-year file of 1961 with `days` lines: day d has precipitation d % 50 and the
// temperature d - 100, in tenths.
std::string cli_year(int days, const std::map<int, std::string>& lines = {}) {
  std::string text;
  // The key of a replaced line is this day-of-year counter, and as the file has no header it is
  // also the line number that a message names. Key 40 is 31 days of January and 9 of February, so
  // the replacement starts with "9 2 1961".
  int d = 1;
  // Both loops test the limit, so a short file may stop inside a month: with 199 days the last
  // line is 18 July, since June ends on day 181.
  for (int month = 1; month <= 12 && d <= days; ++month) {
    for (int day = 1; day <= days_in_month(1961, month) && d <= days; ++day, ++d) {
      const auto found = lines.find(d);
      // A replacement goes in as it stands, date included, so its day and month must be those of
      // its key. Nothing here compares the two.
      text += found != lines.end() ? found->second
                                   : fmt::format("{} {} 1961 {} {}", day, month, d % 50, d - 100);
      // Replaced lines get their CRLF here too. A file that must end without a line end is
      // therefore built by appending the bare last line to the returned text.
      text += "\r\n";
    }
  }
  return text;
}

// A .dly line of station XYW00041234: `value` (5 columns) with blank flags on every day.
std::string dly_line(int year, int month, const std::string& element,
                     const std::map<int, std::string>& values = {}, const std::string& fill = "0") {
  // The head is 21 columns wide: 11 for the station, 4 for the year, 2 for the month and 4 for the
  // element. An element name of another length would shift the days behind it.
  std::string line = fmt::format("XYW00041234{:04}{:02}{}", year, month, element);
  // The layout has 31 fields whatever the month, so February also gets values for days it does not
  // have. They hold the fill value unless the map names them.
  for (int d = 1; d <= 31; ++d) {
    const auto found = values.find(d);
    // A day takes 8 columns, 5 for the right-aligned value and 3 blank flags, which gives 21 + 31
    // * 8 = 269 columns in all. The width pads but does not cut, so a value longer than 5
    // characters would move the days after it.
    line += fmt::format("{:>5}   ", found != values.end() ? found->second : fill);
  }
  return line;
}

// Mean temperature and precipitation suffice for most CSV cases. The case about a minimum
// temperature writes its own header, with semicolons and decimal commas.
const std::string kCsvHeader = "date,tavg,prcp\n";

// Two-column and Tucson chronologies of 1948..1951.
const std::string kTwoColumns = "1948 1.003 20\n1949 0.941 20\n1950 0.843 21\n1951 1.102 21\n";
const std::string kTucsonHeader =
    "DEMO01 1 Demo site                                          PISY\n";

// Reads `file` as a run reads a file of its kind.
enum class Reader { per_year_climate, climate_series, chronology };

// What was read is dropped, because the cases care about the exception alone. A reader that
// accepts its file simply returns, and the expectation around the call then fails.
void read_as(Reader reader, const fs::path& file) {
  ARRAY30 P;
  P[26] = 1;
  P[28] = 1;
  switch (reader) {
    case Reader::per_year_climate:
      INPCLI(file, P);
      return;
    case Reader::climate_series: {
      // Opening the file and parsing it both happen inside the call under test, so an error counts
      // whichever of the two steps raises it.
      TextReader text = TextReader::from_file(file);
      read_climate_series(text);
      return;
    }
    case Reader::chronology: {
      INTEGER100 YEAR;
      REAL100 GR_RESULT;
      // The years asked for are the four of the sample chronologies. A row for 1952 thus lies
      // outside the run, and one case shows that a negative index there still stops it.
      read_chronology_file(file, 1948, 1951, "", YEAR, GR_RESULT);
      return;
    }
  }
}

TEST(RefusedInputs, EveryFormatStopsAtTheLineThatHoldsWhatCannotBe) {
  // The kind selects the exception type: ConversionError for a number that was read but cannot be
  // true, FileError for bytes or a layout that the format cannot hold.
  enum class Kind { conversion, file };
  struct Case {
    const char* name;
    const char* file;  // its name decides the year of a per-year file
    Reader reader;
    // This is a std::string and not a character pointer because several texts contain NUL bytes,
    // at which a C string would end.
    std::string text;
    Kind kind;
    std::string message;  // "{file}" stands for the file's path
  };
  // This tail starts with its own colon, so a case joins it directly to the words that name the
  // value and the line. The value is quoted as the file writes it, so -9000.0 keeps its decimal
  // place.
  const std::string cli_temperature =
      ": a daily temperature lies between -90 °C and 60 °C, -900 to 600 in tenths of °C (-9999 "
      "marks a missing reading, a value below -9000 an unusable day); check the value and that "
      "the file gives tenths of °C";
  const std::string csv_temperature =
      ": a daily temperature lies between -90 °C and 60 °C (-9999 marks a missing reading, a "
      "value below -900 °C an unusable day); check the value and that the file gives °C";
  const std::string negative_precipitation =
      ": precipitation is never negative (-9999 marks a missing reading); check the value and "
      "that the file gives ";
  // The two placeholders take the limit repeated in the file's unit, left out for CSV files, and
  // the unit itself. This tail has no leading colon, so the cases write it. As the pattern is a
  // run-time string, fmt::runtime is needed to format with it.
  const std::string most_precipitation =
      "a day's precipitation is at most 2000 mm{}, more than the heaviest rain ever measured in a "
      "day; check the value and that the file gives {}";
  // Line and column count from 1. In "5 1 1961 3" followed by a NUL, ten characters stand before
  // the NUL, so the message says column 11.
  const std::string cut_number =
      "a NUL byte on line {}, column {}: no number or word holds it, and read as a blank it "
      "would cut a number in two; check that the file is plain text and was copied whole";
  // The doubled braces leave a plain {file} in the result, which the loop below replaces with the
  // path just as in the messages that are not formatted.
  const auto not_a_dly_line = [](int line) {
    return fmt::format(
        "The climate file \"{{file}}\" has a line {} that is not a GHCN-Daily line: it does not "
        "start with a station ID, a year, a month and an element (a line holds the station ID "
        "in columns 1-11, the year in 12-15, the month in 16-17, the element in 18-21, then for "
        "each of 31 days a value in 5 columns and 3 flags, 269 columns in all)",
        line);
  };
  const std::string negative_index =
      ": an index of ring widths is never below 0; check the value and the column it stands in";

  std::string dly_tab = dly_line(1961, 1, "PRCP");
  // Day 5 starts at offset 21 + 8 * 4 = 53, and one more gives offset 54, which is column 55 in
  // the messages. The tab replaces a padding blank, so the line keeps its length and the tab alone
  // is the reason for the refusal.
  dly_tab[21 + 8 * 4 + 1] = '\t';  // in the value field of day 5
  std::string dly_shifted = dly_line(1961, 1, "TAVG");
  dly_shifted.insert(11, " ");  // a blank before the year moves every column after it

  // Texts with a NUL inside give their length explicitly, since a string built from a bare literal
  // would stop at the NUL: "5 1 1961 3", the NUL and ".3 -95" make 10 + 1 + 6 = 17. In "-9\1771"
  // the octal escape ends after three digits, so the last 1 is a digit of the file. The value
  // 1e308 fits a double as written, but ten times as much, its value in tenths for a CSV in mm,
  // does not.
  const Case cases[] = {
      // Per-year files: the limits, in tenths.
      {"999 °C", "site1961.cli", Reader::per_year_climate, cli_year(365, {{40, "9 2 1961 0 9990"}}),
       Kind::conversion,
       "The climate file \"{file}\" has the temperature 9990 on line 40" + cli_temperature},
      {"-899 °C is neither a temperature nor the mark of an unusable day", "site1961.cli",
       Reader::per_year_climate, cli_year(365, {{3, "3 1 1961 0 -8990"}}), Kind::conversion,
       "The climate file \"{file}\" has the temperature -8990 on line 3" + cli_temperature},
      {"-900 °C exactly", "site1961.cli", Reader::per_year_climate,
       cli_year(365, {{3, "3 1 1961 0 -9000.0"}}), Kind::conversion,
       "The climate file \"{file}\" has the temperature -9000.0 on line 3" + cli_temperature},
      {"60.1 °C", "site1961.cli", Reader::per_year_climate,
       cli_year(365, {{200, "19 7 1961 0 601"}}), Kind::conversion,
       "The climate file \"{file}\" has the temperature 601 on line 200" + cli_temperature},
      {"negative precipitation", "site1961.cli", Reader::per_year_climate,
       cli_year(365, {{7, "7 1 1961 -500 -93"}}), Kind::conversion,
       "The climate file \"{file}\" has the precipitation -500 on line 7" + negative_precipitation +
           "tenths of mm"},
      {"2000.1 mm", "site1961.cli", Reader::per_year_climate,
       cli_year(365, {{7, "7 1 1961 20001 -93"}}), Kind::conversion,
       "The climate file \"{file}\" has the precipitation 20001 on line 7: " +
           fmt::format(fmt::runtime(most_precipitation), ", 20000 in tenths of mm",
                       "tenths of mm")},
      {"1e308 mm", "site1961.cli", Reader::per_year_climate,
       cli_year(365, {{7, "7 1 1961 1e308 -93"}}), Kind::conversion,
       "The climate file \"{file}\" has the precipitation 1e308 on line 7: " +
           fmt::format(fmt::runtime(most_precipitation), ", 20000 in tenths of mm",
                       "tenths of mm")},

      // Per-year files: bytes that are no text, and a file cut off inside a number.
      {"a NUL inside a number", "site1961.cli", Reader::per_year_climate,
       cli_year(365, {{5, std::string("5 1 1961 3\0.3 -95", 17)}}), Kind::file,
       "The climate file \"{file}\" has " + fmt::format(fmt::runtime(cut_number), 5, 11)},
      {"a NUL after the fifth number", "site1961.cli", Reader::per_year_climate,
       cli_year(365, {{5, std::string("5 1 1961 3 -95 \0", 16)}}), Kind::file,
       "The climate file \"{file}\" has " + fmt::format(fmt::runtime(cut_number), 5, 16)},
      {"an escape character", "site1961.cli", Reader::per_year_climate,
       cli_year(365, {{9, "9 1 1961\x1b 0 -91"}}), Kind::file,
       "The climate file \"{file}\" has the control character 0x1b on line 9, column 9: no number "
       "or word holds it, and read as a blank it would cut a number in two; check that the file "
       "is plain text and was copied whole"},
      {"DEL inside a number", "site1961.cli", Reader::per_year_climate,
       cli_year(365, {{9, "9 1 1961 0 -9\1771"}}), Kind::file,
       "The climate file \"{file}\" has the control character 0x7f on line 9, column 14: no "
       "number or word holds it, and read as a blank it would cut a number in two; check that "
       "the file is plain text and was copied whole"},
      {"cut off inside the last number", "site1961.cli", Reader::per_year_climate,
       cli_year(199) + "19 7 1961 0 -1", Kind::file,
       "The climate file \"{file}\" ends inside a number on line 200, without a line end, after "
       "200 of the 365 days of its year: it looks cut off, and its last number may have lost "
       "digits; check that the file was written and copied whole"},
      {"cut off inside a number after the fifth", "site1960.cli", Reader::per_year_climate,
       "1 1 1960 0 -100 17", Kind::file,
       "The climate file \"{file}\" ends inside a number on line 1, without a line end, after 1 "
       "of the 366 days of its year: it looks cut off, and its last number may have lost digits; "
       "check that the file was written and copied whole"},

      // GHCN-Daily: the limits apply to every element read, in tenths.
      {".dly TAVG of 999 °C", "station.dly", Reader::climate_series,
       dly_line(1961, 1, "PRCP") + "\n" + dly_line(1961, 1, "TAVG", {{5, "9990"}}) + "\n",
       Kind::conversion,
       "The climate file \"{file}\" has the TAVG 9990 of day 5.1.1961 on line 2" + cli_temperature},
      {".dly TMIN of -899 °C", "station.dly", Reader::climate_series,
       dly_line(1961, 3, "TMAX") + "\n" + dly_line(1961, 3, "TMIN", {{31, "-8990"}}) + "\n",
       Kind::conversion,
       "The climate file \"{file}\" has the TMIN -8990 of day 31.3.1961 on line 2" +
           cli_temperature},
      {".dly negative PRCP", "station.dly", Reader::climate_series,
       dly_line(1961, 1, "PRCP", {{2, "-500"}}) + "\n", Kind::conversion,
       "The climate file \"{file}\" has the PRCP -500 of day 2.1.1961 on line 1" +
           negative_precipitation + "tenths of mm"},
      {".dly PRCP of 2000.1 mm", "station.dly", Reader::climate_series,
       dly_line(1961, 1, "TAVG") + "\n" + dly_line(1961, 1, "PRCP", {{31, "20001"}}) + "\n",
       Kind::conversion,
       "The climate file \"{file}\" has the PRCP 20001 of day 31.1.1961 on line 2: " +
           fmt::format(fmt::runtime(most_precipitation), ", 20000 in tenths of mm",
                       "tenths of mm")},
      {".dly NUL", "station.dly", Reader::climate_series,
       dly_line(1961, 1, "PRCP") + "\n" + dly_line(1961, 2, "PRCP", {{1, std::string("1\0", 2)}}) +
           "\n",
       Kind::file,
       "The climate file \"{file}\" has " + fmt::format(fmt::runtime(cut_number), 2, 26)},
      {".dly tab, which shifts the columns", "station.dly", Reader::climate_series,
       dly_line(1961, 1, "TAVG") + "\n" + dly_tab + "\n", Kind::file,
       "The climate file \"{file}\" has a tab on line 2, column 55: this format reads fixed "
       "columns, which a tab shifts; write blanks instead"},
      {".dly tab on the first line", "station.dly", Reader::climate_series, dly_tab + "\n",
       Kind::file,
       "The climate file \"{file}\" has a tab on line 1, column 55: this format reads fixed "
       "columns, which a tab shifts; write blanks instead"},
      {".dly first line with a letter in its year", "station.dly", Reader::climate_series,
       "XYW000412341X61" + dly_line(1961, 1, "PRCP").substr(15) + "\n", Kind::file,
       not_a_dly_line(1)},
      {".dly first line shifted by a blank", "station.dly", Reader::climate_series,
       "\r\n" + dly_shifted + "\r\n", Kind::file, not_a_dly_line(2)},
      {".dly first line cut inside its head", "station.dly", Reader::climate_series,
       "XYW0004123419610\n", Kind::file, not_a_dly_line(1)},

      // CSV: the limits in °C and mm, after the decimal point is moved.
      {"CSV mean temperature of 2000 °C", "station.csv", Reader::climate_series,
       kCsvHeader + "1961-01-01,-3.2,0\n1961-01-02,2000.0,0\n", Kind::conversion,
       "The climate file \"{file}\" has the mean temperature 2000.0 °C on line 3" +
           csv_temperature},
      {"CSV minimum temperature of -95 °C", "station.csv", Reader::climate_series,
       "date;tmax;tmin;prcp\n1961-01-01;-20,5;-95;0\n", Kind::conversion,
       "The climate file \"{file}\" has the minimum temperature -95 °C on line 2" +
           csv_temperature},
      {"CSV negative precipitation", "station.csv", Reader::climate_series,
       kCsvHeader + "1961-01-01,-3.2,-0.1\n", Kind::conversion,
       "The climate file \"{file}\" has the precipitation -0.1 mm on line 2" +
           negative_precipitation + "mm"},
      {"CSV precipitation of 2000.01 mm", "station.csv", Reader::climate_series,
       kCsvHeader + "1961-01-01,-3.2,2000.01\n", Kind::conversion,
       "The climate file \"{file}\" has the precipitation 2000.01 mm on line 2: " +
           fmt::format(fmt::runtime(most_precipitation), "", "mm")},
      {"CSV precipitation of 1e308 mm", "station.csv", Reader::climate_series,
       kCsvHeader + "1961-01-01,-3.2,1e308\n", Kind::conversion,
       "The climate file \"{file}\" has the precipitation 1e308 mm on line 2: " +
           fmt::format(fmt::runtime(most_precipitation), "", "mm")},
      {"CSV NUL", "station.csv", Reader::climate_series,
       kCsvHeader + std::string("1961-01-01,-3\0.2,0\n", 19), Kind::file,
       "The climate file \"{file}\" has " + fmt::format(fmt::runtime(cut_number), 2, 14)},
      {"CSV NUL in the header", "station.csv", Reader::climate_series,
       std::string("date,tavg\0,prcp\n1961-01-01,-3.2,0\n", 34), Kind::file,
       "The climate file \"{file}\" has " + fmt::format(fmt::runtime(cut_number), 1, 10)},

      // Chronologies: a negative index in each format, bytes that are no text.
      {"two-column negative index", "site.crn", Reader::chronology,
       "1948 1.003 20\n1949 -0.941 20\n1950 0.843 21\n1951 1.102 21\n", Kind::conversion,
       "The chronology file \"{file}\" has the negative index -0.941 for the year 1949 on line 2" +
           negative_index},
      {"two-column negative index outside the run", "site.crn", Reader::chronology,
       kTwoColumns + "1952 -1 20\n", Kind::conversion,
       "The chronology file \"{file}\" has the negative index -1 for the year 1952 on line 5" +
           negative_index},
      {"Tucson negative index", "site.crn", Reader::chronology,
       kTucsonHeader + "DEMO0119481003 20-100 20 843 21\n", Kind::conversion,
       "The chronology DEMO01 of the file \"{file}\" has the negative index -100 (× 1000) for the "
       "year 1949 on line 2" +
           negative_index},
      {"CSV negative index", "site.csv", Reader::chronology,
       "year;std;depth\n1948;1,003;20\n1949;0,941;20\n1950;-0,843;21\n1951;1,102;21\n",
       Kind::conversion,
       "The chronology file \"{file}\" has the negative index -0,843 for the year 1950 on line 4" +
           negative_index},
      {"two-column NUL", "site.crn", Reader::chronology,
       "1948 1.003 20\n" + std::string("1949 0\0.941 20\n", 15) + "1950 0.843 21\n1951 1.102 21\n",
       Kind::file,
       "The chronology file \"{file}\" has " + fmt::format(fmt::runtime(cut_number), 2, 7)},
      {"Tucson NUL", "site.crn", Reader::chronology,
       kTucsonHeader + std::string("DEMO0119481003 20 941\0", 22) + "20 843 21\n", Kind::file,
       "The chronology file \"{file}\" has " + fmt::format(fmt::runtime(cut_number), 2, 22)},
  };
  // The cases share one folder and mostly the same few names. Each writes its file anew just
  // before reading it, so no case depends on what an earlier one left there.
  const test::TempFolder folder;
  for (const auto& c : cases) {
    // The trace adds the case's name to a failure, which would otherwise show just the shared
    // lines of this loop.
    SCOPED_TRACE(c.name);
    const fs::path file = folder / c.file;
    test::write_file(file, c.text);
    std::string message = c.message;
    // The path is known only once the folder exists, so it is filled in here. The 6 is the length
    // of "{file}", and only its first occurrence is replaced. A message without it would make
    // replace throw std::out_of_range, so a new case has to contain it.
    message.replace(message.find("{file}"), 6, file.string());
    const auto read = [&] { read_as(c.reader, file); };
    // The exception type is a template argument and cannot come from a field of the case, hence
    // the two branches.
    if (c.kind == Kind::conversion) {
      test::expect_error<ConversionError>(read, message);
    } else {
      test::expect_error<FileError>(read, message);
    }
  }
}

// What lies just within the limits is read: the codes for a missing reading and an
// unusable day, and the extremes of each element.
TEST(RefusedInputs, TheLimitsThemselvesAndTheCodesAreReadings) {
  struct Case {
    ClimateElement element;
    double tenths;
    bool plausible;
  };
  using enum ClimateElement;
  // A temperature passes from -900 to 600 or strictly below -9000, so -9001 is a code while -9000
  // and -8990 are refused. Precipitation has one code, exactly -9999: -9998 fails although it
  // would pass as a temperature. Negative zero compares equal to 0 and passes.
  const Case cases[] = {
      {temperature, -9999, true},      {temperature, -9999.5, true},  {temperature, -9001, true},
      {temperature, -1e308, true},     {temperature, -9000, false},   {temperature, -8990, false},
      {temperature, -901, false},      {temperature, -900, true},     {temperature, 0, true},
      {temperature, 600, true},        {temperature, 600.5, false},   {temperature, 9990, false},
      {precipitation, -9999, true},    {precipitation, -9998, false}, {precipitation, -0.5, false},
      {precipitation, -0.0, true},     {precipitation, 0, true},      {precipitation, 20000, true},
      {precipitation, 20000.5, false}, {precipitation, 1e308, false},
  };
  for (const auto& c : cases) {
    // The element and the value are streamed because the loop sets no trace. Without them a
    // failure would not tell which row it came from.
    EXPECT_EQ(is_plausible_reading(c.element, c.tenths), c.plausible)
        << (c.element == temperature ? "temperature " : "precipitation ") << c.tenths;
  }

  // The same limits and codes in files of each format (January 1961): -90 and 60 °C,
  // 0 and 2000 mm, missing readings, the mark of an unusable day (-950 °C), also as the
  // maximum of a day whose mean is made from its maximum and minimum.
  const fs::path data = fs::path(LIGNARA_TEST_DATA_DIR) / "climate_series";
  struct Day {
    int day;
    double prec, temp;  // tenths
  };
  // The expected values are those the series reader hands on, with the codes still in place: -9500
  // stays -9500 and a missing reading stays kMissingReading. Day 4 of limits.dly keeps its
  // precipitation of 7 although its temperature marks it as unusable.
  const std::pair<const char*, std::vector<Day>> series_cases[] = {
      {"limits.dly",
       {{1, 0, -900}, {2, 20000, 600}, {3, kMissingReading, -150}, {4, 7, -9500}, {5, 3, -150}}},
      {"limits.csv",
       {{1, 0, -900},
        {2, 20000, 600},
        {3, kMissingReading, -9500},
        {4, kMissingReading, kMissingReading},
        {5, 20000, -150},
        {6, 1, -9500}}},
  };
  for (const auto& [file, days] : series_cases) {
    SCOPED_TRACE(file);
    TextReader reader = TextReader::from_file(data / file);
    const ClimateSeries series = read_climate_series(reader);
    // This has to be an ASSERT, since the loop below indexes the first year and must not run when
    // there is none.
    ASSERT_EQ(series.years.size(), 1u);
    for (const Day& d : days) {
      // The readings are indexed by day of the year from 1. The files hold January, so the day of
      // the month serves as the index unchanged.
      EXPECT_EQ(series.years[0].readings.PREC[d.day], d.prec) << "day " << d.day;
      EXPECT_EQ(series.years[0].readings.TEMP[d.day], d.temp) << "day " << d.day;
    }
  }
  ARRAY30 P;
  P[26] = 1;
  P[28] = 1;
  const ClimateYear year = INPCLI(data / "limits1961.cli", P);
  EXPECT_EQ(year.M, 31);
  // From here the values are in °C and mm, no longer in tenths: -900 has become -90.0 and 20000
  // has become 2000.0.
  EXPECT_EQ(year.TEMP[1], -90.0);
  EXPECT_EQ(year.TEMP[2], 60.0);
  EXPECT_EQ(year.PREC[2], 2000.0);
  // Days 1 and 2 give (-90 + 60) / 2 = -15.
  EXPECT_EQ(year.TEMP[3], -15.0);  // missing: the mean of the two days before
  EXPECT_EQ(year.PREC[3], 0.0);
  // The value made up for day 3 serves as the left end of the bridge: (-15 - 2.5) / 2 = -8.75.
  EXPECT_EQ(year.TEMP[4], -8.75);  // unusable: between -15 and -2.5 °C
}

// A month whose .dly holds no PRCP line, or no temperature line, has missing readings
// those days, exactly as -9999 in a per-year file: neither a dry month nor a month at
// 0 °C. A month with none of the four elements is not held at all.
TEST(RefusedInputs, ADlyMonthWithoutALineIsAMonthOfMissingReadings) {
  ARRAY30 P;
  P[26] = 1.02;
  P[27] = -0.3;
  P[28] = 0.9;
  P[29] = 0.4;  // what a missing precipitation becomes
  const int year = 1961;

  // Day d: precipitation d % 37, temperature d * 3 % 250 - 80, in tenths. March has no
  // PRCP line, June no TAVG line, September a TMAX without its TMIN.
  std::string dly;
  std::string cli;
  // The counter runs through the whole year and is not reset at a month's start, so both files get
  // the same value for the same date.
  int d = 1;
  for (int month = 1; month <= 12; ++month) {
    // These maps are keyed by the day of the month, as dly_line expects, whereas cli_year above
    // takes the day of the year.
    std::map<int, std::string> prcp, tavg;
    for (int day = 1; day <= days_in_month(year, month); ++day, ++d) {
      // Day 100 gets 100 % 37 = 26 and 300 % 250 - 80 = -30. Temperatures stay between -80 and 169
      // tenths, well inside the limits, so none is refused or taken for a code.
      const int prec = d % 37;
      const int temp = d * 3 % 250 - 80;
      prcp[day] = std::to_string(prec);
      tavg[day] = std::to_string(temp);
      const bool prec_missing = month == 3;
      const bool temp_missing = month == 6 || month == 9;
      // The per-year file spells out -9999 for the months whose lines the .dly leaves out. That
      // makes it the reference for the comparison below.
      cli += fmt::format("{} {} {} {} {}\n", day, month, year, prec_missing ? -9999 : prec,
                         temp_missing ? -9999 : temp);
    }
    // The fill of -9999 goes to days 29 to 31 where the month lacks them. Days that exist have
    // their value in the map.
    if (month != 3) dly += dly_line(year, month, "PRCP", prcp, "-9999") + "\n";
    if (month == 9) {
      // The maxima are real numbers, not codes. A reader that took a lone TMAX for the day's mean
      // would give September temperatures, and the comparison with the per-year file would fail.
      dly += dly_line(year, month, "TMAX", tavg, "-9999") + "\n";
    } else if (month != 6) {
      dly += dly_line(year, month, "TAVG", tavg, "-9999") + "\n";
    }
  }
  const test::TempFolder folder;
  test::write_file(folder / "site1961.cli", cli);
  test::write_file(folder / "station.dly", dly);

  const ClimateYear per_year = INPCLI(folder / "site1961.cli", P);
  TextReader reader = TextReader::from_file(folder / "station.dly");
  const ClimateSeries series = read_climate_series(reader);
  ASSERT_EQ(series.years.size(), 1u);
  const DailyReadings& readings = series.years[0].readings;
  // In 1961 these are days 60 and 152, as February ends on day 59 and May on day 151.
  const std::int32_t first_of_march = day_of_year(year, 3, 1);
  const std::int32_t first_of_june = day_of_year(year, 6, 1);
  // The codes are checked before the conversion, which replaces them. An error in the series
  // reader thus shows here and not just as two unequal years.
  EXPECT_EQ(readings.PREC[first_of_march], kMissingReading);
  EXPECT_EQ(readings.TEMP[first_of_june], kMissingReading);
  // Both sides are made with the same P, so the one difference left is the path the readings took.
  // The comparison covers the whole year, and 365 is its length because 1961 is no leap year.
  EXPECT_EQ(climate_year_from_readings(readings, 365, P, "station.dly"), per_year);

  // Without any line of the four elements, March is a month the file does not hold: its
  // days are unusable and bridged, not made up from the days before.
  std::string no_march;
  for (const std::string& line : test::split_lines(dly, "\n")) {
    // Offset 11 with length 6 covers the year and month columns. March had just its TAVG line, as
    // its PRCP line was left out above, so dropping that one leaves the month without any element.
    if (line.substr(11, 6) != "196103") no_march += line + "\n";
  }
  // Writing over the file does not touch the first series, which is already in memory.
  test::write_file(folder / "station.dly", no_march);
  TextReader without = TextReader::from_file(folder / "station.dly");
  const ClimateSeries without_march = read_climate_series(without);
  const DailyReadings& absent = without_march.years[0].readings;
  // The temperature carries the mark of a day the file does not hold, and it differs from the
  // missing reading that March's precipitation had above. Precipitation is now 0 and no longer a
  // code.
  EXPECT_EQ(absent.TEMP[first_of_march], kAbsentDay);
  EXPECT_EQ(absent.PREC[first_of_march], 0.0);
}

}  // namespace
}  // namespace lignara
