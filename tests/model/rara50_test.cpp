#include "model/rara50.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <limits>
#include <memory>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "base/error.h"
#include "model/daylength.h"
#include "model/rara50_guards.h"
#include "model/season_search.h"
#include "plain_year.h"
#include "test_util.h"

namespace lignara {
namespace {

using test::plain_year;
using test::run;
using test::set_days;
using test::Year;

// A season that can be followed by hand with the real solar factor of latitude 56:
// -5 deg C up to day 119, 20 deg C on days 120..239, -5 deg C afterwards; temperature
// sums over 5 days, Tbeg 50, Vcr 0.04.
//   Sums: day 121 = -15 + 40 = 25, day 122 = -10 + 60 = 50, day 123 = -5 + 80 = 75.
//   DAYTMIN: first sum above 5 * T1 = 25 is day 122 (50). Start: first sum above 50 on
//   a day above T1 is day 123 (TEMTBEG 75).
//   End: days 240 and 241 have rate 0. On day 241 the candidate end 240 is withdrawn,
//   because the sum of day 241 (3 * 20 - 2 * 5 = 50) reaches Tbeg again; on day 242 the
//   candidate 241 is final (sum of day 242 = 25, later sums lower).
//   Water: 1 mm of rain on days 10..14 and 5 mm carried in; the release on day 122 is
//   0.6 * 10 = 6 mm, of which C1 = 0.7 enters the soil: moisture of day 123 =
//   (500 * 0.3 + 4.2) / 500. Rain of 2 mm on days 300..309 lies after the season.
TEST(RARA50, SeasonOfAWarmPeriodCheckedByHand) {
  auto in = plain_year();
  in->K[9] = 5;
  in->P[22] = 50;
  in->PC[1] = 0.04;
  in->PC1_TB = 0.04;
  in->TOTAL_PRECIN = 5;
  DAYLENGTH(56, 365, in->DL);
  set_days(in->TEM, 1, 119, -5);
  set_days(in->TEM, 120, 239, 20);
  set_days(in->TEM, 240, 365, -5);
  set_days(in->PRE, 10, 14, 1);
  set_days(in->PRE, 300, 309, 2);

  const auto y = run(*in);
  const Rara50Result& r = y->result;
  const Rara50Days& d = y->days;

  EXPECT_EQ(r.DAYTMIN, 122);
  EXPECT_EQ(r.TEMTMIN, 50);
  EXPECT_EQ(r.BEG_GR1, 123);
  EXPECT_EQ(r.TEMTBEG, 75);
  EXPECT_EQ(r.END_GR1, 241);
  EXPECT_EQ(d.ENDDEP, 241);

  // Both responses are 1 in the warm period, so the rate is the solar factor; days 240
  // and 241 add 0.
  double season = 0;
  for (int i = 123; i <= 239; ++i) season += in->DL[i];
  EXPECT_EQ(r.GR_MIDDLE, season);
  EXPECT_EQ(r.GROWTH_RATE, season);
  EXPECT_EQ(d.CUMULITIVE_RATE[122], 0);
  EXPECT_EQ(d.CUMULITIVE_RATE[123], in->DL[123]);
  EXPECT_EQ(d.CUMULITIVE_RATE[241], season);
  EXPECT_EQ(d.CUMULITIVE_RATE[242], 0);

  EXPECT_EQ(d.PRE[122], 0.6 * 10.0);
  EXPECT_EQ(d.MOISTURE[122], 0.3);
  const double season_moisture = (500 * 0.3 + 0.7 * 6.0) / 500;
  EXPECT_DOUBLE_EQ(d.MOISTURE[123], season_moisture);
  EXPECT_DOUBLE_EQ(r.PINIM, season_moisture);
  EXPECT_EQ(r.TOTAL_PRECOUT, 20);
  EXPECT_EQ(r.SNOW_LAST, 0);

  EXPECT_EQ(d.LIMIT_FACTOR[150], LimitFactor::both);  // both responses 1
  EXPECT_EQ(d.LIMIT_FACTOR[50], LimitFactor::temp);   // cold: temperature response 0
}

TEST(RARA50, SeasonRules) {
  struct Case {
    const char* name;
    std::vector<std::pair<int, int>> warm;  // days at the warm temperature
    double warm_tem;
    double vcr;
    int beg, end, enddep;
    double gr_middle;
  };
  const Case cases[] = {
      // A two-day dip below Vcr on days 150, 151 makes day 150 a candidate end, withdrawn
      // because later days reach Tbeg again; the season ends on day 200.
      {"mid-season dip", {{100, 149}, {152, 199}}, 15, 0.5, 100, 200, 200, 98},
      // A warm last day withdraws every candidate; the end follows the latest one
      // (tested on day 364: candidate 363) and never becomes final.
      {"withdrawn to the end", {{100, 199}, {365, 365}}, 15, 0.5, 100, 363, 0, 100},
      // The end test waits until day BEG + 15: the season lasts at least 15 days.
      {"minimum length", {{100, 104}}, 15, 0.5, 100, 114, 114, 5},
      // 7.5 deg C: temperature response 0.5, not below Vcr; the sum 7.5 never exceeds
      // Tbeg, so there is no start and the end test starts on day 15.
      {"no start day", {{1, 20}}, 7.5, 0.5, 0, 21, 21, 10},
      // No start and no growth: the end test fires on its first day, 15; the season of
      // days 1..14 has days, so GR_MIDDLE is their sum 0, not PC1_TB.
      {"no start, no growth", {}, 15, 0.5, 0, 14, 14, 0},
      // No rate is ever below a Vcr <= 0: no end, no season day; GR_MIDDLE is PC1_TB.
      {"Vcr not positive", {{100, 199}}, 15, -0.25, 100, 0, 0, -0.25},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto in = plain_year();
    for (const auto& [from, to] : c.warm) set_days(in->TEM, from, to, c.warm_tem);
    in->PC[1] = c.vcr;
    in->PC1_TB = c.vcr;
    // 1 mm a day, none of it reaching the soil (C1 = 0), so the moisture stays on the
    // plateau while TOTAL_PRECOUT counts the days from the season's last day on.
    in->P[16] = 0;
    set_days(in->PRE, 1, 365, 1.0);
    const auto y = run(*in);
    const Rara50Result& r = y->result;
    EXPECT_EQ(r.BEG_GR1, c.beg);
    EXPECT_EQ(r.END_GR1, c.end);
    EXPECT_EQ(y->days.ENDDEP, c.enddep);
    EXPECT_EQ(r.GR_MIDDLE, c.gr_middle);
    EXPECT_EQ(r.TEMTBEG, c.beg == 0 ? 0 : c.warm_tem);
    if (c.end == 0) {
      EXPECT_EQ(r.GROWTH_RATE, 0);
      for (int i = 1; i <= 365; ++i) ASSERT_EQ(y->days.CUMULITIVE_RATE[i], 0) << i;
      // All of the year's precipitation, with the spring release of day BEG - 1 (60 % of
      // the BEG - 1 mm before it) in place of that day's 1 mm.
      EXPECT_DOUBLE_EQ(r.TOTAL_PRECOUT, c.beg > 1 ? 364 + 0.6 * (c.beg - 1) : 365);
    } else {
      EXPECT_EQ(r.GROWTH_RATE, c.gr_middle);
      EXPECT_EQ(y->days.CUMULITIVE_RATE[c.end], c.gr_middle);
      EXPECT_EQ(y->days.CUMULITIVE_RATE[c.end + 1], 0);
      if (c.beg > 1) {
        EXPECT_EQ(y->days.CUMULITIVE_RATE[c.beg - 1], 0);
      }
      EXPECT_EQ(r.TOTAL_PRECOUT, 365 - c.end + 1);  // days END_GR1..M
      EXPECT_GE(c.end, c.beg + 14);
    }
  }
}

TEST(RARA50, MoistureHeldBeforeTheSeasonAndAfterAFinalEndOnly) {
  // Drainage of 0.1 % a day; warm days 100..199 give the season 100..200. Heavy rain on
  // days 50 and 250 reaches the soil only where the balance applies.
  for (const bool withdrawn : {false, true}) {
    SCOPED_TRACE(withdrawn ? "candidate withdrawn" : "final end");
    auto in = plain_year();
    in->P[21] = 0.001;
    set_days(in->TEM, 100, 199, 15);
    if (withdrawn) in->TEM[365] = 15;
    in->PRE[50] = 30;
    in->PRE[250] = 30;
    const auto y = run(*in);
    const Rara50Days& d = y->days;
    for (int i = 1; i <= 99; ++i) ASSERT_EQ(d.MOISTURE[i], 0.3) << i;
    // Day 99 releases 60 % of the 30 mm of day 50; 0.7 of it enters the soil.
    EXPECT_DOUBLE_EQ(d.MOISTURE[100], (500 * 0.3 + 0.7 * (0.6 * 30) - 500 * 0.3 * 0.001) / 500);
    EXPECT_LT(d.MOISTURE[201], d.MOISTURE[200]);
    if (!withdrawn) {
      EXPECT_EQ(d.ENDDEP, 200);
      for (int i = 202; i <= 365; ++i) ASSERT_EQ(d.MOISTURE[i], d.MOISTURE[201]) << i;
      EXPECT_EQ(y->result.PINIM, d.MOISTURE[201]);
    } else {
      // Without a final end the balance goes on: the rain of day 250 raises the moisture
      // of day 251, and drainage lowers it again.
      EXPECT_EQ(d.ENDDEP, 0);
      EXPECT_GT(d.MOISTURE[251], d.MOISTURE[250]);
      EXPECT_LT(d.MOISTURE[300], d.MOISTURE[251]);
    }
  }
}

TEST(RARA50, SpringReleaseOnTheDayBeforeTheSeasonStart) {
  struct Case {
    int first_warm_day;  // 0: no warm day, no season start
    int released_day;    // 0: no day replaced
  };
  const Case cases[] = {{50, 49}, {2, 1}, {1, 0}, {0, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.first_warm_day);
    auto in = plain_year();
    if (c.first_warm_day > 0) set_days(in->TEM, c.first_warm_day, 365, 15);
    set_days(in->PRE, 1, 365, 1.0);
    in->P[11] = 100;  // Pmax above the release
    in->TOTAL_PRECIN = 10;
    const auto y = run(*in);
    const Rara50Days& d = y->days;
    EXPECT_EQ(y->result.BEG_GR1, c.first_warm_day);
    for (int i = 1; i <= 365; ++i) {
      if (i == c.released_day) {
        // 60 % of the carried-in 10 mm plus the 1 mm of each day before it.
        const double total = 10.0 + c.released_day;
        ASSERT_EQ(d.PRE[i], 0.6 * total);
      } else {
        ASSERT_EQ(d.PRE[i], 1.0) << i;
      }
    }
    if (c.released_day > 0) {
      // The release is the first water the soil receives: it sets the season's first
      // moisture.
      const int b = c.first_warm_day;
      for (int i = 1; i <= b - 1; ++i) ASSERT_EQ(d.MOISTURE[i], 0.3) << i;
      EXPECT_DOUBLE_EQ(d.MOISTURE[b], (500 * 0.3 + 0.7 * d.PRE[b - 1]) / 500);
    }
  }
}

TEST(RARA50, LastDayKeepsTheUnscaledSolarFactorAndRepeatsTheMoistureResponse) {
  // The soil thaws slowly (K[1] = 1, 0.15 mm a day from day 12), so the depth factor
  // is small at the year's end while the moisture response itself is 1: W1 = W2 = 0 and
  // W3 = 1 put every positive moisture on the plateau.
  for (const int M : {365, 366, 200}) {
    SCOPED_TRACE(M);
    auto in = plain_year(M);
    in->K[1] = 1;
    in->P[7] = 0;
    in->P[8] = 0.01;
    in->P[9] = 0;
    in->P[17] = 0;
    in->P[18] = 0;
    in->P[19] = 1;
    in->P[5] = 2;
    in->P[31] = 0.5;
    in->DL.fill(0.8);
    set_days(in->TEM, 1, 366, 15);
    const auto y = run(*in);
    const Rara50Days& d = y->days;
    for (int i = 1; i <= M - 1; ++i) ASSERT_EQ(d.DL[i], 0.4) << i;
    EXPECT_EQ(d.DL[M], 0.8);
    EXPECT_GT(d.DEP[M - 1], 0);
    EXPECT_LT(d.DEP[M - 1], 500 * 0.5);
    EXPECT_EQ(d.SM_DOUBLE[M - 1], d.DEP[M - 1] / 500);
    EXPECT_EQ(d.GR_DOUBLE[M - 1], d.SM_DOUBLE[M - 1] * 0.4);
    if (M == 200) {
      // A short series: the last day's response has no depth factor.
      EXPECT_EQ(d.SM_DOUBLE[M], 1);
      EXPECT_EQ(d.GR_DOUBLE[M], 0.8);
    } else {
      EXPECT_EQ(d.SM_DOUBLE[M], d.SM_DOUBLE[M - 1]);
      EXPECT_EQ(d.GR_DOUBLE[M], d.SM_DOUBLE[M - 1] * 0.8);
    }
  }
}

TEST(RARA50, FrozenSoilDaysHaveNoMoistureResponse) {
  // K[1] = 1 and no 11-day window reaches Tm: the soil stays frozen all year.
  auto in = plain_year();
  in->K[1] = 1;
  in->P[7] = 1e9;
  set_days(in->TEM, 101, 365, 15);
  set_days(in->PRE, 1, 365, 3);
  const auto y = run(*in);
  const Rara50Days& d = y->days;
  EXPECT_EQ(d.MM, 365);
  for (int i = 1; i <= 365; ++i) {
    ASSERT_EQ(d.DEP[i], 0) << i;
    ASSERT_EQ(d.SM_DOUBLE[i], 0) << i;
    ASSERT_EQ(d.GR_DOUBLE[i], 0) << i;
    ASSERT_EQ(d.MOISTURE[i], 0.3) << i;  // frozen: the moisture does not change
  }
  EXPECT_EQ(d.LIMIT_FACTOR[50], LimitFactor::both);   // cold: both responses 0
  EXPECT_EQ(d.LIMIT_FACTOR[150], LimitFactor::prec);  // warm: moisture limits
}

TEST(RARA50, ThawStart) {
  struct Case {
    const char* name;
    int M;
    double tm;
    std::vector<std::pair<std::pair<int, int>, double>> tem;  // day ranges and values
    int mm;
  };
  const Case cases[] = {
      {"Tm 0: first window whatever its sum", 365, 0, {{{1, 366}, -20}}, 11},
      {"Tm negative", 365, -5, {{{1, 366}, -20}}, 11},
      {"first window reaches Tm exactly", 365, 11, {{{1, 366}, 1}}, 11},
      {"no window reaches Tm", 365, 11.5, {{{1, 366}, 1}}, 365},
      {"window of days 50..60", 365, 11, {{{50, 366}, 1}}, 60},
      {"late window", 365, 22, {{{354, 366}, 2}}, 364},
      // Warm values after the series must not count: the window ends at day M.
      {"nothing past day M", 200, 50, {{{201, 366}, 100}}, 200},
      {"series shorter than a window", 8, 0, {}, 8},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto in = plain_year(c.M);
    in->K[1] = 1;
    in->P[7] = c.tm;
    in->P[8] = 2;
    for (const auto& [range, value] : c.tem) set_days(in->TEM, range.first, range.second, value);
    const auto y = run(*in);
    const Rara50Days& d = y->days;
    EXPECT_EQ(d.MM, c.mm);
    for (int i = 1; i <= c.mm; ++i) ASSERT_EQ(d.DEP[i], 0) << i;
    if (c.mm < c.M) {
      // The first thaw day is driven by the temperature of the last frozen day.
      const double first = 2 * d.TEM[c.mm];
      EXPECT_EQ(d.DEP[c.mm + 1], first > 0 ? first : 0);
    }
  }
}

TEST(RARA50, ThawedDepthRefreezesAndStopsAtTheRootDepth) {
  auto in = plain_year();
  in->K[1] = 1;
  in->P[7] = 0;  // thaw from day 12
  in->P[8] = 2;
  in->P[9] = 0.01;
  in->TEM[11] = 10;
  in->TEM[12] = -50;
  in->TEM[13] = 1000;
  const auto y = run(*in);
  const Rara50Days& d = y->days;
  EXPECT_EQ(d.DEP[12], 20);   // 0 + exp(0) * 2 * 10
  EXPECT_EQ(d.DEP[13], 0);    // 20 + exp(-0.2) * 2 * -50 < 0
  EXPECT_EQ(d.DEP[14], 500);  // 0 + 2 * 1000, beyond the root depth
  EXPECT_EQ(d.DEP[15], 500);  // 0 deg C on day 14: unchanged
}

TEST(RARA50, SnowStoreMeltAndSeparateCapsOfRainAndMelt) {
  // Snow at or below 0 deg C; 1 mm of melt per degree above it; Pmax 8 mm; all rain
  // passes the crown (C1 = 1). Initial store 2 mm.
  //   days 1..3: -5 deg C, 4 mm of snow each: store 2 -> 6 -> 10 -> 14
  //   day 4: 10 deg C melts 10 mm (store 4), of which 8 enter the soil; 20 mm of rain,
  //          of which 8 enter: the soil receives 16 mm = 2 * Pmax on one day
  //   day 5: 10 deg C would melt 10 mm but only the 4 mm stored remain
  auto in = plain_year();
  in->K[4] = 1;
  in->P[25] = 0;
  in->P[23] = 2;
  in->P[16] = 1;
  in->P[11] = 8;
  set_days(in->TEM, 1, 3, -5);
  set_days(in->TEM, 4, 365, 10);
  set_days(in->PRE, 1, 3, 4);
  in->PRE[4] = 20;
  in->TEM[200] = 15;  // the season starts on day 200: the moisture is held until then
  const auto y = run(*in);
  const Rara50Days& d = y->days;
  const double snow[] = {2, 6, 10, 14, 4, 0, 0};
  for (int i = 1; i <= 7; ++i) EXPECT_EQ(d.SNOW[i], snow[i - 1]) << i;
  const double melt[] = {0, 0, 0, 8, 4, 0};
  for (int i = 1; i <= 6; ++i) EXPECT_EQ(d.XM[i], melt[i - 1]) << i;
  // Snowfall counts as rain entering the soil as well.
  EXPECT_EQ(d.K6[1], 4);
  EXPECT_EQ(d.K6[4], 8);
  EXPECT_EQ(d.SMOIST[4], 500 * 0.3 + 16);
  EXPECT_EQ(y->result.SNOW_LAST, 0);

  // A store that survives the year goes to the next year.
  set_days(in->TEM, 4, 365, -1);
  EXPECT_EQ(run(*in)->result.SNOW_LAST, 14 + 20);

  // Without snow melting there is no store after day 1 and no melt water.
  in->K[4] = 0;
  const auto no_snow = run(*in);
  EXPECT_EQ(no_snow->days.SNOW[1], 2);
  for (int i = 2; i <= 365; ++i) ASSERT_EQ(no_snow->days.SNOW[i], 0) << i;
  for (int i = 1; i <= 364; ++i) ASSERT_EQ(no_snow->days.XM[i], 0) << i;
  EXPECT_EQ(no_snow->result.SNOW_LAST, 0);
}

TEST(RARA50, MoistureBoundsFromDayTwoOn) {
  auto in = plain_year();
  in->P[10] = 0.9;  // W0 above W4
  const auto y = run(*in);
  EXPECT_EQ(y->days.MOISTURE[1], 0.9);
  EXPECT_EQ(y->days.MOISTURE[2], 0.45);
  in->P[10] = 0.01;  // below W1
  EXPECT_EQ(run(*in)->days.MOISTURE[2], 0.05);
}

TEST(RARA50, TemperatureSumPeriod) {
  struct Case {
    const char* name;
    int k9;
    double t1, tbeg;
    int daytmin, beg;
  };
  // -5 deg C on days 1..9, 0 deg C from day 10.
  const Case cases[] = {
      // K[9] beyond the year: every sum is 0, so only a negative T1 makes a day count
      // for DAYTMIN (day 1: 0 > 400 * -1) and only a negative Tbeg lets a season start
      // (first day warmer than T1).
      {"K9 > M", 400, 5, 10, 0, 0},
      {"K9 > M, negative T1 and Tbeg", 400, -1, -1, 1, 10},
      {"K9 = 0", 0, 5, 10, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto in = plain_year();
    in->K[9] = c.k9;
    in->P[1] = c.t1;
    in->P[22] = c.tbeg;
    set_days(in->TEM, 1, 9, -5);
    const auto y = run(*in);
    for (int i = 1; i <= 365; ++i) ASSERT_EQ(y->days.TOTAL_TEMP[i], 0) << i;
    EXPECT_EQ(y->result.DAYTMIN, c.daytmin);
    EXPECT_EQ(y->result.TEMTMIN, 0);
    EXPECT_EQ(y->result.BEG_GR1, c.beg);
  }

  // A 3-day sum: days before day 3 keep 0; the temperature correction P[6] comes first.
  auto in = plain_year();
  in->K[9] = 3;
  in->P[6] = 1;
  in->TEM[1] = 1;
  in->TEM[2] = 2;
  in->TEM[3] = 4;
  const auto y = run(*in);
  EXPECT_EQ(y->days.TOTAL_TEMP[2], 0);
  EXPECT_EQ(y->days.TOTAL_TEMP[3], 2 + 3 + 5);
  EXPECT_EQ(y->days.TOTAL_TEMP[4], 3 + 5 + 1);
}

TEST(RARA50, RootDepthMustBePositive) {
  ARRAY30 P;
  P[13] = 500;
  EXPECT_NO_THROW(check_root_depth(P));
  for (const double depth : {0.0, -5.0}) {
    P[13] = depth;
    test::expect_error<ArithmeticError>(
        [&] { check_root_depth(P, "site.par"); },
        fmt::format("Root depth must be positive: P[13] is {} in the file \"site.par\"", depth));
  }
  auto in = plain_year();
  in->P[13] = 0;
  Year y;
  test::expect_error<ArithmeticError>(
      [&] { compute_rara50(*in, y.days, y.result); },
      "Root depth must be positive: P[13] is 0 in the model year 1961");
}

TEST(RARA50, OverflowIsAnArithmeticError) {
  auto in = plain_year();
  set_days(in->TEM, 1, 365, 20);
  in->P[14] = 0.12;
  in->P[15] = 1000;  // exp(20000) overflows
  Year y;
  // The overflowing transpiration dries the soil; 0 * infinity on a later day is an
  // invalid operation too. The message names the first kind raised and the year.
  test::expect_error<ArithmeticError>([&] { compute_rara50(*in, y.days, y.result); },
                                      testing::HasSubstr("growth model of the year 1961"));
}

// A solar coefficient computed once by the caller gives the same year, to the bit, as the
// model scaling the factor itself; an overflowing one is the year's arithmetic error.
TEST(RARA50, PrescaledSolarFactorGivesTheSameYear) {
  auto in = plain_year();
  set_days(in->TEM, 100, 250, 15);
  DAYLENGTH(56, in->M, in->DL);
  in->P[31] = 0.93;
  const auto own = run(*in);
  ARRAY366 scaled;
  scale_solar_factor(in->DL, in->M, in->P[31], scaled);
  Rara50YearCache cache;
  cache.DL_SCALED = &scaled;
  const auto given = run(*in, cache);
  EXPECT_EQ(given->result.GR_MIDDLE, own->result.GR_MIDDLE);
  EXPECT_EQ(given->days.DL, own->days.DL);
  EXPECT_EQ(given->days.GR_DOUBLE, own->days.GR_DOUBLE);
  EXPECT_EQ(own->days.DL[in->M], in->DL[in->M]);  // the last day carries no coefficient

  in->P[31] = 1e308;
  in->DL.fill(10.0);
  Year y;
  EXPECT_THROW(compute_rara50(*in, y.days, y.result), ArithmeticError);
}

// The season searches find the days of a threshold by halving over the peaks of the
// caller's temperature sums. They must find the days the model finds by looking at every
// day: on a spring with a cold snap (the sums cross thresholds twice), a late warm return,
// thresholds that equal a sum exactly, and thresholds no day or every day reaches.
TEST(RARA50, SumPeaksFindTheSameSeasonDays) {
  auto in = plain_year();
  set_days(in->TEM, 1, 365, -5);
  set_days(in->TEM, 81, 90, 12);
  set_days(in->TEM, 91, 100, -2);
  set_days(in->TEM, 101, 200, 15);
  set_days(in->TEM, 201, 210, 3);
  set_days(in->TEM, 211, 220, 14);
  in->K[9] = 5;
  in->PC[1] = 0.5;
  ARRAY366 sums;
  temperature_sums(in->TEM, in->M, in->K[9], sums);
  Rara50SumPeaks peaks;
  sum_peaks(sums, in->M, peaks);
  for (const double tbeg : {10.0, 50.0, 60.0, 70.0, 75.0, 1e9, -1e9}) {
    for (const double t1 : {5.0, 12.0, 13.0, 14.5}) {
      for (const bool all_days : {true, false}) {
        SCOPED_TRACE(fmt::format("Tbeg {} T1 {} all days {}", tbeg, t1, all_days));
        in->P[22] = tbeg;
        in->P[1] = t1;
        in->all_days = all_days;
        const auto own = run(*in);
        Rara50YearCache cache;
        cache.TOTAL_TEMP = &sums;
        cache.PEAKS = &peaks;
        const auto searched = run(*in, cache);
        EXPECT_EQ(searched->result.DAYTMIN, own->result.DAYTMIN);
        EXPECT_EQ(searched->result.BEG_GR1, own->result.BEG_GR1);
        EXPECT_EQ(searched->result.END_GR1, own->result.END_GR1);
        EXPECT_EQ(searched->days.ENDDEP, own->days.ENDDEP);
        EXPECT_EQ(searched->result.GR_MIDDLE, own->result.GR_MIDDLE);
        EXPECT_EQ(searched->result.TEMTBEG, own->result.TEMTBEG);
      }
    }
  }
  // The peaks leave out what no threshold can exceed.
  ARRAY366 gaps = sums;
  gaps[1] = gaps[3] = std::numeric_limits<double>::quiet_NaN();
  sum_peaks(gaps, in->M, peaks);
  EXPECT_EQ(peaks.RISE[3], peaks.RISE[2]);
  EXPECT_EQ(peaks.FALL[3], peaks.FALL[4]);
  EXPECT_EQ(peaks.RISE[1], -std::numeric_limits<double>::infinity());
}

TEST(RARA50, RefusesSeriesOutsideOneToThreeHundredSixtySixDays) {
  Year y;
  EXPECT_THROW(compute_rara50(*plain_year(0), y.days, y.result), Error);
  EXPECT_THROW(compute_rara50(*plain_year(367), y.days, y.result), Error);
}

// A year computed for its yearly results alone leaves out the days whose moisture is held
// and the series only the daily table shows. It must give the same yearly results to the
// bit, and fail exactly when the full computation fails, also when a failure lies on a
// day it would leave out.
TEST(RARA50, YearlyResultsAloneAreTheSameAndFailTheSame) {
  struct Case {
    const char* name;
    bool fails;
    void (*change)(Rara50Input&);
  };
  const Case cases[] = {
      {"a season with snow and rain", false, [](Rara50Input&) {}},
      {"soil thaw", false, [](Rara50Input& in) { in.K[1] = 1; }},
      {"a withdrawn season end", false, [](Rara50Input& in) { set_days(in.TEM, 240, 242, 20); }},
      {"no season start", false, [](Rara50Input& in) { set_days(in.TEM, 1, 365, -5); }},
      {"transpiration overflows before the season", true,
       [](Rara50Input& in) {
         // exp(30 * 30) overflows on a day whose water is discarded; exp(20 * 30) in the
         // season does not.
         in.TEM[20] = 30;
         in.P[15] = 30;
       }},
      {"a parameter beyond the bounds that allow leaving days out", false,
       [](Rara50Input& in) { in.P[11] = 1e300; }},
      {"infiltration overflows after the season", true,
       [](Rara50Input& in) {
         in.P[16] = 1e300;
         in.PRE[300] = 1e10;
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto in = plain_year();
    in->K[4] = 1;
    in->K[9] = 5;
    in->P[14] = 0.12;
    in->P[21] = 0.004;
    in->P[22] = 50;
    in->PC[1] = 0.04;
    set_days(in->TEM, 1, 365, -5);
    set_days(in->TEM, 120, 239, 20);
    set_days(in->PRE, 1, 365, 1.5);
    DAYLENGTH(56, in->M, in->DL);
    c.change(*in);

    Year full;
    std::string full_error;
    try {
      compute_rara50(*in, full.days, full.result);
    } catch (const ArithmeticError& e) {
      full_error = e.what();
    }
    in->all_days = false;
    Year yearly;
    EXPECT_EQ(!full_error.empty(), c.fails) << full_error;
    if (!full_error.empty()) {
      test::expect_error<ArithmeticError>([&] { compute_rara50(*in, yearly.days, yearly.result); },
                                          full_error);
      continue;
    }
    compute_rara50(*in, yearly.days, yearly.result);
    const Rara50Result& a = full.result;
    const Rara50Result& b = yearly.result;
    EXPECT_EQ(a.GR_MIDDLE, b.GR_MIDDLE);
    EXPECT_EQ(a.BEG_GR1, b.BEG_GR1);
    EXPECT_EQ(a.END_GR1, b.END_GR1);
    EXPECT_EQ(a.PINIM, b.PINIM);
    EXPECT_EQ(a.GROWTH_RATE, b.GROWTH_RATE);
    EXPECT_EQ(a.TOTAL_PRECOUT, b.TOTAL_PRECOUT);
    EXPECT_EQ(a.TEMTMIN, b.TEMTMIN);
    EXPECT_EQ(a.TEMTBEG, b.TEMTBEG);
    EXPECT_EQ(a.DAYTMIN, b.DAYTMIN);
    EXPECT_EQ(a.SNOW_LAST, b.SNOW_LAST);
  }
}

TEST(RARA50, ReusedStorageStartsAfresh) {
  auto first = plain_year();
  first->K[1] = 1;
  first->K[4] = 1;
  first->P[23] = 40;
  set_days(first->TEM, 60, 250, 15);
  set_days(first->PRE, 1, 365, 2);
  auto second = plain_year(200);
  set_days(second->TEM, 100, 150, 15);

  auto reused = std::make_unique<Year>();
  compute_rara50(*first, reused->days, reused->result);
  compute_rara50(*second, reused->days, reused->result);
  const auto fresh = run(*second);
  EXPECT_EQ(reused->result.GR_MIDDLE, fresh->result.GR_MIDDLE);
  EXPECT_EQ(reused->result.END_GR1, fresh->result.END_GR1);
  EXPECT_EQ(reused->days.SNOW, fresh->days.SNOW);
  EXPECT_EQ(reused->days.MOISTURE, fresh->days.MOISTURE);
  EXPECT_EQ(reused->days.SMOIST, fresh->days.SMOIST);
  EXPECT_EQ(reused->days.CUMULITIVE_RATE, fresh->days.CUMULITIVE_RATE);
  EXPECT_EQ(reused->days.TOTAL_TEMP, fresh->days.TOTAL_TEMP);
  EXPECT_EQ(reused->days.DEP, fresh->days.DEP);
}

}  // namespace
}  // namespace lignara
