#pragma once
// Sensitivity of the model's agreement with the chronology to each slider parameter: for
// every slider the run uses, the correlation, synchronicity and RMSE a run would report
// with that slider moved across its whole range and every other value held. It tells a
// scientist tuning by hand which parameters matter for the site and where along each
// slider r is best.
//
// Each point is what a run reports with the slider at that value: the run set with the
// slot replaced, the temperatures kept in order as a run keeps them, the years evaluated
// (run/evaluation.h), the model index formed by MIDDLE with the run's mean-rates setting
// and standardised, and the index compared with the chronology over the chosen years.
// At the current value the numbers are those of the run itself, to the bit.
//
// The values swept are positions of the slider, so that every point is a value the slider
// can be moved to (K9_TB, a number of days, takes whole values only): every position of a
// slider with up to the requested number of points, else that many evenly spaced
// positions, both ends included; the current value is a point of its own when it lies
// between positions or outside the slider's range.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

#include "io/parameter_set.h"
#include "run/parallel_evaluation.h"
#include "run/site.h"
#include "run/statistics.h"

namespace lignara {

// Points per parameter in a sweep, as the sensitivity view draws them.
inline constexpr int kSensitivityPoints = 50;

struct SensitivityPoint {
  double value = 0.0;  // in the slot's unit
  // What a run reports at this value; empty where the run fails (an ArithmeticError: no
  // season in any year, an index without spread, an overflow in the model).
  std::optional<Comparison> comparison;
  std::string failure;  // the failure's message, empty for a point with numbers

  bool failed() const { return !comparison.has_value(); }
};

struct SensitivityParameter {
  const SliderBinding* binding = nullptr;
  double current = 0.0;                  // the run set's value
  std::vector<SensitivityPoint> points;  // rising values, the current value among them
  std::size_t current_point = 0;         // its place in `points`
  // How much r can change along the slider: the largest minus the smallest r of the points
  // that did not fail; 0 when fewer than two have an r.
  double r_range = 0.0;

  // The slider variable's name, as lignara-run --set takes it (P1_TB, K9_TB...).
  std::string_view name() const { return binding->name; }
};

struct SensitivityTable {
  YearSet years;  // the positions of the years compared
  // In the sliders' order (kSliderBindings). A sweep that was stopped keeps only the
  // parameters it finished.
  std::vector<SensitivityParameter> parameters;
  bool complete = true;  // false when the sweep was stopped before its end
};

struct SensitivityOptions {
  int points = kSensitivityPoints;  // per parameter, at least 2; the current value comes on top
  // Threads that share the points; each evaluates on its own Evaluation. The numbers are
  // the same for any number of threads.
  int threads = 1;
  SetEvaluator evaluator;  // empty: the engine's evaluate
  // Called after every point with the points finished and the points in all, and after
  // the last point of a parameter with that parameter complete. The calls come from the
  // threads of the sweep, one at a time; they must return quickly and must not call into
  // the sweep.
  std::function<void(std::int64_t done, std::int64_t total)> on_point;
  std::function<void(const SensitivityParameter&)> on_parameter;
  // Once a stop is requested (a newer run makes this sweep useless), no further point is
  // started, and the sweep returns what it finished, marked incomplete.
  std::stop_token stop;
};

// Whether a run with this set reads the slot of a slider. The model reads the soil-thaw
// parameters (Tm, Sm1, Sm2: P7_TB, P8_TB, P9_TB) only when the soil thaws during the year,
// K[1] = 1; every other slider's slot it reads in every run. The solar coefficient P31_TB
// among them: it scales the daily growth rate, and through transpiration the soil water,
// with or without soil thaw.
bool slider_used(const SliderBinding& binding, const ParameterSet& run_set);

// The values a sweep of `binding` takes: `points` evenly spaced positions of its slider
// (every position when it has no more), with `current` added unless a position equals it,
// in rising order.
std::vector<double> sweep_values(const SliderBinding& binding, double current,
                                 int points = kSensitivityPoints);

// The sensitivity of a run for every slider it uses. `run_set` is the set a run evaluates
// (prepare_run gives it), `MEAN_RATES` the run's mean-rates setting and `years` the
// positions of the years compared (YearSet::all(site.NUM()) for the whole run, or a
// calibration or verification span). A point where the run fails is recorded as failed;
// any other Error (a set that does not belong to the site, years outside the site) ends
// the sweep and is thrown.
SensitivityTable compute_sensitivity(const Site& site, const ParameterSet& run_set,
                                     std::int32_t MEAN_RATES, YearSet years,
                                     const SensitivityOptions& options = {});

// The parameters, the one whose slider can change r the most first; equal ranges keep the
// sliders' order.
std::vector<const SensitivityParameter*> ranked_by_r_range(const SensitivityTable& table);

// The table as CSV: the header "parameter,value,r,sync,rmse", then one row per point,
// parameters in the table's order and values rising; numbers with a point as decimal
// separator, each the shortest text that reads back as the same double; a failed point
// with its three numbers left empty. Lines end with CR LF.
std::string format_sensitivity_csv(const SensitivityTable& table);

// Writes format_sensitivity_csv to `path`, replacing it only once the whole text is
// written. Throws FileError naming the file.
void write_sensitivity_csv(const std::filesystem::path& path, const SensitivityTable& table);

}  // namespace lignara
