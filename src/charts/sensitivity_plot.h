#pragma once
// The sensitivity chart: one small plot per slider parameter, r (the correlation of the
// model index with the chronology) against the parameter's value as it sweeps its slider's
// range with every other value held (run/sensitivity.h computes the sweeps). The plots
// stand in the order given, which the caller ranks by how much r can change, left to
// right and top to bottom; all of them share one r scale, so that a flat curve looks flat
// beside a steep one.
//
// Each plot shows the curve (navy; a value where the run failed is a gap), the current
// value (a maroon dotted line and marker) and the best value (a green filled square: the
// highest r, the one nearest the current value among equals). The best points are
// returned with their pixels, so that a window can move a slider there when one is
// clicked. Every point is described for a pointer resting on it.

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "view/canvas.h"

namespace lignara {

// One parameter's sweep as the chart draws it.
struct SweepCurve {
  std::string name;                      // the slider variable, "P1_TB"
  std::string caption;                   // what a scientist calls it, "T1"; may be empty
  std::string unit;                      // of its values with a leading blank, " mm"; may be empty
  std::vector<double> values;            // rising, in the parameter's unit
  std::vector<std::optional<double>> r;  // r at each value; empty where the run failed
  std::size_t current = 0;               // the run's own value among `values`
  double r_range = 0.0;                  // how much r changes along the slider
};

// The point of a sweep with the highest r, the one nearest the current value among equal
// ones; empty when every point failed.
std::optional<std::size_t> best_point(const SweepCurve& curve);

// Where a plot's best point was drawn, and the value it stands for.
struct SweepTarget {
  std::size_t curve = 0;  // index into the curves drawn
  std::size_t point = 0;  // index into that curve's values
  double value = 0.0;
  int x = 0;
  int y = 0;
};

// Draws the curves on the whole canvas and returns the best point of every curve that has
// one, in the curves' order. No curves draws an empty chart with a note.
std::vector<SweepTarget> draw_sensitivity_plot(Canvas& canvas,
                                               const std::vector<SweepCurve>& curves,
                                               char decimal_separator);

// The target whose square lies within `radius` pixels of (x, y) (the nearest one), if any.
std::optional<SweepTarget> target_at(const std::vector<SweepTarget>& targets, int x, int y,
                                     int radius = 6);

}  // namespace lignara
