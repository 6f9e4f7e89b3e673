#include "run/run_history.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "base/error.h"
#include "test_util.h"

namespace lignara {
namespace {

HistoryEntry entry(double r) {
  HistoryEntry e;
  e.time = "10:00:00";
  e.inputs.FILENAME_1 = "demo.par";
  e.comparison = {r, 50.0, 0.25};
  return e;
}

TEST(RunHistory, WordsWhatChangedFromTheRunBefore) {
  RunHistory history;
  HistoryEntry first = entry(0.3);
  EXPECT_EQ(history.record(first).changed, "first run");

  HistoryEntry moved = first;
  moved.sliders.P1_TB = {6.5, 5.0, true};
  moved.sliders.K9_TB = {12.0, 10.0, true};
  EXPECT_EQ(history.record(moved).changed, "P1_TB file value → 6.5, K9_TB file value → 12");

  HistoryEntry again = moved;
  again.sliders.P1_TB.TB = 7.0;
  again.sliders.P1_TB.PREV = 6.5;  // the previous value alone is no change of the run
  EXPECT_EQ(history.record(again).changed, "P1_TB 6.5 → 7");

  EXPECT_EQ(history.record(again).changed, "no change");

  HistoryEntry other = again;
  other.inputs.ENDYEAR_STR = "1990";
  other.K1 = 1;
  other.MEAN_RATES = 1;
  EXPECT_EQ(history.record(other).changed, "inputs, soil melting on, mean rates on");
  EXPECT_EQ(history.entries().size(), 5u);
}

TEST(RunHistory, CsvQuotesTheChangeAndKeepsExactNumbers) {
  RunHistory history;
  history.record(entry(1.0 / 3.0));
  HistoryEntry moved = entry(-0.1);
  moved.sliders.P1_TB = {6.5, 5.0, true};
  moved.sliders.P2_TB = {9.0, 5.0, true};
  history.record(moved);
  const std::vector<std::string> lines = test::split_lines(format_history_csv(history));
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0], "run,time,changed,r,sync,rmse");
  EXPECT_EQ(lines[1], "1,10:00:00,first run,0.3333333333333333,50,0.25");
  EXPECT_EQ(lines[2],
            "2,10:00:00,\"P1_TB file value → 6.5, P2_TB file value → 9\",-0.1,50,0.25");
}

TEST(Regression, LeastSquaresLineAndItsRSquared) {
  const std::vector<double> x{1.0, 2.0, 3.0, 4.0};
  const std::vector<double> exact{3.0, 5.0, 7.0, 9.0};  // y = 2x + 1
  const Regression line = REGRESSION(x, exact);
  EXPECT_EQ(line.slope, 2.0);
  EXPECT_EQ(line.intercept, 1.0);
  EXPECT_EQ(line.r2, 1.0);

  const std::vector<double> noisy{1.0, 3.0, 2.0, 5.0};
  const Regression fit = REGRESSION(x, noisy);
  EXPECT_DOUBLE_EQ(fit.slope, 1.1);
  EXPECT_DOUBLE_EQ(fit.intercept, 2.75 - 1.1 * 2.5);
  const double r = CORRELATION(x, noisy);
  EXPECT_DOUBLE_EQ(fit.r2, r * r);

  const std::vector<double> flat{2.0, 2.0, 2.0, 2.0};
  test::expect_error<ArithmeticError>(
      [&] { REGRESSION(flat, noisy); },
      "Division by zero in the regression line (REGRESSION): the horizontal series has the "
      "same value in every year");
  const std::vector<double> one{1.0};
  EXPECT_THROW(REGRESSION(one, one), ArithmeticError);
}

}  // namespace
}  // namespace lignara
