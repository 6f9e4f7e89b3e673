#include "run/statistics.h"

#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <span>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "base/error.h"
#include "demo_site.h"
#include "run/growth.h"
#include "run/program_state.h"
#include "run/recording_view.h"
#include "test_util.h"

namespace lignara {
namespace {

using test::Call;
using test::RecordingView;

// A series with the given first values; the places after them, up to the 20th, hold
// `rest`, so that a routine that writes beyond N shows up.
REAL100 series(std::initializer_list<double> values, double rest = 0.0) {
  REAL100 a(20);
  a.fill(rest);
  int i = 1;
  for (double v : values) a[i++] = v;
  return a;
}

Call label(StatLabel l, std::string text, Rgb colour) {
  return Call::label_set(l, std::move(text), colour);
}

TEST(StatisticLabelText, CutsTheFifteenDigitTextToFiveCharacters) {
  struct Case {
    double value;
    char separator;
    const char* expected;
  };
  const Case cases[] = {
      {0.98765, '.', "0.987"},  // cut, not rounded to 0.988
      {4.0 / 7.0 * 100.0, '.', "57.14"},
      {-0.5234, '.', "-0.52"},  // the minus sign counts among the five
      {1.0, '.', "1"},
      {0.0, '.', "0"},
      {-0.0, '.', "0"},
      {100.0, '.', "100"},
      {0.523456789, '.', "0.523"},
      {0.98765, ',', "0,987"},
      {1.5e-7, '.', "1.5e-"},  // scientific notation is cut like any other text
  };
  for (const Case& c : cases) {
    EXPECT_EQ(statistic_label_text(c.value, c.separator), c.expected) << c.value;
  }
}

TEST(ComparisonColour, BetterGreenWorseRedEqualBlack) {
  struct Case {
    double value, previous;
    bool higher_is_better;
    Rgb expected;
  };
  const Case cases[] = {
      {0.5, 0.4, true, Rgb::green},  {0.4, 0.5, true, Rgb::red},  {0.5, 0.5, true, Rgb::black},
      {0.4, 0.5, false, Rgb::green}, {0.5, 0.4, false, Rgb::red}, {0.0, 0.0, false, Rgb::black},
      {-0.3, 0.0, true, Rgb::red},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(comparison_colour(c.value, c.previous, c.higher_is_better), c.expected)
        << c.value << " after " << c.previous;
  }
}

TEST(Middle, ComputedMeanIsWrittenOutAndTheIndexAveragesOne) {
  REAL100 index = series({}, 7.0);
  double mean_out = -1.0;
  MIDDLE(3, series({2.0, 4.0, 6.0}), 99.0, index, mean_out, 0);
  EXPECT_EQ(mean_out, 4.0);
  EXPECT_EQ(index[1], 0.5);
  EXPECT_EQ(index[2], 1.0);
  EXPECT_EQ(index[3], 1.5);
  EXPECT_EQ(index[4], 7.0);  // beyond N left as it was
}

TEST(Middle, StoredMeanLeavesMeanOutAndIgnoresTheRunsOwnMean) {
  REAL100 index;
  double mean_out = 7.5;
  MIDDLE(3, series({2.0, 4.0, 6.0}), 2.0, index, mean_out, 1);
  EXPECT_EQ(mean_out, 7.5);
  EXPECT_EQ(index[1], 1.0);
  EXPECT_EQ(index[2], 2.0);
  EXPECT_EQ(index[3], 3.0);
}

TEST(Middle, NoYearsOrZeroMeanIsAnArithmeticError) {
  struct Case {
    std::int32_t N;
    REAL100 growth;
    double mean_in;
    std::int32_t mean_rates;
    const char* message_part;
  };
  const Case cases[] = {
      {0, series({1.0}), 1.0, 0, "no years"},
      {0, series({1.0}), 1.0, 1, "no years"},
      {2, series({1.0, -1.0}), 1.0, 0, "mean model growth of the 2 years is 0"},
      {2, series({1.0, 2.0}), 0.0, 1, "stored mean growth (parameter 24) is 0"},
  };
  for (const Case& c : cases) {
    REAL100 index;
    double mean_out = 5.0;
    test::expect_error<ArithmeticError>(
        [&] { MIDDLE(c.N, c.growth, c.mean_in, index, mean_out, c.mean_rates); },
        testing::AllOf(testing::HasSubstr(c.message_part), testing::HasSubstr("Division by zero")));
    EXPECT_EQ(mean_out, 5.0);  // an unusable mean never reaches the saved parameters
  }
}

TEST(Deviation, SampleStandardDeviationAndUntouchedTail) {
  REAL100 norm = series({}, 9.0);
  DEVIATION(series({1.0, 2.0, 3.0, 4.0}), 4, norm);
  // Divisor N - 1: sqrt(5 / 3); with N it would be sqrt(5 / 4) and -1.3416...
  EXPECT_DOUBLE_EQ(norm[1], -1.161895003862225);
  EXPECT_DOUBLE_EQ(norm[2], -0.3872983346207417);
  EXPECT_DOUBLE_EQ(norm[3], 0.3872983346207417);
  EXPECT_DOUBLE_EQ(norm[4], 1.161895003862225);
  EXPECT_EQ(norm[5], 9.0);

  // Output into the input array: the routine works on its own copy.
  REAL100 a = series({1.0, 3.0});
  DEVIATION(a, 2, a);
  EXPECT_DOUBLE_EQ(a[1], -std::sqrt(0.5));
  EXPECT_DOUBLE_EQ(a[2], std::sqrt(0.5));
}

TEST(Deviation, ConstantSeriesStandardisesToZero) {
  REAL100 norm = series({}, 9.0);
  DEVIATION(series({1.5, 1.5, 1.5}), 3, norm);
  EXPECT_EQ(norm[1], 0.0);
  EXPECT_EQ(norm[2], 0.0);
  EXPECT_EQ(norm[3], 0.0);
}

TEST(Deviation, FewerThanTwoYearsIsAnArithmeticError) {
  REAL100 norm = series({}, 9.0);
  EXPECT_THROW(DEVIATION(series({1.0}), 0, norm), ArithmeticError);
  test::expect_error<ArithmeticError>([&] { DEVIATION(series({1.0}), 1, norm); },
                                      testing::HasSubstr("at least two years"));
  EXPECT_EQ(norm[1], 9.0);
}

// The first N values of a series, as the comparisons take them.
std::span<const double> first(const REAL100& a, std::int32_t N) {
  return over(a, YearSet::all(N));
}

TEST(Correlation, IdenticalSeries) {
  const REAL100 s = series({0.9, 1.2, 0.8, 1.1});
  const Comparison c = compare(first(s, 4), first(s, 4));
  EXPECT_EQ(c.C_COEF, 1.0);
  EXPECT_EQ(c.RMSE, 0.0);
  EXPECT_EQ(c.SYNCH, 75.0);  // (N - 1) / N: 3 changes over 4 years
}

TEST(Correlation, CoefficientAndRmse) {
  const REAL100 x = series({1.0, 2.0, 3.0, 4.0});
  const REAL100 y = series({1.0, 3.0, 2.0, 5.0});
  // NUMERATOR 5.5, X_1 5, Y_1 8.75: 5.5 / sqrt(43.75), the root of the product.
  const double c = CORRELATION(first(x, 4), first(y, 4));
  EXPECT_EQ(c, 5.5 / std::sqrt(43.75));
  EXPECT_DOUBLE_EQ(c, 0.8315218406202999);
  EXPECT_EQ(RMSE(first(x, 4), first(y, 4)), std::sqrt(0.75));  // divisor N
  EXPECT_EQ(CORRELATION(first(series({1.0, 2.0, 3.0}), 3), first(series({3.0, 2.0, 1.0}), 3)),
            -1.0);
}

// A calibration span is the same comparison as the series cut to those years.
TEST(Correlation, OverASpanOfYears) {
  const REAL100 model = series({5.0, 1.0, 2.0, 3.0, 4.0, -7.0});
  const REAL100 chron = series({0.0, 1.0, 3.0, 2.0, 5.0, 9.0});
  const YearSet span{2, 5};
  EXPECT_EQ(span.count(), 4);
  const Comparison c = compare(over(model, span), over(chron, span));
  EXPECT_EQ(c.C_COEF, 5.5 / std::sqrt(43.75));
  EXPECT_EQ(c.RMSE, std::sqrt(0.75));
  EXPECT_EQ(c.SYNCH, 2.0 / 4.0 * 100.0);
  EXPECT_TRUE(over(model, YearSet{3, 2}).empty());
  EXPECT_THROW(over(model, YearSet{0, 3}), Error);
  EXPECT_THROW(over(model, YearSet{99, 101}), Error);
}

TEST(Correlation, SeriesWithoutSpreadOrYearsIsAnArithmeticError) {
  const REAL100 flat = series({1.0, 1.0, 1.0});
  const REAL100 rising = series({1.0, 2.0, 3.0});
  test::expect_error<ArithmeticError>(
      [&] { CORRELATION(first(flat, 3), first(rising, 3)); },
      "Invalid floating point operation in the correlation (CORRELATION): the model index or the "
      "chronology has no spread over the 3 years (the same value in every year)");
  EXPECT_THROW(CORRELATION({}, {}), ArithmeticError);
  EXPECT_THROW(RMSE({}, {}), ArithmeticError);
  EXPECT_THROW(SYNCHRONICITY({}, {}), ArithmeticError);
  EXPECT_THROW(CORRELATION(first(flat, 3), first(rising, 2)), Error);
}

TEST(SameToRounding, OnlyRoundingNoiseCountsAsTheSameValue) {
  struct Case {
    const char* name;
    std::vector<double> series;
    bool same;
  };
  const double ulp = std::ldexp(1.0, -52);
  const Case cases[] = {
      {"no years", {}, true},
      {"one year", {0.7}, true},
      {"exactly equal", {1.25, 1.25, 1.25}, true},
      {"a few ulps apart", {1.0, 1.0 + ulp, 1.0 - ulp / 2, 1.0 + 3 * ulp}, true},
      {"1e-10 apart", {2.0, 2.0 + 2e-10}, true},
      {"equal negatives to rounding", {-3.0, -3.0 * (1 + 4 * ulp)}, true},
      {"zeros", {0.0, -0.0, 0.0}, true},
      {"1e-8 apart", {1.0, 1.0 + 1e-8}, false},
      {"an index that varies", {0.98, 1.02, 1.0}, false},
      {"tiny values varying by themselves", {0.0, 1e-300}, false},
      {"opposite signs", {-1.0, 1.0}, false},
      {"huge values of opposite sign", {-1e308, 1e308}, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(same_to_rounding(c.series), c.same) << c.name;
  }
}

// Every day of every year the same temperature and precipitation: every season grows the
// same, and the model index is the same in every year, but for rounding it is 1 -
// 3e-16 rather than 1, and neither it nor its mean is exact in binary. That index was
// compared as one with a spread of rounding noise (r about 1e-16, in a run that completed);
// it is refused as an index that does not vary.
class ConstantWeather : public test::DemoSiteTest {
 protected:
  // The demo's climate files from 1961 to `last`, replaced by 2 mm and 15 degC on every day.
  void make_weather_constant(int last) const {
    constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    for (int year = 1961; year <= last; ++year) {
      std::string text;
      for (int month = 1; month <= 12; ++month) {
        const int days = kDays[month - 1] + (month == 2 && year % 4 == 0 ? 1 : 0);
        for (int day = 1; day <= days; ++day) {
          text += fmt::format("{:3d}{:3d} {:4d}     20    150\r\n", day, month, year);
        }
      }
      test::write_file(dir() / "climate" / fmt::format("demo{}.cli", year), text);
    }
  }
};

TEST_F(ConstantWeather, AnIndexVaryingByRoundingAloneIsRefusedAsConstant) {
  make_weather_constant(1990);
  ProgramState state;
  RecordingView view;
  test::expect_error<ArithmeticError>(
      [&] { GROWTH(inputs(1990), state, view); },
      "The model index is 1 in every year, so it cannot be compared with the chronology "
      "(CORRELATION)");
  EXPECT_TRUE(view.of_kind(Call::Kind::set_label).empty());
  // The fixture shows the fault: the comparison alone would not refuse this index, its mean
  // not being exact in binary, and would give a correlation of rounding noise.
  const YearSet all = YearSet::all(state.NUM);
  const Comparison noise = compare(over(state.ANOTHER_GR_MIDDLE, all), over(state.GR_INI, all));
  EXPECT_LT(std::fabs(noise.C_COEF), 1e-12);
}

TEST(Synchronicity, CountsAgreementsOverTheNumberOfYears) {
  struct Case {
    const char* name;
    std::int32_t N;
    REAL100 chron, model;
    double expected;
  };
  REAL100 rising;
  for (int i = 1; i <= 30; ++i) rising[i] = i;
  const Case cases[] = {
      // unchanged and rising both count as not falling: 2 of 2 changes agree
      {"tie against rise", 3, series({1, 1, 1}), series({1, 2, 3}), 2.0 / 3.0 * 100.0},
      {"tie against fall", 3, series({3, 2, 2}), series({3, 2, 1}), 1.0 / 3.0 * 100.0},
      {"both fall", 3, series({3, 2, 1}), series({5, 4, 3}), 2.0 / 3.0 * 100.0},
      {"four of six changes", 7, series({1, 2, 3, 4, 5, 6, 7}), series({1, 2, 3, 4, 5, 4, 3}),
       4.0 / 7.0 * 100.0},
      {"full agreement over 30 years", 30, rising, rising, 29.0 / 30.0 * 100.0},
      {"one year", 1, series({1}), series({2}), 0.0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(SYNCHRONICITY(first(c.chron, c.N), first(c.model, c.N)), c.expected) << c.name;
  }
}

// The labels: captions cut to five characters with the separator in force, each coloured
// against the comparison before, in the order Label1, Label3, Label2.
TEST(PublishComparison, CaptionsAndColoursAgainstThePreviousComparison) {
  struct Case {
    const char* name;
    Comparison now, previous;
    char separator;
    std::vector<Call> expected;
  };
  const Comparison first_run{5.5 / std::sqrt(43.75), 4.0 / 7.0 * 100.0, std::sqrt(0.75)};
  const Case cases[] = {
      {"after a reset",
       first_run,
       {},
       '.',
       {label(StatLabel::Label1, "0.831", Rgb::green), label(StatLabel::Label3, "0.866", Rgb::red),
        label(StatLabel::Label2, "57.14%", Rgb::green)}},
      {"worse on every count",
       {-1.0, 20.0, 1.632993161855452},
       first_run,
       '.',
       {label(StatLabel::Label1, "-1", Rgb::red), label(StatLabel::Label3, "1.632", Rgb::red),
        label(StatLabel::Label2, "20%", Rgb::red)}},
      {"better on every count",
       {0.9, 60.0, 0.5},
       first_run,
       '.',
       {label(StatLabel::Label1, "0.9", Rgb::green), label(StatLabel::Label3, "0.5", Rgb::green),
        label(StatLabel::Label2, "60%", Rgb::green)}},
      {"the same again, decimal comma",
       first_run,
       first_run,
       ',',
       {label(StatLabel::Label1, "0,831", Rgb::black),
        label(StatLabel::Label3, "0,866", Rgb::black),
        label(StatLabel::Label2, "57,14%", Rgb::black)}},
      {"perfect fit after a reset: an RMSE of 0 equals the reset value",
       {1.0, 75.0, 0.0},
       {},
       '.',
       {label(StatLabel::Label1, "1", Rgb::green), label(StatLabel::Label3, "0", Rgb::black),
        label(StatLabel::Label2, "75%", Rgb::green)}},
  };
  for (const Case& c : cases) {
    RecordingView view;
    publish_comparison(c.now, c.previous, c.separator, view);
    EXPECT_EQ(view.calls, c.expected) << c.name;
  }
}

}  // namespace
}  // namespace lignara
