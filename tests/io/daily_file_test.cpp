#include "io/daily_file.h"

#include <gtest/gtest.h>

#include <string>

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
