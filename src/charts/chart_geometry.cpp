#include "charts/chart_geometry.h"

#include <cmath>
#include <limits>

#include <fmt/format.h>

#include "base/error.h"

namespace lignara {

namespace {
// Far outside any surface, yet small enough for painters that work in fixed point.
constexpr double kFarOff = 16'777'216.0;
}  // namespace

bool chart_has_points(std::int32_t N, int max_points, const char* chart) {
  if (N > max_points) {
    throw Error(fmt::format("{}: at most {} points can be drawn, not {}", chart, max_points, N));
  }
  return N > 0;
}

int chart_top(double MAX_Y, const char* chart) {
  const double top = (std::trunc(MAX_Y) + 1.0) * 100.0;
  if (top == 0.0) {
    throw ArithmeticError(fmt::format(
        "Division by zero in {}: the largest value drawn is {}, which leaves a scale of "
        "height 0",
        chart, MAX_Y));
  }
  if (!(std::fabs(top) <= std::numeric_limits<int>::max())) {
    throw ArithmeticError(fmt::format(
        "Floating point overflow in {}: the largest value drawn, {}, is too large for the "
        "scale",
        chart, MAX_Y));
  }
  return static_cast<int>(top);
}

int chart_y(double v, int H, double DY) {
  const double hundredths = std::trunc(100.0 * v);
  const double y = std::trunc(static_cast<double>(H) - hundredths * DY);
  if (std::isnan(y)) {
    throw ArithmeticError("Invalid floating point operation: a chart value is not a number");
  }
  if (y > kFarOff) return static_cast<int>(kFarOff);
  if (y < -kFarOff) return static_cast<int>(-kFarOff);
  return static_cast<int>(y);
}

}  // namespace lignara
