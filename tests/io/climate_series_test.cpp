/*
 * Checks that GHCN-Daily .dly lines and CSV tables are read into calendar years of daily
 * precipitation and temperature in tenths, and that input which cannot be read as days is refused
 * with a particular error type and message. Small builders write the text, read_text passes it
 * through a TextReader to read_climate_series, and expect_days looks up single days by their
 * number in the year. Two kinds of gap are kept apart throughout: a reading missing on a day the
 * file holds is kMissing, while a day the file does not hold has precipitation 0 and temperature
 * kAbsentDay. The last tests use read_climate_year on a per-year file as the reference and require
 * the other formats to lead to an equal ClimateYear.
 */
#include "io/climate_formats.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "base/error.h"
#include "io/climate_file.h"
#include "io/text_reader.h"
#include "test_paths.h"
#include "test_util.h"

namespace lignara {
namespace {

constexpr double kMissing = kMissingReading;

// Day of the year by the standard library's calendar rather than the reader's own.
int day_of(int year, int month, int day) {
  using namespace std::chrono;
  // The result is 1-based, matching the index the tests use for PREC and TEMP: 1 March is 31 + 28
  // + 1 = 60 in 1961 and 61 in the leap year 1960.
  const sys_days date{std::chrono::year{year} / static_cast<unsigned>(month) /
                      static_cast<unsigned>(day)};
  return static_cast<int>((date - sys_days{std::chrono::year{year} / January / 1}).count()) + 1;
}

bool is_leap(int year) {
  return std::chrono::year{year}.is_leap();
}

// A reading in tenths as a per-year file's text gives it.
double tenths(const std::string& text) {
  // The expected number comes from the conversion of a text, not from arithmetic, so a comparison
  // with EXPECT_EQ can ask for the identical double.
  return parse_real(text).value();
}

// The source name matters only where a message is checked: it is the file name quoted in the
// errors, such as \"station\" or \"x.dly\".
ClimateSeries read_text(const std::string& text, const std::string& source = "site.csv") {
  TextReader reader(text, source);
  return read_climate_series(reader);
}

ClimateSeries read_fixture(const std::string& name) {
  TextReader reader =
      TextReader::from_file(std::string(LIGNARA_TEST_DATA_DIR) + "/climate_series/" + name);
  return read_climate_series(reader);
}

std::vector<std::int32_t> years_of(const ClimateSeries& series) {
  // The years stay in the order of the series, so comparing with a whole vector also catches a
  // wrong order, a repeated year or an extra one.
  std::vector<std::int32_t> years;
  for (const auto& y : series.years) years.push_back(y.year);
  return years;
}

// The readings of one calendar year of the series; a failed test when it is not there.
const DailyReadings& readings_of(const ClimateSeries& series, int year) {
  // The returned reference points into the series, so the caller has to keep the series alive
  // while it uses the readings. Do not pass a temporary series here and keep the result.
  for (const auto& y : series.years) {
    if (y.year == year) return y.readings;
  }
  // ADD_FAILURE marks the test as failed but does not leave the function, so something still has
  // to be returned.
  ADD_FAILURE() << "the series has no year " << year;
  // Static, so that the reference stays valid after the return; a local object would be gone by
  // the time the caller indexes it.
  static const DailyReadings none;
  return none;
}

// One day's expected readings in tenths.
struct Day {
  int year, month, day;
  // Precipitation comes first in the initialisers, while many CSV texts below put the temperature
  // first. A day the file does not hold is written as 0, kAbsentDay: its precipitation alone looks
  // like that of a dry day, and only the temperature tells the two apart.
  double prec, temp;
};

void expect_days(const ClimateSeries& series, const std::vector<Day>& days) {
  for (const Day& d : days) {
    const DailyReadings& r = readings_of(series, d.year);
    // The date must exist in its year, since the day number is used directly as an index into both
    // arrays.
    const int I = day_of(d.year, d.month, d.day);
    // The comparison is exact, without a tolerance. Halves such as -10.5 or 122.5 have an exact
    // binary form, so means can be written as plain literals.
    EXPECT_EQ(r.PREC[I], d.prec) << d.day << "." << d.month << "." << d.year;
    EXPECT_EQ(r.TEMP[I], d.temp) << d.day << "." << d.month << "." << d.year;
  }
}

// .dly lines in the published columns: station ID, year, month, element, then 31 days of a
// value right-aligned in 5 columns and the flags MFLAG, QFLAG, SFLAG.
std::string dly_day(const std::string& value, const std::string& flags = "   ") {
  // The width pads but does not cut: a value of more than 5 characters, or flags of other than 3,
  // would shift the days after it. \"-9999\" fills the field exactly.
  return fmt::format("{:>5}{}", value, flags);
}

std::string dly_line(int year, int month, const std::string& element,
                     const std::map<int, std::string>& days,
                     const std::string& station = "XYW00041234") {
  // The head is 11 + 4 + 2 + 4 = 21 characters, provided the station has 11 and the element 4.
  // With 31 days of 8 columns the line comes to 21 + 248 = 269. The month is not checked, which
  // lets a test write month 13.
  std::string line = fmt::format("{}{:04}{:02}{}", station, year, month, element);
  for (int d = 1; d <= 31; ++d) {
    const auto found = days.find(d);
    // Days not in the map become missing values with blank flags, so an empty map gives a
    // well-formed line without a single reading, and a short month still gets its 31 fields.
    line += found != days.end() ? found->second : dly_day("-9999");
  }
  return line;
}

// Days first..last all holding `value` (a whole number in tenths), flags blank.
std::map<int, std::string> dly_days(int first, int last, int value) {
  std::map<int, std::string> days;
  // Both ends are included, and days beyond the end of a month may be filled on purpose to show
  // that the reader ignores them.
  for (int d = first; d <= last; ++d) days[d] = dly_day(std::to_string(value));
  return days;
}

TEST(DetectClimateFormat, ByTheFirstLineThatIsNotEmpty) {
  // With an empty map the 31 values are all -9999, so the line can be recognised only by its head.
  // The case that keeps 21 characters of it has the station ID, year, month and element and no day
  // field at all.
  const std::string dly = dly_line(1961, 1, "PRCP", {});
  // Detection only names a format and does not promise that the text can be read: damaged .dly
  // heads count as ghcn_daily so that the error can name the line, and an empty text counts as
  // per_year. Byte order marks and lines of blanks are passed over before the first line that
  // decides.
  const std::pair<std::string, ClimateFormat> cases[] = {
      {"1 1 1961 5 -12\r\n2 1 1961 0 -15\r\n", ClimateFormat::per_year},
      {"1\t1\t1961\t5.0\t1e2\n", ClimateFormat::per_year},  // an exponent is no word
      {"", ClimateFormat::per_year},
      {dly + "\n", ClimateFormat::ghcn_daily},
      {"\xEF\xBB\xBF\r\n  \r\n" + dly + "\r\n", ClimateFormat::ghcn_daily},
      {dly.substr(0, 21), ClimateFormat::ghcn_daily},  // a cut line is refused when read
      // A station ID before a damaged head is still a .dly line, which its reader refuses
      // naming the line; with a CSV separator, or an ID without a digit, it is a header.
      {"XYW000412341X6101PRCP    0\n", ClimateFormat::ghcn_daily},
      {"XYW00041234 196101PRCP    0\n", ClimateFormat::ghcn_daily},
      {"XYW00041234\n", ClimateFormat::ghcn_daily},
      {"XYW00041234,1961-01-01,3,-2\n", ClimateFormat::csv},
      {"USC00456789;date;tavg;prcp\n", ClimateFormat::csv},
      {"TEMPERATURE PRECIPITATION\n", ClimateFormat::csv},
      {"xyw00041234 196101PRCP\n", ClimateFormat::csv},
      {"date,tavg,prcp\n1961-01-01,1,2\n", ClimateFormat::csv},
      {"\xEF\xBB\xBF\nYEAR;MONTH;DAY;TX;TN;RR\n", ClimateFormat::csv},
      {"\"date\"\t\"temp\"\t\"rain\"\n", ClimateFormat::csv},
      {"Дата;Температура;Осадки\n", ClimateFormat::csv},
  };
  for (const auto& [text, format] : cases) {
    EXPECT_EQ(detect_climate_format(text), format) << text;
  }
}

TEST(GhcnDaily, ReadsThePublishedColumnsIntoCalendarYears) {
  // station.dly: January 1960 with TMAX, TMIN, PRCP, SNOW and TAVG for days 1-10 only;
  // February 1960 (leap) and May 1960 (TAVG only); February and April 1961.
  const ClimateSeries series = read_fixture("station.dly");
  // A year appears once one of its days is in the file, even if whole months are left out; those
  // months then show as absent days inside the year.
  EXPECT_EQ(years_of(series), (std::vector<std::int32_t>{1960, 1961}));
  // clang-format off
  expect_days(series, {
      {1960, 1, 1, 3, -5},            // TAVG
      {1960, 1, 2, 0, -10},           // MFLAG T (trace) is a reading
      {1960, 1, 4, 12, -7},           // TAVG failed a check: (24 - 38) / 2
      {1960, 1, 5, 15, -25},          // TAVG wins over the missing TMAX
      {1960, 1, 7, kMissing, -35},    // PRCP failed a check
      {1960, 1, 11, 33, -10.5},       // no TAVG: (31 - 52) / 2
      {1960, 1, 15, 45, kMissing},    // no TAVG, no TMAX
      {1960, 1, 31, 93, -20.5},
      {1960, 2, 1, 1, 101},
      {1960, 2, 29, 29, 129},         // the leap day
      {1960, 3, 1, 0, kAbsentDay},    // March and April left out
      {1960, 4, 30, 0, kAbsentDay},
      {1960, 5, 1, kMissing, 151},    // no PRCP line that month
      {1960, 5, 31, kMissing, 181},
      {1960, 6, 1, 0, kAbsentDay},
      {1960, 12, 31, 0, kAbsentDay},
      {1961, 1, 31, 0, kAbsentDay},
      {1961, 2, 1, 2, -49},
      {1961, 2, 28, 56, -22},
      {1961, 3, 1, 0, kAbsentDay},    // the field of 29 February is no day
      {1961, 4, 30, 120, 90},
      {1961, 5, 1, 0, kAbsentDay},    // the field of 31 April neither
  });
  // clang-format on
}

TEST(GhcnDaily, MonthLengthsFlagsAndLineShapes) {
  struct Case {
    const char* name;
    std::vector<std::string> lines;
    // An empty list means that the text holds no usable day and must be refused with a FileError;
    // otherwise these are the days to look up.
    std::vector<Day> days;
  };
  // One map serves February of 1961 and of 1964. The 50 given for day 29 is dropped in 1961, so 1
  // March stays absent, and is a reading in 1964.
  std::map<int, std::string> february = dly_days(1, 31, 50);  // 29 to 31 ignored
  std::map<int, std::string> flagged = dly_days(1, 31, 7);
  flagged[1] = dly_day("7", "T  ");  // measurement flag: a reading
  flagged[2] = dly_day("7", "  0");  // source flag: a reading
  flagged[3] = dly_day("7", " X ");  // quality flag: missing
  flagged[4] = dly_day("-9999", "   ");
  // An explicit plus sign is accepted in a value field and gives the same 7 as the days without
  // one.
  flagged[5] = dly_day("+7");
  // In the last case this line loses its final three characters, the blank flags of day 31, and
  // must still give -3 for 31 July. The August line beside it has three blanks too many. Blanks at
  // the end therefore do not count against the 269 columns.
  const std::string july = dly_line(1961, 7, "TAVG", dly_days(1, 31, -3));
  // In the TMAX and TMIN case, day 1 keeps its TAVG of 0, since zero is a reading. On day 2 the
  // quality flag D discards 99, so the mean is (31 - 80) / 2 = -24.5. Day 3 has no TAVG and gives
  // (31 + 0) / 2 = 15.5. Day 4 has no TMIN either, so its temperature is missing. The TAVG line
  // stands between the other two, so the choice cannot be made as the lines come in.
  const Case cases[] = {
      {"31, 30, 29 and 28 days",
       {dly_line(1961, 1, "TAVG", dly_days(1, 31, 1)), dly_line(1961, 2, "TAVG", february),
        dly_line(1961, 4, "TAVG", dly_days(1, 31, 4)), dly_line(1964, 2, "TAVG", february)},
       {{1961, 1, 31, kMissing, 1},
        {1961, 2, 28, kMissing, 50},
        {1961, 3, 1, 0, kAbsentDay},
        {1961, 4, 30, kMissing, 4},
        {1961, 5, 1, 0, kAbsentDay},
        {1964, 2, 29, kMissing, 50},
        {1964, 3, 1, 0, kAbsentDay}}},
      {"flags",
       {dly_line(1961, 3, "PRCP", flagged)},
       {{1961, 3, 1, 7, kMissing},
        {1961, 3, 2, 7, kMissing},
        {1961, 3, 3, kMissing, kMissing},
        {1961, 3, 4, kMissing, kMissing},
        {1961, 3, 5, 7, kMissing}}},
      {"the mean of TMAX and TMIN only where TAVG is missing that day",
       {dly_line(1961, 3, "TMAX", dly_days(1, 31, 31)),
        dly_line(1961, 3, "TAVG", {{1, dly_day("0")}, {2, dly_day("99", " D ")}}),
        dly_line(1961, 3, "TMIN",
                 {{1, dly_day("-80")}, {2, dly_day("-80")}, {3, dly_day("0", "  S")}})},
       {{1961, 3, 1, kMissing, 0},
        {1961, 3, 2, kMissing, -24.5},
        {1961, 3, 3, kMissing, 15.5},
        {1961, 3, 4, kMissing, kMissing}}},
      {"other elements are left aside, whatever they hold",
       {dly_line(1961, 3, "SNWD", dly_days(1, 31, 0)),
        dly_line(1961, 3, "SNOW", {{1, dly_day("abc")}}),
        dly_line(1961, 4, "WT16", dly_days(1, 31, 1))},
       {}},
      {"line ends, empty lines and lines without the blanks at their end",
       {"\xEF\xBB\xBF" + july.substr(0, july.size() - 3) + "\r", "", "   ",
        dly_line(1961, 8, "PRCP", dly_days(1, 31, 9)) + "   \r"},
       {{1961, 7, 31, kMissing, -3}, {1961, 8, 31, 9, kMissing}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::string text;
    for (const auto& line : c.lines) text += line + "\n";
    // Only the case of SNWD, SNOW and WT16 comes here. Its \"abc\" must not cause a conversion
    // error, because values of elements that are not used are not parsed; the complaint is that no
    // day is left.
    if (c.days.empty()) {
      test::expect_error<FileError>(
          [&] { read_text(text, "x.dly"); },
          "The climate file \"x.dly\" holds no day of precipitation or temperature");
      continue;
    }
    expect_days(read_text(text, "x.dly"), c.days);
  }
}

TEST(ClimateCsv, EveryNameOfEachColumn) {
  // One day, 5 January 1961: 1.5 °C and 2 mm (or 1.5 and -0.5 °C as maximum and minimum,
  // whose mean is 0.5 °C).
  struct Case {
    std::string header;
    std::string row;
    // Expected temperature in tenths: 15 for a mean of 1.5 °C, and (15 - 5) / 2 = 5 where the row
    // gives 1.5 and -0.5 as maximum and minimum. Precipitation is 2 mm in each row, hence the
    // fixed 20 in the check.
    double temp;
  };
  std::vector<Case> cases;
  for (const char* date : {"date", "DATE", "Date", "time", "datetime", "timestamp", "day"}) {
    cases.push_back({fmt::format("{},tavg,prcp", date), "1961-01-05,1.5,2", 15});
  }
  // The date takes three fields here, written without leading zeros, so the row has five fields to
  // match the header.
  for (const char* ymd : {"year,month,day", "YEAR,MONTH,DAY", "yr,mon,dd", "yyyy,mo,day"}) {
    cases.push_back({fmt::format("{},tavg,prcp", ymd), "1961,1,5,1.5,2", 15});
  }
  // Case does not matter, and a blank, a hyphen and an underscore between words are equivalent:
  // \"Mean temperature\", \"mean-temperature\" and \"mean_temperature\" name the same column.
  for (const char* mean : {"tavg", "TAVG", "tmean", "temp", "temperature", "t", "tas", "TG",
                           "mean_temperature", "Mean temperature", "mean-temperature", "t_mean",
                           "temperature_2m_mean", "air_temperature"}) {
    cases.push_back({fmt::format("date,{},prcp", mean), "1961-01-05,1.5,2", 15});
  }
  // Each string holds two column names with the comma between them, so the header gets four
  // columns and the row needs four fields.
  for (const char* max_min :
       {"tmax,tmin", "TX,TN", "tasmax,tasmin", "max_temperature,min_temperature",
        "Maximum temperature,Minimum temperature", "temp_max,temp_min"}) {
    cases.push_back({fmt::format("date,{},prcp", max_min), "1961-01-05,1.5,-0.5,2", 5});
  }
  for (const char* prec : {"prcp", "PRCP", "precip", "precipitation", "pr", "rain", "RR", "p",
                           "prec", "ppt", "rainfall", "precipitation_sum"}) {
    cases.push_back({fmt::format("date,tavg,{}", prec), "1961-01-05,1.5,2", 15});
  }
  for (const auto& c : cases) {
    SCOPED_TRACE(c.header);
    const ClimateSeries series = read_text(c.header + "\n" + c.row + "\n");
    ASSERT_EQ(years_of(series), std::vector<std::int32_t>{1961});
    // The days before and after are checked too, so that a row put on the wrong day, or spread
    // over its neighbours, is noticed.
    expect_days(
        series,
        {{1961, 1, 5, 20, c.temp}, {1961, 1, 4, 0, kAbsentDay}, {1961, 1, 6, 0, kAbsentDay}});
  }
}

TEST(ClimateCsv, SeparatorsQuotingAndMissingReadings) {
  // Every text holds the same three days: 30 December 1961 at -3.4 °C and 0.2 mm; 31
  // December with both readings missing; 2 January 1962 at 12.25 °C, no precipitation
  // reading.
  const std::vector<Day> days = {{1961, 12, 30, 2, -34},      {1961, 12, 31, kMissing, kMissing},
                                 {1962, 1, 1, 0, kAbsentDay}, {1962, 1, 2, kMissing, 122.5},
                                 {1962, 1, 3, 0, kAbsentDay}, {1961, 12, 29, 0, kAbsentDay}};
  // In the case with maximum, minimum and mean, 30 December keeps the mean of -3.4 although both
  // others say 29; 31 December has a maximum but no minimum, so its temperature is missing; 2
  // January has no mean and gives (200 + 45) / 2 = 122.5. A row with nothing but empty fields is
  // skipped and not treated as a bad date.
  const std::pair<const char*, std::string> cases[] = {
      {"comma", "date,temp,prcp\n1961-12-30,-3.4,0.2\n1961-12-31,,\n1962-01-02,12.25,NA\n"},
      {"semicolon and decimal comma",
       "date;temp;prcp\r\n1961-12-30;-3,4;0,2\r\n1961-12-31;NA;na\r\n1962-01-02;12,25;\r\n"},
      {"tab and decimal comma",
       "date\ttemp\tprcp\n1961-12-30\t-3,4\t0,2\n1961-12-31\t\t-9999\n1962-01-02\t12,25\t\n"},
      {"quoted fields with separators and quotes inside",
       "\"date\",\"temp\",\"prcp\",\"note\"\n"
       "\"1961-12-30\",\"-3.4\",\"0.2\",\"cold, \"\"dry\"\"\"\n"
       "\"1961-12-31\",\"\",\"\",\"\"\n"
       "\"1962-01-02\",\"12.25\",\"NA\",\"a;b\tc\"\n"},
      {"blanks around fields and quotes",
       "  date , temp ,prcp\n 1961-12-30 ,  \"-3.4\" ,0.2 \n1961-12-31, , \n1962-01-02,12.25 ,\n"},
      {"units in the header",
       "Date (UTC);Temp (°C);Precipitation [mm]\n1961-12-30;-3,4;0,2\n1961-12-31;;\n"
       "1962-01-02;12,25;\n"},
      {"other units spelled",
       "date,temp [degC],prcp (mm/day)\n1961-12-30,-3.4,0.2\n"
       "1961-12-31,,\n1962-01-02,12.25,\n"},
      {"-9999 in any spelling",
       "date,temp,prcp\n1961-12-30,-3.4,0.2\n1961-12-31,-9999.0,-9999\n"
       "1962-01-02,12.25,-9999.00\n"},
      {"year, month and day columns, other columns between",
       "station;year;month;day;temp;prcp\nA;1961;12;30;-3,4;0,2\nA;1961;12;31;;\n"
       "A;1962;1;2;12,25;\n"},
      {"one-digit months and days, empty lines and a row of empty fields",
       "\xEF\xBB\xBF\n\ndate,temp,prcp\n1961-12-30,-3.4,0.2\n\n1961-12-31,,\n"
       "1962-1-2,12.25,\n,,\n"},
      {"the maximum and minimum where the mean is missing",
       "date,tmax,tavg,tmin,prcp\n1961-12-30,29,-3.4,29,0.2\n1961-12-31,3,,,\n"
       "1962-01-02,20,,4.5,\n"},
      {"old Mac line ends and no line end at the end",
       "date,temp,prcp\r1961-12-30,-3.4,0.2\r1961-12-31,,\r1962-01-02,12.25,"},
  };
  for (const auto& [name, text] : cases) {
    SCOPED_TRACE(name);
    const ClimateSeries series = read_text(text);
    // The three days straddle New Year, so each text must be split into two years.
    EXPECT_EQ(years_of(series), (std::vector<std::int32_t>{1961, 1962}));
    expect_days(series, days);
  }
}

TEST(ClimateCsv, FixtureFiles) {
  // On 1 March 1960 the second file has 0 mm and no temperature. The expected kMissing, not
  // kAbsentDay, shows that the precipitation alone is enough for the day to be held.
  const std::pair<const char*, std::vector<Day>> cases[] = {
      {"semicolon_decimal_comma.csv",
       {{1961, 12, 30, 2, -34},
        {1961, 12, 31, kMissing, kMissing},
        {1962, 1, 1, 120, tenths("-0.5")},
        {1962, 1, 2, kMissing, kMissing},
        {1962, 1, 3, 0, kAbsentDay}}},
      {"tab_year_month_day.csv",
       {{1960, 2, 28, 0, -5}, {1960, 2, 29, 35, 6.25}, {1960, 3, 1, 0, kMissing}}},
      {"quoted.csv", {{1961, 7, 1, 0, 152}, {1961, 7, 2, 10, 160}, {1961, 7, 3, 0, kAbsentDay}}},
  };
  for (const auto& [file, days] : cases) {
    SCOPED_TRACE(file);
    expect_days(read_fixture(file), days);
  }
}

TEST(ClimateCsv, UnitsBecomeTenthsByMovingTheDecimalPoint) {
  // The reading must be the number a per-year file writing the tenths gives: the same
  // text conversion, not the value in °C times ten: 0.07 * 10 is 0.7000000000000001, and
  // the cases of two or more decimals below tell the two apart. Every value is a plausible
  // temperature; the non-negative ones are read as precipitation as well.
  const std::pair<const char*, const char*> cases[] = {
      {"12.3", "123"},
      {"-12.3", "-123"},
      {"1.1", "11"},
      {"0.3", "3"},
      {"-0.05", "-0.5"},
      {"7", "70"},
      {"-7", "-70"},
      {"0", "0"},
      {"-0", "-0"},
      {"12.", "120"},
      {".5", "5"},
      {"-.05", "-0.5"},
      {"+2.5", "25"},
      {"0.07", "0.7"},
      {"-0.14", "-1.4"},
      {"23.33", "233.3"},
      {"-4.56", "-45.6"},
      {"0.123456789", "1.23456789"},
      {"-4.56789012345678901", "-45.6789012345678901"},
      {"12.3456789987654321", "123.456789987654321"},
      {"3.3333333333333335", "33.333333333333335"},
      {"2.675", "26.75"},
      {"1.5e1", "150"},
      {"-2.5E-3", "-0.025"},
      {"4e+1", "400"},
      {"007.10", "71.0"},
  };
  for (const auto& [value, tenths_text] : cases) {
    SCOPED_TRACE(value);
    // Each value is read twice, with a decimal point between commas and with a decimal comma
    // between semicolons, and both must end in the same double.
    for (const char* separator : {",", ";"}) {
      std::string field = value;
      // Only the semicolon run swaps the mark. With the comma as separator, an unquoted decimal
      // comma would split the value into two fields. Values without a point, such as \"7\" or
      // \"4e+1\", stay as they are.
      if (*separator == ';' && field.find('.') != std::string::npos) {
        field.replace(field.find('.'), 1, ",");  // the same value with a decimal comma
      }
      // The sign is taken from the text, so \"-0\" also counts as negative and its row gets a
      // precipitation of \"0\".
      const bool negative = field.front() == '-';
      const ClimateSeries series =
          read_text(fmt::format("date{0}tavg{0}prcp\n1961-03-01{0}{1}{0}{2}\n", separator, field,
                                negative ? "0" : field));
      const DailyReadings& r = readings_of(series, 1961);
      // Index 60 is 1 March in a common year: 31 + 28 + 1. EXPECT_EQ treats 0 and -0 as equal, so
      // the sign of a zero is not tested.
      EXPECT_EQ(r.TEMP[60], tenths(tenths_text)) << field;
      EXPECT_EQ(r.PREC[60], negative ? 0.0 : tenths(tenths_text)) << field;
    }
  }
  // The mean of maximum and minimum is taken in tenths.
  const ClimateSeries series = read_text("date,tmax,tmin,prcp\n1961-03-01,10.1,-3.4,0\n");
  // Both values are moved to tenths first and averaged afterwards: (101 - 34) / 2 = 33.5.
  EXPECT_EQ(readings_of(series, 1961).TEMP[60], (tenths("101") + tenths("-34")) / 2);
}

TEST(ClimateSeries, YearsHoldOnlyTheDaysOfTheFile) {
  const ClimateSeries series =
      read_text("date,temp,prcp\n1958-12-31,1,2\n1960-02-29,3,\n1960-03-02,,4\n1962-01-01,5,6\n");
  // 1959 and 1961 lie inside the span of the file but hold no day, so the series has no entry for
  // them.
  EXPECT_EQ(years_of(series), (std::vector<std::int32_t>{1958, 1960, 1962}));
  for (const auto& y : series.years) {
    int held = 0;
    // The loop runs to 366 in common years as well, so the array must have that slot. A day with a
    // missing temperature still counts as held, because kMissing differs from kAbsentDay.
    for (int I = 1; I <= 366; ++I) held += y.readings.TEMP[I] != kAbsentDay ? 1 : 0;
    EXPECT_GE(held, 1) << y.year;
  }
  expect_days(series, {{1958, 1, 1, 0, kAbsentDay},
                       {1958, 12, 30, 0, kAbsentDay},
                       {1958, 12, 31, 20, 10},
                       {1960, 2, 28, 0, kAbsentDay},
                       {1960, 2, 29, kMissing, 30},  // temperature but no precipitation
                       {1960, 3, 1, 0, kAbsentDay},
                       {1960, 3, 2, 40, kMissing},  // and the other way round
                       {1960, 12, 31, 0, kAbsentDay},
                       {1962, 1, 1, 60, 50},
                       {1962, 1, 2, 0, kAbsentDay}});
}

TEST(ClimateSeries, WhatCannotBeReadAsDaysIsRefused) {
  // The kind picks the exception type. The cases use conversion where the text of one field cannot
  // be turned into a number or a date, and file where the fault lies in the table, the order of
  // days, a date that does not exist or the shape of a line.
  enum class Kind { file, conversion };
  struct Case {
    const char* name;
    std::string text;
    Kind kind;
    std::string message;
  };
  const std::string csv_header = "date,tavg,prcp\n";
  const std::string jan = dly_line(1961, 1, "PRCP", dly_days(1, 31, 0));
  // Days 29 to 31 are filled with -9999. Cut to 202 columns the line ends right after the value of
  // day 23, as 21 + 22 * 8 + 5 = 202, so whole days are lost and not just blanks. With one \"9\"
  // appended it has 270 columns and is refused too.
  const std::string feb = dly_line(1961, 2, "PRCP", dly_days(1, 28, 0));
  std::string bad_value = dly_line(1961, 1, "TMAX", dly_days(1, 31, 0));
  // The offset skips the 21 characters of the head and four days of 8 columns. Five characters
  // replace five, so the line keeps its length and only the value itself is wrong; the message
  // quotes it without the leading blanks.
  bad_value.replace(21 + 4 * 8, 5, "  1.5");  // day 5
  std::string bad_year = jan;
  // Offset 11 is column 12, the first of the year. The damaged line comes second in its case,
  // after a sound line has already settled the format.
  bad_year.replace(11, 4, "19x1");
  // Shared ending of the messages about the shape of a .dly line; what comes before it says what
  // is wrong with the particular line.
  const std::string dly_shape =
      " (a line holds the station ID in columns 1-11, the year in 12-15, the month in 16-17, "
      "the element in 18-21, then for each of 31 days a value in 5 columns and 3 flags, 269 "
      "columns in all)";
  // Columns in the messages are 1-based positions in the line. In 1961-01-05,\"1\"0,2 the date
  // takes 10 columns, the comma is column 11, the quotes are 12 and 14, and the stray 0 is column
  // 15. For a repeated or missing column the number counts header fields instead: tmax is column 3
  // of date,prcp,tmax.
  const Case cases[] = {
      // Dates that do not exist, out of order or repeated.
      {"29 February in a common year", csv_header + "1961-02-28,1,1\n1961-02-29,1,1\n", Kind::file,
       "The climate file \"station\" has the date 29.2.1961 on line 3, a day that does not "
       "exist (day.month.year)"},
      {"1900 is a common year", "year;month;day;temp;prcp\n1900;2;29;1;1\n", Kind::file,
       "The climate file \"station\" has the date 29.2.1900 on line 2, a day that does not "
       "exist (day.month.year)"},
      {"31 April", csv_header + "1961-04-31,1,1\n", Kind::file,
       "The climate file \"station\" has the date 31.4.1961 on line 2, a day that does not "
       "exist (day.month.year)"},
      {"month 13", csv_header + "1961-13-01,1,1\n", Kind::file,
       "The climate file \"station\" has the date 1.13.1961 on line 2, a day that does not "
       "exist (day.month.year)"},
      {"day 0", "year,month,day,tavg,prcp\n1961,1,0,1,1\n", Kind::file,
       "The climate file \"station\" has the date 0.1.1961 on line 2, a day that does not "
       "exist (day.month.year)"},
      {"days out of order", csv_header + "1961-01-05,1,1\n\n1961-01-04,1,1\n", Kind::file,
       "The climate file \"station\" has the date 4.1.1961 on line 4 after 5.1.1961 on line "
       "2: the days must follow one another in time"},
      {"years out of order", csv_header + "1962-01-01,1,1\n1961-12-31,1,1\n", Kind::file,
       "The climate file \"station\" has the date 31.12.1961 on line 3 after 1.1.1962 on "
       "line 2: the days must follow one another in time"},
      {"a day repeated", csv_header + "1961-01-05,1,1\n1961-01-05,2,2\n", Kind::file,
       "The climate file \"station\" has the date 5.1.1961 again on line 3 (first on line "
       "2): a file holds each day once"},
      {".dly month 13", dly_line(1961, 13, "PRCP", {}) + "\n", Kind::file,
       "The climate file \"station\" has the month 13 of 1961 on line 1, a month that does "
       "not exist"},
      {".dly months out of order", feb + "\n" + jan + "\n", Kind::file,
       "The climate file \"station\" has the month 1.1961 on line 2 after 2.1961: the "
       "months must follow one another in time"},
      {".dly element repeated in a month", jan + "\n" + dly_line(1961, 1, "TMAX", {}) + "\n" + jan,
       Kind::file,
       "The climate file \"station\" has the PRCP of 1.1961 again on line 3 (first on line 1)"},

      // Columns.
      {"no date column", "station,tavg,prcp\nA,1,1\n", Kind::file,
       "The climate file \"station\" has no date column: one named date (or time, day) "
       "holding the date as YYYY-MM-DD, or three named year, month and day; its header is: "
       "station,tavg,prcp"},
      {"year and month without day", "year;month;tavg;prcp\n", Kind::file,
       "The climate file \"station\" has no date column: one named date (or time, day) "
       "holding the date as YYYY-MM-DD, or three named year, month and day; its header is: "
       "year;month;tavg;prcp"},
      {"no temperature column", "date,snow,prcp\n", Kind::file,
       "The climate file \"station\" has no temperature column: a daily mean in °C (tavg, "
       "tmean, temp, temperature, t, tas...) or both the maximum and the minimum (tmax and "
       "tmin, tx and tn...); its header is: date,snow,prcp"},
      {"tmax without tmin", "date,prcp,tmax\n", Kind::file,
       "The climate file \"station\" has no minimum temperature column (tmin, tn...) to make "
       "the daily mean with its maximum temperature column (column 3); its header is: "
       "date,prcp,tmax"},
      {"no precipitation column", "date\ttavg\tsnow\n", Kind::file,
       "The climate file \"station\" has no precipitation column: daily precipitation in mm "
       "(prcp, precip, precipitation, pr, rain, rr, p...); its header is: date\ttavg\tsnow"},
      {"a column named twice", "date,temp,Temp,prcp\n", Kind::file,
       "The climate file \"station\" names the column temp twice in its header (line 1, "
       "columns 2 and 3): which one to read is not clear"},
      {"temperature in Fahrenheit", "date,temp (°F),prcp\n", Kind::file,
       "The climate file \"station\" gives the column temp in \"°F\" (header, line 1): "
       "temperatures are read in °C and precipitation in mm"},
      {"precipitation in inches", "date,temp,prcp [in]\n", Kind::file,
       "The climate file \"station\" gives the column prcp in \"in\" (header, line 1): "
       "temperatures are read in °C and precipitation in mm"},

      // Rows.
      {"a decimal comma with the comma as separator", csv_header + "1961-01-05,1,5,2\n", Kind::file,
       "The climate file \"station\" has 4 fields on line 2 where its header has 3 (fields "
       "separated by \",\")"},
      {"a short row", "date\ttavg\tprcp\n1961-01-05\t1\n", Kind::file,
       "The climate file \"station\" has 2 fields on line 2 where its header has 3 (fields "
       "separated by tab)"},
      {"a quote not closed", csv_header + "1961-01-05,\"1,2\n", Kind::file,
       "The climate file \"station\" has a quote in column 12 of line 2 that the line does "
       "not close"},
      {"text after a closing quote", csv_header + "1961-01-05,\"1\"0,2\n", Kind::file,
       "The climate file \"station\" has text after the closing quote in column 15 of line 2"},

      // Values.
      {"a temperature that is not a number", csv_header + "1961-01-05,warm,2\n", Kind::conversion,
       "\"warm\" is not a number for the mean temperature in °C (file \"station\", line 2)"},
      {"a quoted decimal comma with the comma as separator", csv_header + "1961-01-05,1,\"2,5\"\n",
       Kind::conversion,
       "\"2,5\" is not a number for the precipitation in mm (file \"station\", line 2)"},
      {"two decimal marks", "date;tavg;prcp\n1961-01-05;1,5;2.5,0\n", Kind::conversion,
       "\"2.5,0\" is not a number for the precipitation in mm (file \"station\", line 2)"},
      {"a date in another form", csv_header + "05.01.1961,1,2\n", Kind::conversion,
       "\"05.01.1961\" is not a date written YYYY-MM-DD (file \"station\", line 2)"},
      {"a year that is not a whole number", "year,month,day,t,p\n1961.5,1,1,1,1\n",
       Kind::conversion,
       "\"1961.5\" is not a whole number for the year (file \"station\", line 2)"},
      {".dly value that is not a whole number", jan + "\n" + bad_value + "\n", Kind::conversion,
       "\"1.5\" is not a whole number for the TMAX of day 5.1.1961 (file \"station\", line 2)"},

      // .dly lines.
      {".dly line cut short", jan + "\n" + feb.substr(0, 202) + "\n", Kind::file,
       "The climate file \"station\" has a line 2 that is not a GHCN-Daily line: it has 202 "
       "columns" +
           dly_shape},
      {".dly line too long", jan + "\n" + feb + "9\n", Kind::file,
       "The climate file \"station\" has a line 2 that is not a GHCN-Daily line: it has 270 "
       "columns" +
           dly_shape},
      {".dly line with a year that is not a number", jan + "\n" + bad_year + "\n", Kind::file,
       "The climate file \"station\" has a line 2 that is not a GHCN-Daily line: it does not "
       "start with a station ID, a year, a month and an element" +
           dly_shape},
      {".dly line of another format", jan + "\n1 2 1961 0 -12\n", Kind::file,
       "The climate file \"station\" has a line 2 that is not a GHCN-Daily line: it does not "
       "start with a station ID, a year, a month and an element" +
           dly_shape},
      {"a second station", jan + "\n" + dly_line(1961, 2, "PRCP", {}, "XYW00099999") + "\n",
       Kind::file,
       "The climate file \"station\" holds a second station, XYW00099999, on line 2 after "
       "XYW00041234: one file is the climate of one station"},

      // Files.
      {"a per-year file", "1 1 1961 0 -12\n2 1 1961 0 -15\n", Kind::file,
       "The climate file \"station\" is a file of one year (a day on each line: day, month, "
       "year, precipitation and temperature), neither a GHCN-Daily file nor a CSV table with a "
       "header"},
      {"an empty file", "\xEF\xBB\xBF\r\n \r\n", Kind::file,
       "The climate file \"station\" holds no day: it is empty"},
      {"a header without rows", "date,tavg,prcp\n\n", Kind::file,
       "The climate file \"station\" holds no day of precipitation or temperature"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Wrapped in a lambda so that the reading happens inside expect_error, where the exception can
    // be caught and compared.
    const auto read = [&] { read_text(c.text, "station"); };
    if (c.kind == Kind::conversion) {
      test::expect_error<ConversionError>(read, c.message);
    } else {
      test::expect_error<FileError>(read, c.message);
    }
  }
}

// ---------------------------------------------------------------------------------------
// The same readings written as a per-year file, a .dly file and a CSV table give the same
// model year.

ARRAY30 corrections() {
  // The same four values go into both sides of each comparison, so a difference between two model
  // years can come only from the readings.
  ARRAY30 P;
  P[26] = 1.02;
  P[27] = -0.3;
  P[28] = 0.9;
  P[29] = 0.1;
  return P;
}

// A day's readings in hundredths, nullopt for a missing reading.
struct Hundredths {
  // Integers keep the generated year exact: each format's text is written from the same whole
  // number of hundredths, so no rounding enters before the readers see it.
  std::optional<int> prec, temp;
};

// A year of readings that shows what the conversion does: a cold spell below zero, all ten
// last digits, missing readings of either kind, a dry spell. With `whole_tenths` every value
// is a whole number of tenths, as a .dly file holds them; else temperatures have a digit
// more, so that the text of a CSV value has two decimals, where moving the decimal point
// and multiplying by ten part ways.
std::vector<Hundredths> year_of_readings(int days, bool whole_tenths) {
  std::vector<Hundredths> year;
  for (int d = 1; d <= days; ++d) {
    Hundredths h;
    // Day 1 gives 373 - 1500 = -1127, that is -11.27 °C.
    h.temp = (d * 373) % 4001 - 1500;  // -15.00 .. 25.00 °C
    // The remainder takes the sign of the value in C++, so this cuts towards zero: -1127 % 10 is
    // -7 and the result is -1120.
    if (whole_tenths) *h.temp -= *h.temp % 10;
    // Both 130 and 970 are multiples of ten, so precipitation is in whole tenths in either mode:
    // day 8 gives 1040 % 970 = 70, or 0.70 mm.
    h.prec = d % 7 == 0 ? 0 : (d * 130) % 970;
    // The resets come last, because the lines above dereference the optional. No day loses both
    // readings, since 17 * 23 = 391 lies beyond the end of the year.
    if (d % 17 == 0) h.temp.reset();
    if (d % 23 == 0) h.prec.reset();
    year.push_back(h);
  }
  return year;
}

// `value` hundredths written with `decimals` places after the point (0 for whole tenths),
// divided by 10 (tenths) or 100 (whole units); `missing` for a missing reading.
std::string decimal_text(const std::optional<int>& value, int scale, const char* missing) {
  if (!value) return missing;
  // Sign and magnitude are handled apart because integer division would lose the sign of small
  // values: -5 / 100 is 0, yet the text has to be \"-0.05\".
  const int v = std::abs(*value);
  const char* sign = *value < 0 ? "-" : "";
  // With scale 10, -1120 becomes \"-112\" and -1127 becomes \"-112.7\".
  if (scale == 10) {
    return v % 10 == 0 ? fmt::format("{}{}", sign, v / 10)
                       : fmt::format("{}{}.{}", sign, v / 10, v % 10);
  }
  // Two decimals are always written, with a leading zero where needed: -1127 gives \"-11.27\" and
  // 70 gives \"0.70\".
  return fmt::format("{}{}.{:02}", sign, v / 100, v % 100);
}

std::string tenths_text(const std::optional<int>& value) {
  // The per-year file and the .dly file mark a missing reading with the same -9999, so both use
  // this text.
  return decimal_text(value, 10, "-9999");
}

std::string date_text(int year, int d, const char* form) {
  using namespace std::chrono;
  // The reverse of day_of, with d starting at 1: day 60 of 1961 is 1 March.
  const year_month_day date{sys_days{std::chrono::year{year} / January / 1} +
                            std::chrono::days{d - 1}};
  // The arguments are always day, month, year, and the form may reorder them by index, as
  // \"{2:04}-{1:02}-{0:02}\" does to get 1961-03-01. The form is a parameter and not a constant,
  // hence fmt::runtime.
  return fmt::format(fmt::runtime(form), static_cast<unsigned>(date.day()),
                     static_cast<unsigned>(date.month()), year);
}

std::string per_year_file(int year, const std::vector<Hundredths>& days) {
  std::string text;
  // The length of the vector decides where the file ends, so a shorter vector gives a year that
  // stops early.
  for (int d = 1; d <= static_cast<int>(days.size()); ++d) {
    const Hundredths& h = days[static_cast<std::size_t>(d - 1)];
    text += fmt::format("{} {} {}\r\n", date_text(year, d, "{} {} {}"), tenths_text(h.prec),
                        tenths_text(h.temp));
  }
  return text;
}

std::string dly_file(int year, const std::vector<Hundredths>& days) {
  std::string text;
  // Turns a day of the month into an index into the year: 1 February is 31 + 1 - 1 = 31. The
  // vector must cover the whole calendar year, because each of the twelve months is read in full.
  int before = 0;  // days of the months before
  for (unsigned month = 1; month <= 12; ++month) {
    const std::chrono::year_month_day_last last{std::chrono::year{year} /
                                                std::chrono::month{month} / std::chrono::last};
    const int length = static_cast<int>(static_cast<unsigned>(last.day()));
    std::map<int, std::string> prcp, tavg;
    for (int d = 1; d <= length; ++d) {
      const Hundredths& h = days[static_cast<std::size_t>(before + d - 1)];
      // The flags here and on the next line fill only the measurement and source places. The
      // middle one, the quality flag, has to stay blank, or the reader would take the values as
      // missing.
      prcp[d] = dly_day(tenths_text(h.prec), "  7");
      tavg[d] = dly_day(tenths_text(h.temp), "H S");
    }
    // TAVG is written before PRCP; the months must ascend, while the elements of one month need no
    // fixed order.
    text += dly_line(year, static_cast<int>(month), "TAVG", tavg) + "\n" +
            dly_line(year, static_cast<int>(month), "PRCP", prcp) + "\n";
    before += length;
  }
  return text;
}

// Semicolons, a decimal comma for the temperature and a point for the precipitation.
std::string csv_file(int year, const std::vector<Hundredths>& days) {
  std::string text = "date;temperature (°C);precipitation (mm)\r\n";
  for (int d = 1; d <= static_cast<int>(days.size()); ++d) {
    const Hundredths& h = days[static_cast<std::size_t>(d - 1)];
    std::string temp = decimal_text(h.temp, 100, "NA");
    // Swapping the mark is possible only because semicolons separate the fields. \"NA\" has no
    // point and passes unchanged.
    std::replace(temp.begin(), temp.end(), '.', ',');
    // A missing precipitation is an empty field while a missing temperature is \"NA\", so both
    // spellings are covered in one file.
    text += fmt::format("{};{};{}\r\n", date_text(year, d, "{2:04}-{1:02}-{0:02}"), temp,
                        decimal_text(h.prec, 100, ""));
  }
  return text;
}

TEST(ClimateSeries, TheSameYearFromEveryFormatIsTheSameModelYear) {
  for (const int year : {1960, 1961}) {
    for (const bool whole_tenths : {true, false}) {
      SCOPED_TRACE(fmt::format("{}, {}", year, whole_tenths ? "whole tenths" : "hundredths"));
      // Holds the number of days, 366 or 365, and serves both as the size of the generated year
      // and as the year length given to the model functions.
      const int LEAP_YEAR = is_leap(year) ? 366 : 365;
      const std::vector<Hundredths> days = year_of_readings(LEAP_YEAR, whole_tenths);
      TextReader per_year(per_year_file(year, days), fmt::format("site{}.cli", year));
      const ClimateYear expected = read_climate_year(per_year, LEAP_YEAR, corrections());
      // Makes sure the reference covers the full year before anything is compared with it.
      ASSERT_EQ(expected.M, LEAP_YEAR);

      std::vector<std::pair<std::string, std::string>> files = {
          {"station.csv", csv_file(year, days)}};
      // A .dly value must be a whole number of tenths, so this format joins only when the readings
      // were generated that way.
      if (whole_tenths) files.emplace_back("station.dly", dly_file(year, days));
      for (const auto& [name, text] : files) {
        SCOPED_TRACE(name);
        const ClimateSeries series = read_text(text, name);
        // A fatal check, because years[0] is used right after it and must exist.
        ASSERT_EQ(years_of(series), std::vector<std::int32_t>{year});
        EXPECT_EQ(
            climate_year_from_readings(series.years[0].readings, LEAP_YEAR, corrections(), name),
            expected);
      }
    }
  }
}

TEST(ClimateSeries, AYearThatStopsEarlyIsAPerYearFileThatStopsEarly) {
  // The file ends in the middle of the year: its last 20 days (a long end gap) or its
  // last 5 days (bridged) are days the file does not hold.
  for (const int held : {345, 360}) {
    SCOPED_TRACE(held);
    const std::vector<Hundredths> days = year_of_readings(held, false);
    TextReader per_year(per_year_file(1961, days), "site1961.cli");
    const ClimateYear expected = read_climate_year(per_year, 365, corrections());
    const ClimateSeries series = read_text(csv_file(1961, days));
    // Days that are not in the file must not create a second year, and years[0] below needs the
    // one that is.
    ASSERT_EQ(series.years.size(), 1u);
    EXPECT_EQ(climate_year_from_readings(series.years[0].readings, 365, corrections(), "x"),
              expected);
    // Checks the reference itself, to show that the two lengths really take different paths: the
    // year is cut to 345 days in one case and filled up to 365 in the other. Day 345 is a multiple
    // of 23 and so has no precipitation reading, yet it still counts as the last day.
    EXPECT_EQ(expected.M, held == 345 ? 345 : 365);
  }
}

}  // namespace
}  // namespace lignara
