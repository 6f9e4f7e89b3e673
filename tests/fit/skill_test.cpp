#include "fit/skill.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <optional>
#include <vector>

#include "base/error.h"
#include "test_util.h"

namespace lignara {
namespace {

using std::numbers::pi;

TEST(Lag1Autocorrelation, HandWorkedSeries) {
  struct Case {
    const char* name;
    std::vector<double> x;
    std::vector<std::int32_t> years;
    double r1;
  };
  const Case cases[] = {
      // Deviations -2 -1 0 1 2: products 2 + 0 + 0 + 2 = 4 over squares 10.
      {"trend", {1, 2, 3, 4, 5}, {}, 0.4},
      // Mean 0: three products of -1 over four squares of 1.
      {"alternating", {1, -1, 1, -1}, {}, -0.75},
      // The pair across the missing 1991 (product 2) is left out; the squares are not.
      {"missing year", {1, 2, 3, 4, 5}, {1990, 1992, 1993, 1994, 1995}, 0.2},
      // Consecutive years: the same as without years.
      {"consecutive years", {1, 2, 3, 4, 5}, {1990, 1991, 1992, 1993, 1994}, 0.4},
      // Deviations 1 -1 around 3: the one product -1 over squares 2.
      {"two years", {4, 2}, {}, -0.5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_DOUBLE_EQ(lag1_autocorrelation(c.x, c.years), c.r1);
  }
}

TEST(Lag1Autocorrelation, RefusesSeriesWithoutSpreadOrYears) {
  const std::vector<double> one{1.0};
  const std::vector<double> flat{2.0, 2.0, 2.0};
  test::expect_error<ArithmeticError>(
      [&] { lag1_autocorrelation(one); },
      "Division by zero in the lag-1 autocorrelation: it needs at least two years, there are 1");
  test::expect_error<ArithmeticError>(
      [&] { lag1_autocorrelation(flat); },
      "Division by zero in the lag-1 autocorrelation: the series has the same value in every "
      "one of its 3 years");
  const std::vector<std::int32_t> two_years{2000, 2001};
  test::expect_error<Error>([&] { lag1_autocorrelation(flat, two_years); },
                            "the lag-1 autocorrelation: the two series cover 3 and 2 years");
}

TEST(EffectiveYears, ShrinksOnlyForPersistenceOfTheSameSign) {
  struct Case {
    double n, r1x, r1y, n_eff;
  };
  const Case cases[] = {
      {30, 0.5, 0.4, 20.0},                    // 30 * 0.8 / 1.2
      {20, 0.6, 0.5, 20 * 0.7 / 1.3},          // 10.77
      {40, -0.5, -0.5, 40 * 0.75 / 1.25},      // both alternating: 24
      {30, 0.5, -0.3, 30.0},                   // opposite signs: never more than n
      {30, 0.0, 0.9, 30.0},                    // one series without memory
      {25, 0.9, 0.9, 25 * (1 - 0.81) / 1.81},  // strong persistence: 2.62
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.n << " years, r1 " << c.r1x << " and " << c.r1y);
    EXPECT_NEAR(effective_years(c.n, c.r1x, c.r1y), c.n_eff, 1e-12);
  }
}

TEST(CorrelationP, StudentsTWithEffectiveYears) {
  struct Case {
    double r, n_eff, p;
  };
  // Closed forms of Student's t for 1, 2 and 3 degrees of freedom, where
  // t = r sqrt(df / (1 - r^2)):
  //   df 1: p = 1 - (2/pi) atan t = 1 - (2/pi) asin |r|
  //   df 2: p = 1 - t / sqrt(2 + t^2) = 1 - |r|
  //   df 3: p = 1 - (2/pi) (t / (sqrt 3 (1 + t^2/3)) + atan(t / sqrt 3))
  const double t3 = 0.8 * std::sqrt(3.0 / 0.36);  // 2.309
  const Case cases[] = {
      {0.5, 3, 1.0 - 2.0 / pi * std::asin(0.5)},  // 2/3
      {0.6, 3, 1.0 - 2.0 / pi * std::atan(0.75)},
      {-0.6, 4, 0.4},
      {0.8, 5,
       1.0 -
           2.0 / pi * (t3 / (std::sqrt(3.0) * (1 + t3 * t3 / 3)) + std::atan(t3 / std::sqrt(3.0)))},
      // Tables: r = 0.5 over 20 years, t = 2.449 with 18 df, p = 0.0248. The digits are the
      // regularised incomplete beta I_{df/(df+t^2)}(df/2, 1/2) to 30 digits.
      {0.5, 20, 0.0247695588041096925735},
      {0.25, 40, 0.119750351573608723672},
      // Degrees of freedom need not be whole: 10.5 and 0.5.
      {0.3, 12.5, 0.331085360473144377000},
      {0.9, 2.5, 0.514009903651393252217},
      {0.0, 10, 1.0},
      {1.0, 10, 0.0},
      {-1.0, 3.5, 0.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "r " << c.r << ", n_eff " << c.n_eff);
    const std::optional<double> p = correlation_p(c.r, c.n_eff);
    ASSERT_TRUE(p.has_value());
    EXPECT_NEAR(*p, c.p, 1e-13);
  }
  // The p falls with the effective years: the same r is worth less in persistent series.
  EXPECT_GT(*correlation_p(0.5, effective_years(20, 0.6, 0.5)), *correlation_p(0.5, 20));
}

TEST(CorrelationP, NoTestWithoutDegreesOfFreedom) {
  EXPECT_EQ(correlation_p(0.9, 2.0), std::nullopt);
  EXPECT_EQ(correlation_p(0.9, 1.2), std::nullopt);
  EXPECT_EQ(correlation_p(1.0, 2.0), std::nullopt);
  // A last bit beyond 1 is rounding; more is a fault.
  EXPECT_EQ(correlation_p(1.0000000000000002, 10), 0.0);
  test::expect_error<ArithmeticError>([] { correlation_p(1.5, 10); },
                                      testing::HasSubstr("r = 1.5 lies outside -1..1"));
  test::expect_error<ArithmeticError>([] { correlation_p(std::nan(""), 10); },
                                      testing::HasSubstr("lies outside -1..1"));
}

// P(Z >= z) of the standard normal, written independently of the library.
double upper_normal(double z) {
  return 0.5 * std::erfc(z / std::sqrt(2.0));
}

TEST(Gleichlaeufigkeit, HandMadeSeries) {
  struct Case {
    const char* name;
    std::vector<double> x;
    std::vector<double> y;
    std::vector<std::int32_t> years;
    double G;
    std::int32_t changes;
  };
  const Case cases[] = {
      {"full agreement", {1, 2, 3, 2}, {5, 6, 8, 1}, {}, 1.0, 3},
      {"full disagreement", {1, 2, 3, 2}, {5, 4, 1, 7}, {}, 0.0, 3},
      // One series unchanged counts one half: (1/2 + 1) / 2.
      {"one unchanged", {1, 1, 2}, {1, 2, 3}, {}, 0.75, 2},
      // Both unchanged: agreement.
      {"both unchanged", {1, 1, 2}, {4, 4, 5}, {}, 1.0, 2},
      {"half", {1, 2, 1}, {1, 2, 3}, {}, 0.5, 2},
      // The fall from 2001 to 2003 spans a missing year and is left out.
      {"missing year", {1, 2, 3}, {1, 2, 1}, {2000, 2001, 2003}, 1.0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::optional<Gleichlaeufigkeit> g = gleichlaeufigkeit(c.x, c.y, c.years);
    ASSERT_TRUE(g.has_value());
    EXPECT_EQ(g->G, c.G);
    EXPECT_EQ(g->changes, c.changes);
    // s = 1 / (2 sqrt(N - 1)), one-sided.
    EXPECT_NEAR(g->p, upper_normal((c.G - 0.5) * 2.0 * std::sqrt(c.changes)), 1e-15);
  }
}

TEST(Gleichlaeufigkeit, SignificanceIsOneSidedNormal) {
  // G = 0.5 is chance: p = 1/2 exactly.
  const std::vector<double> up{1, 2, 3};
  const std::vector<double> zigzag{1, 2, 1};
  EXPECT_EQ(gleichlaeufigkeit(up, zigzag)->p, 0.5);

  // 17 years, 16 changes, 13 agree: G = 0.8125, s = 1 / (2 * 4) = 0.125,
  // z = 0.3125 / 0.125 = 2.5 and P(Z >= 2.5) = 0.00621 (normal table).
  // x rises and falls in turn; y follows it except in changes 3, 8 and 12.
  std::vector<double> x{0.0};
  std::vector<double> y{0.0};
  for (int change = 1; change <= 16; ++change) {
    const double step = change % 2 == 1 ? 1.0 : -1.0;
    const bool against = change == 3 || change == 8 || change == 12;
    x.push_back(x.back() + step);
    y.push_back(y.back() + (against ? -step : step));
  }
  const std::optional<Gleichlaeufigkeit> g = gleichlaeufigkeit(x, y);
  ASSERT_TRUE(g.has_value());
  EXPECT_EQ(g->changes, 16);
  EXPECT_EQ(g->G, 0.8125);
  EXPECT_NEAR(g->p, 0.00620966532577613517, 1e-15);

  // The usual thresholds: G = 0.5 + 1.645 s is significant at 5 % one-sided.
  EXPECT_NEAR(upper_normal(1.645), 0.05, 1e-3);
}

TEST(Gleichlaeufigkeit, NoChangeNoValue) {
  const std::vector<double> one{1.0};
  const std::vector<double> two{1.0, 2.0};
  const std::vector<std::int32_t> apart{1990, 1992};
  EXPECT_EQ(gleichlaeufigkeit(one, one), std::nullopt);
  EXPECT_EQ(gleichlaeufigkeit(two, two, apart), std::nullopt);
  test::expect_error<Error>([&] { gleichlaeufigkeit(one, two); },
                            "the Gleichläufigkeit: the two series cover 1 and 2 years");
}

TEST(SignTest, BinomialTailWithTiesDropped) {
  struct Case {
    const char* name;
    std::vector<double> observed;
    std::vector<double> estimate;
    std::int32_t hits;
    std::int32_t n;
    double p;
  };
  // Reference mean 10. P(K >= k | n, 1/2) = sum_{i>=k} C(n, i) / 2^n.
  const Case cases[] = {
      // 9 of 10: (C(10,9) + C(10,10)) / 1024 = 11/1024.
      {"9 of 10",
       {11, 12, 9, 8, 13, 7, 14, 6, 15, 11},
       {10.5, 11, 9.5, 9, 12, 8, 13, 7, 14, 9.9},
       9,
       10,
       11.0 / 1024},
      // The same with a year on the mean in each series: both dropped from n.
      {"ties dropped",
       {11, 12, 9, 8, 13, 10, 7, 14, 6, 15, 11, 12},
       {10.5, 11, 9.5, 9, 12, 9, 8, 13, 7, 14, 9.9, 10},
       9,
       10,
       11.0 / 1024},
      {"5 of 5", {11, 12, 9, 8, 13}, {12, 11, 8, 9, 14}, 5, 5, 1.0 / 32},
      // (C(4,3) + C(4,4)) / 16.
      {"3 of 4", {11, 12, 9, 8}, {12, 11, 8, 11}, 3, 4, 5.0 / 16},
      {"none of 3", {11, 12, 9}, {9, 8, 11}, 0, 3, 1.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const SignTest s = sign_test(c.observed, c.estimate, 10.0);
    EXPECT_EQ(s.hits, c.hits);
    EXPECT_EQ(s.n, c.n);
    ASSERT_TRUE(s.p.has_value());
    EXPECT_NEAR(*s.p, c.p, 1e-15);
  }
}

TEST(SignTest, EveryYearATieHasNoTest) {
  const std::vector<double> observed{10, 11};
  const std::vector<double> estimate{9, 10};
  const SignTest s = sign_test(observed, estimate, 10.0);
  EXPECT_EQ(s.n, 0);
  EXPECT_EQ(s.hits, 0);
  EXPECT_EQ(s.p, std::nullopt);
}

}  // namespace
}  // namespace lignara
