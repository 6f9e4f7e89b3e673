/*
 * Turns a fit's inputs into a loaded site, a starting set, year periods and search options, and
 * refuses requests that the data or the budget cannot carry. prepare_fit does the loading and lets
 * refusals pass as exceptions; an empty result is kept for the unreadable parameter file. The
 * check functions each compare one count with its least value and throw FitUsageError below it.
 * prepare_fit does not call them, so a caller runs them itself once it knows the free parameters.
 */
#include "fit/fit_start.h"

#include <fmt/format.h>

#include <utility>

#include "run/growth.h"
#include "run/program_state.h"
#include "run/run_completion.h"

namespace lignara {

std::optional<FitStart> prepare_fit(const FitInputs& f, RunView& view) {
  ProgramState state;
  state.K1 = f.soil_melting ? 1 : 0;
  state.MEAN_RATES = f.mean_rates ? 1 : 0;
  state.decimal_separator = f.decimal_separator;
  state.sliders = f.fixed;
  ParameterSet set;
  std::optional<Site> site = prepare_run(f.in, state, set, view);
  if (!site) return std::nullopt;
  // A run refuses a stored mean of 0 only once it has computed; a fit of thousands of
  // evaluations says so before it starts.
  check_stored_mean(*site, set, state.MEAN_RATES);
  // Reads the site, so it has to run before the site is moved into the result below.
  const Periods periods = calibration_periods(*site, f.calibrate);

  OptimiserOptions options;
  options.objective = f.objective;
  options.calibration = periods.calibration;
  options.evaluations = f.evaluations;
  options.seed = f.seed;
  options.restarts = f.restarts;
  options.threads = f.threads;
  options.evaluator = f.evaluator;
  return FitStart{std::move(*site), set, periods, std::move(options)};
}

void check_posterior_samples(std::int64_t samples) {
  if (samples >= kMinimumPosteriorSamples) return;
  throw FitUsageError(fmt::format(
      "--posterior-samples {}: a posterior needs at least {} draws for its intervals and "
      "diagnostics",
      samples, kMinimumPosteriorSamples));
}

// With 16 free parameters this gives 18 years.
std::int32_t minimum_calibration_years(std::size_t free) {
  return static_cast<std::int32_t>(free) + 2;
}

void check_calibration_years(std::size_t free, const Periods& periods,
                             const INTEGER100& years_array) {
  const std::int32_t years = periods.calibration.count();
  const std::int32_t needed = minimum_calibration_years(free);
  if (years >= needed) return;
  // first and last are positions in the series; years_array turns them into the calendar years the
  // message shows.
  throw FitUsageError(fmt::format(
      "{} free parameters cannot be fitted on {} calibration years ({}-{}): a fit needs at "
      "least 2 more calibration years than free parameters ({}); free fewer parameters with "
      "--free or calibrate on more years with --calibrate",
      free, years, years_array[periods.calibration.first], years_array[periods.calibration.last],
      needed));
}

void check_search_budget(std::int64_t evaluations, std::size_t free, std::string_view option) {
  // The least budget grows with the swarm, which search_shape sets to twice the free parameters
  // within 8 to 20: 3 parameters give 8 members, 12 give 20.
  const SearchShape shape = search_shape(free);
  const std::int64_t needed = shape.minimum_evaluations();
  if (evaluations >= needed) return;
  throw FitUsageError(fmt::format(
      "{} {} is too small: the search of {} free parameters needs at least {} evaluations "
      "({} islands of {} members, each scored at least twice)",
      option, evaluations, free, needed, shape.islands, shape.population));
}

SliderValues marked_sliders(const ParameterSet& set) {
  SliderValues sliders;
  for (const SliderBinding& b : kSliderBindings) {
    SliderValue& v = sliders.*(b.member);
    v.TB = slot_value(set, b);
    v.L = true;
  }
  return sliders;
}

// Only these three arrays are copied; the rest of the set stays as default construction leaves it.
ParameterSet slider_slots(const ResultSet& result) {
  ParameterSet set;
  set.P = result.P_RES;
  set.PC = result.PC_RES;
  set.K = result.K_RES;
  return set;
}

}  // namespace lignara
