#pragma once
// How a fit begins, for lignara-fit and the window's fit panel alike: the site is loaded
// once and refused as a run refuses it, with the same words in the same order; the search
// starts from the set that run would use; the calibration years are taken from the
// processed years; and the search's options follow. Both front ends start here, so a fit
// from the window and one from the command line search the same box from the same point.

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/array1.h"
#include "base/error.h"
#include "fit/optimiser.h"
#include "fit/periods.h"
#include "io/folder_lock.h"
#include "io/parameter_set.h"
#include "run/run_inputs.h"
#include "run/site.h"
#include "view/run_view.h"

namespace lignara {

// The draws a posterior keeps unless the user asks for another number, and the fewest it
// accepts: below a hundred its 5-95 % intervals rest on a handful of draws.
inline constexpr std::int64_t kDefaultPosteriorSamples = 4000;
inline constexpr std::int64_t kMinimumPosteriorSamples = 100;

// The inputs of a fit: those of a run, the run's two check boxes, and the search's own.
struct FitInputs {
  RunInputs in;
  bool soil_melting = false;
  bool mean_rates = false;
  // Values given with --set, or in the window every slider at the last run's value; their
  // flags set.
  SliderValues fixed;
  // How typed numbers (the latitude) separate their decimals: the window's separator in
  // force, a point on the command line.
  char decimal_separator = '.';
  std::vector<std::string> free;  // --free texts; empty: every slider the run uses
  std::string calibrate;          // --calibrate FIRST-LAST; empty: the first half
  Objective objective = Objective::r;
  std::int64_t evaluations = kDefaultEvaluations;
  std::uint64_t seed = 1;
  int restarts = kDefaultRestarts;  // independent searches; the best is the fit
  int threads = 2;
  // Also fit on the verification years and verify on the calibration years (the split
  // swap), and report both directions.
  bool cross_validate = false;
  std::filesystem::path out;  // the fitted parameter file
  std::int32_t ensemble = 0;  // members of an ensemble; 0: a single fit
  std::filesystem::path ensemble_csv;  // one row per member; empty: none
  // Also sample the posterior of the free parameters (fit/posterior.h), keeping at least
  // `posterior_samples` draws, with the --prior texts; the draws to `posterior_csv`.
  bool posterior = false;
  std::int64_t posterior_samples = kDefaultPosteriorSamples;
  std::vector<std::string> priors;
  std::filesystem::path posterior_csv;  // empty: none
  SetEvaluator evaluator;     // empty: the engine's evaluate
  // Told when the final run waits for another run writing the same result folder.
  std::function<void(std::string_view)> waiting;
  // How long it waits before it gives up.
  std::chrono::seconds lock_wait = kDefaultLockWait;
};

struct FitStart {
  Site site;
  // The run set every evaluation starts from: the file's values, the marked slider
  // values over them, K[1] from soil melting, the temperatures in order.
  ParameterSet set;
  Periods periods;
  OptimiserOptions options;  // the calibration years among them
};

// A fit asked of the data that the data cannot carry, such as more free parameters than
// the calibration years can determine. lignara-fit treats it as a usage error (exit 2):
// the call must change, not the files.
class FitUsageError : public ConversionError {
 public:
  using ConversionError::ConversionError;
};

// Fewest calibration years a fit of `free` parameters accepts: two more than the
// parameters, so that the correlation the search maximises keeps degrees of freedom of its
// own. (Below three years per parameter the fit is allowed but warned about.)
std::int32_t minimum_calibration_years(std::size_t free);

// Throws FitUsageError when `periods` holds too few calibration years for `free`
// parameters, naming both and what is possible.
void check_calibration_years(std::size_t free, const Periods& periods,
                             const INTEGER100& years_array);

// Throws FitUsageError when `evaluations` is below what the search needs for `free`
// parameters (search_shape), naming `option` ("--evaluations").
void check_search_budget(std::int64_t evaluations, std::size_t free, std::string_view option);

// Throws FitUsageError when `samples` is below kMinimumPosteriorSamples.
void check_posterior_samples(std::int64_t samples);

// The start of the fit of `inputs`. Refuses what a run refuses (lignara::Error and its
// kinds) and a stored mean of 0 the run would only find once it had computed; then what
// calibration_periods refuses. Empty when the parameter file cannot be read: its message
// has been shown on `view` as a run shows it.
std::optional<FitStart> prepare_fit(const FitInputs& inputs, RunView& view);

// Every slider variable at its value in `set`, marked as moved, so that a run uses exactly
// the set's values instead of those of the parameter file.
SliderValues marked_sliders(const ParameterSet& set);

// The slots of P, PC and K that a result set keeps, which hold every slider's parameter.
ParameterSet slider_slots(const ResultSet& result);

}  // namespace lignara
