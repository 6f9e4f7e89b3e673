#include "io/daily_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <span>
#include <string>
#include <vector>

#include "base/error.h"
#include "model/daylength.h"
#include "model/rara50.h"
#include "plain_year.h"
#include "temp_folder.h"
#include "test_util.h"

namespace lignara {
namespace {

DailyLine sample_line() {
  DailyLine l;
  l.YEAR = 1961;
  l.DAY = 100;
  l.TEM = -3.5;
  l.PRE = 3.5;
  l.MOISTURE = 0.5;
  l.K6 = 2.45;
  l.TR = 1.25;
  l.DEP = 250;
  l.GR_DOUBLE = 0.12346;
  l.SM_DOUBLE = 0.5;
  l.GRTEMP = 1;
  l.DL = 0.75;
  l.CUMULITIVE_RATE = 12.5;
  l.TOTAL_TEMP = 123.45;
  l.TBEG = 150;
  l.LIMIT_FACTOR = "prec";
  return l;
}

std::string format(const DailyLine& line) {
  FixedWriter w;
  append_daily_line(w, line);
  return w.str();
}

TEST(DailyFile, HeaderIsTheQuotedLineOf127Characters) {
  EXPECT_EQ(kDailyHeader.size(), 127u);
  EXPECT_EQ(kDailyHeader,
            "year   t    Tem      Prec    sm     f(pre) tran   Dep     Gr       Grw       GrT    "
            "Solar   Cumul  Total_temp Tbeg limit factor");
}

TEST(DailyFile, ColumnsOfADataLine) {
  const std::string line = format(sample_line());
  ASSERT_EQ(line.size(), 121u + 2);
  EXPECT_EQ(line.substr(121), "\r\n");
  struct Field {
    int first_column, last_column;  // 1-based, inclusive
    const char* text;
  };
  const Field fields[] = {
      {1, 4, "1961"},          {5, 8, " 100"},       {9, 9, " "},          {10, 17, "   -3.50"},
      {18, 25, "    3.50"},    {26, 33, "   0.500"}, {34, 41, "    2.45"}, {42, 47, "  1.25"},
      {48, 55, "  250.00"},    {56, 63, "  0.1235"}, {64, 64, " "},        {65, 72, "  0.5000"},
      {73, 73, " "},           {74, 81, "  1.0000"}, {82, 89, "    0.75"}, {90, 97, "   12.50"},
      {98, 107, "    123.45"}, {108, 113, "   150"}, {114, 117, "    "},   {118, 121, "prec"},
  };
  for (const auto& f : fields) {
    EXPECT_EQ(line.substr(static_cast<std::size_t>(f.first_column - 1),
                          static_cast<std::size_t>(f.last_column - f.first_column + 1)),
              f.text)
        << "columns " << f.first_column << "-" << f.last_column;
  }
}

TEST(DailyFile, LimitFactorBothEndsInColumn121AndTbegIsRounded) {
  DailyLine l = sample_line();
  l.LIMIT_FACTOR = "both";
  l.TBEG = 150.6;
  const std::string line = format(l);
  EXPECT_EQ(line.substr(107, 14), "   151    both");
  EXPECT_EQ(line.size(), 121u + 2);
}

// The date and the day's climate are read by their columns; a value wider than its
// column would merge with the column before it ("   22.30100000.00").
TEST(DailyFile, ADateOrClimateValueTooWideForItsColumnIsRefused) {
  const std::string tail =
      " (daily table, day 100 of 1961: check the climate up to that day and the station "
      "corrections of the parameter file)";
  struct Case {
    const char* name;
    void (*change)(DailyLine&);
    std::string message;
  };
  const Case cases[] = {
      {"precipitation", [](DailyLine& l) { l.PRE = 100000; },
       "The value 100000.00 is too wide for the column Prec of 8 characters: it would run into "
       "the column before it and shift the rest of its line" +
           tail},
      {"temperature", [](DailyLine& l) { l.TEM = -12345.6; },
       "The value -12345.60 is too wide for the column Tem of 8 characters: it would run into "
       "the column before it and shift the rest of its line" +
           tail},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    DailyLine l = sample_line();
    c.change(l);
    FixedWriter w;
    w.text("kept");
    test::expect_error<Error>([&] { append_daily_line(w, l); }, c.message);
    EXPECT_EQ(w.str().substr(0, 4), "kept") << "what was written before the line stays";
  }
  // Exactly the width still fits, as the columns stay in place.
  DailyLine full = sample_line();
  full.PRE = 99999.99;
  EXPECT_EQ(format(full).substr(17, 8), "99999.99");
}

TEST(DailyFile, TooWideValueWidensItsFieldAndShiftsTheRest) {
  DailyLine l = sample_line();
  l.TR = 1234.5;
  const std::string line = format(l);
  EXPECT_EQ(line.substr(41, 7), "1234.50");
  EXPECT_EQ(line.substr(48, 8), "  250.00");
  EXPECT_EQ(line.substr(118), "prec\r\n");
  EXPECT_EQ(line.size(), 122u + 2);
}

using test::plain_year;
using test::run;
using test::set_days;
using test::Year;

// The lines of a written file, each with its CR, as a line-by-line reader sees them.
std::vector<std::string> read_lines(const std::filesystem::path& file) {
  return test::split_lines(test::read_file(file), "\n");
}

// Three years as a run computes them: the daily table gets its header once, then the
// days of each year (1959 and 1961 have 365 days, 1960 has 366); the run's daily sums
// collect every year's responses, and a 365-day year leaves day 366 unchanged.
TEST(DailyFile, ThreeYearsFillTheDailyTableAndTheDailySums) {
  test::TempFolder folder;
  const auto file = folder.path() / "site rate 1959 - 1961.dat";
  ARRAY366 GRW, GRT;
  double PINIM_CARRIED = 0.3;
  double SNOW_CARRIED = 0;
  double TOTAL_PRECIN = 0;
  double GRW1_expected = 0, GRT1_expected = 0, GRW366_expected = 0;
  std::vector<Year> years;
  years.reserve(3);
  for (const int year : {1959, 1960, 1961}) {
    const int M = year == 1960 ? 366 : 365;
    auto in = plain_year(M);
    in->YEAR = year;
    in->P[10] = PINIM_CARRIED;
    in->P[23] = SNOW_CARRIED;
    in->P[21] = 0.001;
    in->K[4] = 1;
    set_days(in->TEM, 1, 366, -3);
    set_days(in->TEM, 100, 250, 15);
    in->TEM[1] = 7.5;  // temperature response 0.5 on day 1
    set_days(in->PRE, 1, 366, 1.5);
    in->P[16] = 0.1;  // infiltration about balances drainage: moisture near the plateau
    DAYLENGTH(56, M, in->DL);
    in->TOTAL_PRECIN = TOTAL_PRECIN;
    const auto expected = run(*in);

    Year& y = years.emplace_back();
    compute_rara50(*in, y.days, y.result);
    accumulate_rara50_days(y.days, GRW, GRT);
    const Rara50Result& r = y.result;
    EXPECT_EQ(r.GR_MIDDLE, expected->result.GR_MIDDLE);
    GRW1_expected += expected->days.SM_DOUBLE[1];
    GRT1_expected += expected->days.GRTEMP[1];
    if (M == 366) GRW366_expected += expected->days.SM_DOUBLE[366];
    PINIM_CARRIED = r.PINIM;
    SNOW_CARRIED = r.SNOW_LAST;
    TOTAL_PRECIN = r.TOTAL_PRECOUT;
  }
  EXPECT_EQ(GRW[1], GRW1_expected);
  EXPECT_EQ(GRT[1], GRT1_expected);
  EXPECT_EQ(GRT[1], 1.5);
  EXPECT_EQ(GRW[366], GRW366_expected);
  EXPECT_GT(GRW[366], 0);

  std::vector<Rara50Days> days;
  for (const Year& y : years) days.push_back(y.days);
  write_daily_table(file, days);
  const auto lines = read_lines(file);
  ASSERT_EQ(lines.size(), 1u + 365 + 366 + 365);
  EXPECT_EQ(lines[0], std::string(kDailyHeader) + "\r");
  EXPECT_EQ(lines[1].substr(0, 8), "1959   1");
  EXPECT_EQ(lines[365].substr(0, 8), "1959 365");
  EXPECT_EQ(lines[366].substr(0, 8), "1960   1");
  EXPECT_EQ(lines[731].substr(0, 8), "1960 366");
  EXPECT_EQ(lines.back().substr(0, 8), "1961 365");
  for (const auto& line : lines) ASSERT_EQ(line.back(), '\r');

  // A new run starts the table anew.
  write_daily_table(file, std::span<const Rara50Days>(&days.front(), 1));
  EXPECT_EQ(read_lines(file).size(), 1u + 365);
}

TEST(DailyFile, DailyTableLinesOfAYear) {
  test::TempFolder folder;
  const auto file = folder.path() / "daily.dat";
  auto in = plain_year(300);
  in->NU = 10;  // the series starts on day 11 of the calendar year
  in->P[22] = 150.6;
  in->TEM[5] = 15;
  Year y;
  compute_rara50(*in, y.days, y.result);
  write_daily_table(file, std::span<const Rara50Days>(&y.days, 1));
  const auto lines = read_lines(file);
  ASSERT_EQ(lines.size(), 301u);
  // Day 5 (calendar day 15): 15 deg C, moisture 0.3, both responses 1, solar factor 1.
  // No day starts a season, so the season runs from day 1 to the end found on day 15
  // (day 14): day 5 is its first growing day, cumulative growth 1. Tbeg written as 151.
  EXPECT_EQ(y.result.END_GR1, 14);
  EXPECT_EQ(lines[5],
            "1961  15    15.00    0.00   0.300    0.00  0.00  500.00  1.0000   1.0000   1.0000"
            "    1.00    1.00     15.00   151    both\r");
  EXPECT_EQ(lines[1].substr(0, 8), "1961  11");
  EXPECT_EQ(lines[300].substr(0, 8), "1961 310");
  EXPECT_EQ(lines[1].substr(117), "temp\r");
}

}  // namespace
}  // namespace lignara
