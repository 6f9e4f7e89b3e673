#include "run/slider_order.h"

#include <cmath>

namespace lignara {

int clamp_position(double position, PositionRange range) {
  const double whole = std::trunc(position);
  // Written so that NaN, which compares false with everything, ends at the minimum.
  if (!(whole > range.min)) return range.min;
  if (whole >= range.max) return range.max;
  return static_cast<int>(whole);
}

std::optional<int> position_kept_above(int lower_position, int position, double lower_value,
                                       PositionRange range) {
  if (lower_position <= position) return std::nullopt;
  return clamp_position(std::trunc(lower_value) + 1, range);
}

}  // namespace lignara
