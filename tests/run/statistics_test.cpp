#include "run/statistics.h"

#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <string>

#include "base/error.h"
#include "run/recording_view.h"

namespace lignara {
namespace {

using test::Call;
using test::RecordingView;

// A series with the given first values; the places after them hold `rest`, so that a
// routine that writes beyond N shows up.
REAL100 series(std::initializer_list<double> values, double rest = 0.0) {
  REAL100 a;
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
    try {
      MIDDLE(c.N, c.growth, c.mean_in, index, mean_out, c.mean_rates);
      ADD_FAILURE() << "no error for " << c.message_part;
    } catch (const ArithmeticError& e) {
      EXPECT_NE(std::string(e.what()).find(c.message_part), std::string::npos) << e.what();
      EXPECT_NE(std::string(e.what()).find("Division by zero"), std::string::npos);
    }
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
  try {
    DEVIATION(series({1.0}), 1, norm);
    ADD_FAILURE() << "no error for one year";
  } catch (const ArithmeticError& e) {
    EXPECT_NE(std::string(e.what()).find("at least two years"), std::string::npos);
  }
  EXPECT_EQ(norm[1], 9.0);
}

TEST(Correlation, IdenticalSeries) {
  ProgramState state;
  RecordingView view;
  const REAL100 s = series({0.9, 1.2, 0.8, 1.1});
  CORRELATION(4, s, s, state.C_COEF, state, view);
  EXPECT_EQ(state.C_COEF, 1.0);
  SYNCHRONICITY(4, s, s, state.SYNCH, state, view);
  EXPECT_EQ(state.SYNCH, 75.0);  // (N - 1) / N: 3 changes over 4 years
  const std::vector<Call> expected = {
      label(StatLabel::Label1, "1", Rgb::green),
      label(StatLabel::Label3, "0", Rgb::black),  // an RMSE of 0 after a reset equals it
      label(StatLabel::Label2, "75%", Rgb::green),
  };
  EXPECT_EQ(view.calls, expected);
  EXPECT_EQ(state.OLD_COEF, 1.0);
  EXPECT_EQ(state.OLD_RMSE, 0.0);
  EXPECT_EQ(state.OLD_SYNCH, 75.0);
}

TEST(Correlation, CoefficientRmseLabelsAndColoursAgainstThePreviousRun) {
  ProgramState state;
  RecordingView view;
  double c = 0.0;
  CORRELATION(4, series({1.0, 2.0, 3.0, 4.0}), series({1.0, 3.0, 2.0, 5.0}), c, state, view);
  // NUMERATOR 5.5, X_1 5, Y_1 8.75: 5.5 / sqrt(43.75), the root of the product.
  EXPECT_EQ(c, 5.5 / std::sqrt(43.75));
  EXPECT_DOUBLE_EQ(c, 0.8315218406202999);
  EXPECT_EQ(state.OLD_COEF, c);
  EXPECT_EQ(state.OLD_RMSE, std::sqrt(0.75));  // divisor N

  // A falling model against a rising chronology: worse on both counts.
  CORRELATION(3, series({1.0, 2.0, 3.0}), series({3.0, 2.0, 1.0}), c, state, view);
  EXPECT_EQ(c, -1.0);
  const std::vector<Call> expected = {
      label(StatLabel::Label1, "0.831", Rgb::green),
      label(StatLabel::Label3, "0.866", Rgb::red),  // larger than the reset value 0
      label(StatLabel::Label1, "-1", Rgb::red),
      label(StatLabel::Label3, "1.632", Rgb::red),
  };
  EXPECT_EQ(view.calls, expected);
}

TEST(Correlation, DecimalCommaInForce) {
  ProgramState state;
  state.decimal_separator = ',';
  RecordingView view;
  double c = 0.0;
  CORRELATION(4, series({1.0, 2.0, 3.0, 4.0}), series({1.0, 3.0, 2.0, 5.0}), c, state, view);
  SYNCHRONICITY(7, series({1, 2, 3, 4, 5, 6, 7}), series({1, 2, 3, 4, 5, 4, 3}), state.SYNCH, state,
                view);
  const std::vector<Call> expected = {
      label(StatLabel::Label1, "0,831", Rgb::green),
      label(StatLabel::Label3, "0,866", Rgb::red),
      label(StatLabel::Label2, "57,14%", Rgb::green),
  };
  EXPECT_EQ(view.calls, expected);
}

TEST(Correlation, SeriesWithoutSpreadIsAnArithmeticErrorAndChangesNothing) {
  ProgramState state;
  state.OLD_COEF = 0.4;
  state.OLD_RMSE = 0.2;
  RecordingView view;
  double c = 0.7;
  try {
    CORRELATION(3, series({1.0, 1.0, 1.0}), series({1.0, 2.0, 3.0}), c, state, view);
    ADD_FAILURE() << "no error for a constant series";
  } catch (const ArithmeticError& e) {
    EXPECT_NE(std::string(e.what()).find("no spread over the 3 years"), std::string::npos)
        << e.what();
  }
  EXPECT_THROW(CORRELATION(0, series({1.0}), series({2.0}), c, state, view), ArithmeticError);
  EXPECT_EQ(c, 0.7);
  EXPECT_EQ(state.OLD_COEF, 0.4);
  EXPECT_EQ(state.OLD_RMSE, 0.2);
  EXPECT_TRUE(view.calls.empty());
}

TEST(Synchronicity, CountsAgreementsOverTheNumberOfYears) {
  struct Case {
    const char* name;
    std::int32_t N;
    REAL100 chron, model;
    double expected;
    const char* text;
  };
  REAL100 rising;
  for (int i = 1; i <= 30; ++i) rising[i] = i;
  const Case cases[] = {
      // unchanged and rising both count as not falling: 2 of 2 changes agree
      {"tie against rise", 3, series({1, 1, 1}), series({1, 2, 3}), 2.0 / 3.0 * 100.0, "66.66%"},
      {"tie against fall", 3, series({3, 2, 2}), series({3, 2, 1}), 1.0 / 3.0 * 100.0, "33.33%"},
      {"both fall", 3, series({3, 2, 1}), series({5, 4, 3}), 2.0 / 3.0 * 100.0, "66.66%"},
      {"four of six changes", 7, series({1, 2, 3, 4, 5, 6, 7}), series({1, 2, 3, 4, 5, 4, 3}),
       4.0 / 7.0 * 100.0, "57.14%"},
      {"full agreement over 30 years", 30, rising, rising, 29.0 / 30.0 * 100.0, "96.66%"},
      {"one year", 1, series({1}), series({2}), 0.0, "0%"},
  };
  for (const Case& c : cases) {
    ProgramState state;
    RecordingView view;
    double synch = -1.0;
    SYNCHRONICITY(c.N, c.chron, c.model, synch, state, view);
    EXPECT_EQ(synch, c.expected) << c.name;
    ASSERT_EQ(view.calls.size(), 1u) << c.name;
    EXPECT_EQ(view.calls[0].label, StatLabel::Label2) << c.name;
    EXPECT_EQ(view.calls[0].text, c.text) << c.name;
    EXPECT_EQ(view.calls[0].colour, c.expected > 0.0 ? Rgb::green : Rgb::black) << c.name;
    EXPECT_EQ(state.OLD_SYNCH, c.expected) << c.name;
  }
}

TEST(Synchronicity, NoYearsIsAnArithmeticError) {
  ProgramState state;
  state.OLD_SYNCH = 50.0;
  RecordingView view;
  double synch = 3.0;
  EXPECT_THROW(SYNCHRONICITY(0, series({1}), series({1}), synch, state, view), ArithmeticError);
  EXPECT_EQ(state.OLD_SYNCH, 50.0);
  EXPECT_TRUE(view.calls.empty());
}

TEST(Statistics, RerunWithTheSameValuesShowsAllLabelsBlack) {
  ProgramState state;
  RecordingView view;
  const REAL100 model = series({1.1, 0.9, 1.0, 1.05, 0.95});
  const REAL100 chron = series({1.0, 0.8, 1.1, 1.0, 0.9});
  for (int run = 0; run < 2; ++run) {
    CORRELATION(5, model, chron, state.C_COEF, state, view);
    SYNCHRONICITY(5, model, chron, state.SYNCH, state, view);
  }
  ASSERT_EQ(view.calls.size(), 6u);
  for (int i = 0; i < 3; ++i) {
    EXPECT_NE(view.calls[i].colour, Rgb::black) << view.calls[i];
    EXPECT_EQ(view.calls[i + 3].colour, Rgb::black) << view.calls[i + 3];
    EXPECT_EQ(view.calls[i + 3].text, view.calls[i].text);
  }
}

}  // namespace
}  // namespace lignara
