#include "model/daylength.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "base/error.h"
#include "test_util.h"

namespace lignara {
namespace {

using ::testing::AllOf;
using ::testing::HasSubstr;

ARRAY366 solar_factor(double latitude, int days) {
  ARRAY366 DL;
  DAYLENGTH(latitude, days, DL);
  return DL;
}

int sunniest_day(const ARRAY366& DL, int days) {
  int best = 1;
  for (int i = 2; i <= days; ++i) {
    if (DL[i] > DL[best]) best = i;
  }
  return best;
}

TEST(DAYLENGTH, PublishedValuesOfAYear) {
  struct Case {
    double latitude;
    int day;
    double expected;
    double tolerance;
  };
  // Values quoted to five decimals; latitude 0 gives exactly 1 on the equinox day 80.
  const Case cases[] = {
      {0, 80, 1.0, 0.0},        {0, 260, 1.0, 1e-12},      {0, 170, 0.91706, 5e-6},
      {56, 170, 1.0, 0.0},      {56, 1, 0.09717, 5e-6},    {56, 80, 0.48928, 5e-6},
      {56, 350, 0.09131, 5e-6}, {70, 170, 1.0, 0.0},       {70, 80, 0.29874, 5e-6},
      {-45, 350, 1.0, 0.0},     {-45, 170, 0.23220, 5e-6},
  };
  for (const auto& c : cases) {
    const ARRAY366 DL = solar_factor(c.latitude, 365);
    EXPECT_NEAR(DL[c.day], c.expected, c.tolerance)
        << "latitude " << c.latitude << ", day " << c.day;
  }
}

TEST(DAYLENGTH, SunniestDayIsExactlyOneAndAllValuesLieInZeroToOne) {
  const struct {
    double latitude;
    int sunniest;
  } cases[] = {{0, 80}, {56, 170}, {70, 170}, {-45, 350}};
  for (const auto& c : cases) {
    const ARRAY366 DL = solar_factor(c.latitude, 365);
    EXPECT_EQ(sunniest_day(DL, 365), c.sunniest) << c.latitude;
    EXPECT_EQ(DL[c.sunniest], 1.0) << c.latitude;
    for (int i = 1; i <= 365; ++i) {
      ASSERT_GE(DL[i], 0.0) << c.latitude << " day " << i;
      ASSERT_LE(DL[i], 1.0) << c.latitude << " day " << i;
    }
  }
}

TEST(DAYLENGTH, PolarNightDaysAreZeroAtLatitude70) {
  const ARRAY366 DL = solar_factor(70, 365);
  for (int i = 1; i <= 365; ++i) {
    const bool polar_night = i <= 20 || i >= 320;
    EXPECT_EQ(DL[i] == 0.0, polar_night) << "day " << i;
  }
}

TEST(DAYLENGTH, PolarDayUsesTheHourAngleOfMinusZeroPointNine) {
  // At latitude 70 the sun does not set on days 140..200. There the insolation shape is
  // formed with the hour angle arccos(-0.9) instead of pi; the sunniest day 170 is one
  // of them, so each polar-day factor is the ratio of two such shapes.
  const double pi = 3.14159;
  const double phi = 70 * pi / 180;
  auto shape = [&](int day) {
    const double sin_tau = std::sin(23.5 * pi / 180) * std::sin((day - 80) * pi / 180);
    const double cos_tau = std::sqrt(1 - sin_tau * sin_tau);
    return std::cos(phi) * (std::sqrt(1 - 0.81) * cos_tau) +
           std::sin(phi) * (std::acos(-0.9) * sin_tau);
  };
  const ARRAY366 DL = solar_factor(70, 365);
  for (int day : {140, 155, 185, 200}) {
    EXPECT_NEAR(DL[day], shape(day) / shape(170), 1e-12) << day;
  }
}

TEST(DAYLENGTH, LeavesDaysAfterTheSeriesAsTheyWere) {
  ARRAY366 DL;
  DL.fill(7.0);
  DAYLENGTH(56, 365, DL);
  EXPECT_EQ(DL[366], 7.0);
  DL.fill(7.0);
  DAYLENGTH(56, 200, DL);
  EXPECT_EQ(DL[201], 7.0);
  EXPECT_EQ(DL[170], 1.0);
}

TEST(DAYLENGTH, SeriesWhollyInThePolarNightIsAnArithmeticError) {
  ARRAY366 DL;
  test::expect_error<ArithmeticError>([&] { DAYLENGTH(70, 15, DL); },
                                      AllOf(HasSubstr("latitude 70"), HasSubstr("polar night")));
}

TEST(DAYLENGTH, RefusesSeriesOutsideOneToThreeHundredSixtySixDays) {
  ARRAY366 DL;
  EXPECT_THROW(DAYLENGTH(56, 0, DL), Error);
  EXPECT_THROW(DAYLENGTH(56, 367, DL), Error);
}

TEST(DAYLENGTH, NonFiniteLatitudeIsAnArithmeticError) {
  ARRAY366 DL;
  EXPECT_THROW(DAYLENGTH(std::numeric_limits<double>::infinity(), 365, DL), ArithmeticError);
}

TEST(TFUNC_PRO, OrderedBreakpoints) {
  const struct {
    double x, expected;
  } cases[] = {{-5, 0}, {0, 0}, {5, 0.5}, {10, 1}, {15, 1}, {20, 1}, {25, 0.5}, {30, 0}, {40, 0}};
  for (const auto& c : cases) {
    EXPECT_EQ(TFUNC_PRO(c.x, 0, 10, 20, 30), c.expected) << c.x;
  }
}

TEST(TFUNC_PRO, VerticalRiseAndOutOfOrderBreakpoints) {
  const double just_above = std::nextafter(10.0, 100.0);
  const struct {
    double x, a1, a2, a3, a4, expected;
    const char* why;
  } cases[] = {
      {just_above, 10, 10, 20, 30, 1.0, "A1 = A2: just above A1 the response is 1 at once"},
      {10, 10, 10, 20, 30, 0.0, "A1 = A2: at A1 the response is 0"},
      // A3 < X <= A2: the falling edge (rule 4) overrides the rising edge (rule 2).
      {7, 0, 10, 5, 30, (30.0 - 7.0) / (30.0 - 5.0), "falling edge decides"},
      // X >= A4 gives 0 first, then A2 < X <= A3 gives 1, which stays.
      {15, 0, 10, 20, 12, 1.0, "plateau overrides zero"},
      {5, 10, 20, 30, 0, 0.0, "no rule but the first matches"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(TFUNC_PRO(c.x, c.a1, c.a2, c.a3, c.a4), c.expected) << c.why;
  }
}

TEST(ModelMinAndMax, TieGivesTheSecondArgument) {
  EXPECT_EQ(model_min(1, 2), 1);
  EXPECT_EQ(model_min(2, 1), 1);
  EXPECT_EQ(model_max(1, 2), 2);
  EXPECT_EQ(model_max(2, 1), 2);
  // 0 and -0 compare equal; the sign shows which argument came back.
  EXPECT_TRUE(std::signbit(model_max(0.0, -0.0)));
  EXPECT_FALSE(std::signbit(model_max(-0.0, 0.0)));
  EXPECT_TRUE(std::signbit(model_min(0.0, -0.0)));
  EXPECT_FALSE(std::signbit(model_min(-0.0, 0.0)));
}

}  // namespace
}  // namespace lignara
