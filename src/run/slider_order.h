#pragma once
// The temperature sliders keep the growth response's temperatures in order: T2, T3 and T4
// each stay at or above the temperature before them (T1 <= T2 <= T3 <= T4, the points at
// which the response starts, reaches its optimum, leaves it and ends). A slider moved
// below its lower neighbour is set one degree above that neighbour's value. The run keeps
// its own set in order the same way (order_temperatures in io/parameter_set.h), so that a
// parameter file out of order still runs.
//
// Slider positions are whole numbers within a slider's range; these rules decide positions
// only, so the window's handlers and tests share them without any window.

#include <optional>

namespace lignara {

// The whole positions a slider can take, min to max.
struct PositionRange {
  int min = 0;
  int max = 0;
};

// A position computed in doubles, truncated toward zero and brought into the range. A
// value beyond any whole number (or not a number at all) still lands on an end of the
// range.
int clamp_position(double position, PositionRange range);

// Where a temperature slider at `position` must go when its lower neighbour's slider
// stands at `lower_position` with the value `lower_value`: nowhere while it stands at or
// above the neighbour's slider, else one degree above the neighbour's value,
// trunc(lower_value) + 1, within `range`.
std::optional<int> position_kept_above(int lower_position, int position, double lower_value,
                                       PositionRange range);

}  // namespace lignara
