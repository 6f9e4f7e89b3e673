#include "io/result_csv.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>
#include <vector>

#include "test_util.h"

namespace lignara {
namespace {

TEST(ShortestText, ReadsBackToTheSameDouble) {
  const double values[] = {0.0,     -0.0,   0.1,      1.0 / 3.0, 123456789.125, 1e-7,
                           -2.5e300, 5e-324, 0.30000000000000004,  1.7976931348623157e308};
  for (const double v : values) {
    const std::string text = shortest_text(v);
    SCOPED_TRACE(text);
    EXPECT_EQ(std::strtod(text.c_str(), nullptr), v);
    EXPECT_EQ(std::signbit(std::strtod(text.c_str(), nullptr)), std::signbit(v));
  }
  EXPECT_EQ(shortest_text(0.1), "0.1");
  EXPECT_EQ(shortest_text(3.0), "3");
  EXPECT_EQ(shortest_text(std::numeric_limits<double>::quiet_NaN()), "nan");
  EXPECT_EQ(shortest_text(-std::numeric_limits<double>::infinity()), "-inf");
}

TEST(ResultCsv, DailyTableHasOneRowPerModelledDayOnTheCalendarDay) {
  Rara50Days year;
  year.YEAR = 1961;
  year.NU = 2;  // the series starts on 3 January
  year.M = 2;
  year.TBEG = 12.0;
  year.TEM[1] = -1.5;
  year.TEM[2] = 0.1;
  year.PRE[2] = 2.25;
  year.GR_DOUBLE[1] = 1.0 / 3.0;
  year.LIMIT_FACTOR[1] = LimitFactor::temp;
  year.LIMIT_FACTOR[2] = LimitFactor::both;
  const std::vector<Rara50Days> years{year};
  const std::vector<std::string> lines = test::split_lines(format_daily_csv(years));
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0],
            "year,day,temperature,precipitation,soil_moisture,infiltration,transpiration,"
            "thawed_depth,growth_rate,moisture_response,temperature_response,solar_factor,"
            "cumulative_growth,temperature_sum,season_start_sum,limiting_factor");
  EXPECT_EQ(lines[1], "1961,3,-1.5,0,0,0,0,0,0.3333333333333333,0,0,0,0,0,12,temp");
  EXPECT_EQ(lines[2], "1961,4,0.1,2.25,0,0,0,0,0,0,0,0,0,0,12,both");
}

TEST(ResultCsv, SummaryHasARowPerProcessedYear) {
  INTEGER100 years_array;
  REAL100 index, chronology, index_std, chronology_std;
  YearResults results;
  years_array[1] = 1961;
  years_array[2] = 1963;  // 1962 had no climate: it has no row
  index[1] = 0.5;
  index[2] = 1.5;
  chronology[1] = 0.782;
  chronology[2] = 1.218;
  index_std[1] = -0.7071067811865475;
  index_std[2] = 0.7071067811865475;
  chronology_std[2] = 1e-17;
  results.BGROWTH1[1] = 120;
  results.EGROWTH1[1] = 250;
  results.DURGROWTH[1] = 130;
  results.VCR[2] = 41.125;
  const std::string csv = format_summary_csv(
      2, {years_array, index, chronology, index_std, chronology_std}, results);
  const std::vector<std::string> lines = test::split_lines(csv);
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0],
            "year,model_index,chronology,model_index_std,chronology_std,temperature_sum_day,"
            "season_start,season_end,season_length,temperature_sum_min,temperature_sum_start,"
            "cumulative_growth");
  EXPECT_EQ(lines[1], "1961,0.5,0.782,-0.7071067811865475,0,0,120,250,130,0,0,0");
  EXPECT_EQ(lines[2], "1963,1.5,1.218,0.7071067811865475,1e-17,0,0,0,0,0,0,41.125");
}

}  // namespace
}  // namespace lignara
