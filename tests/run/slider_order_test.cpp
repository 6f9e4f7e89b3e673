#include "run/slider_order.h"

#include <gtest/gtest.h>

#include <limits>
#include <optional>

namespace lignara {
namespace {

TEST(ClampPosition, CutsTowardZeroAndLandsOnAnEnd) {
  // Pmax's slider, 20 to 100.
  const PositionRange pmax{20, 100};
  struct Case {
    double position;
    int expected;
  };
  const Case cases[] = {
      {57.99, 57},
      {20.0, 20},
      {100.0, 100},
      {19.99, 20},
      {1e300, 100},
      {-1e300, 20},
      {std::numeric_limits<double>::infinity(), 100},
      {std::numeric_limits<double>::quiet_NaN(), 20},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(clamp_position(c.position, pmax), c.expected) << c.position;
  }
  // A range that reaches below zero cuts toward zero, not down.
  EXPECT_EQ(clamp_position(-2.7, {-5, 5}), -2);
}

TEST(TemperatureOrder, ASliderBelowItsNeighbourGoesOneDegreeAboveTheNeighboursValue) {
  // T2's slider, 1 to 36, under T1.
  const PositionRange t2{1, 36};
  struct Case {
    const char* what;
    int lower_position;
    int position;
    double lower_value;
    std::optional<int> expected;
  };
  const Case cases[] = {
      {"above its neighbour", 10, 12, 10.0, std::nullopt},
      {"level with its neighbour", 10, 10, 10.0, std::nullopt},
      {"below its neighbour", 10, 7, 10.0, 11},
      // The neighbour's value, not its position, sets the place: a typed T1 of 9.8 stands
      // on position 9 and pushes T2 to 10.
      {"neighbour's value between positions", 9, 4, 9.8, 10},
      {"neighbour's value above its own position", 10, 7, 12.0, 13},
      {"held at the slider's maximum", 35, 30, 35.0, 36},
      {"neighbour at the maximum already", 36, 30, 36.0, 36},
      // Only the positions decide whether the slider moves: a neighbour's value above the
      // slider is no reason while its slider stands lower.
      {"neighbour's slider lower though its value is higher", 5, 8, 20.0, std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(position_kept_above(c.lower_position, c.position, c.lower_value, t2), c.expected)
        << c.what;
  }
}

}  // namespace
}  // namespace lignara
