#include "io/daily_file.h"

#include <gtest/gtest.h>

#include <string>

#include "base/error.h"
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

}  // namespace
}  // namespace lignara
