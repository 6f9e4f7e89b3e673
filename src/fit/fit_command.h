#pragma once
// lignara-fit as a library call: load a site once, search the free parameters, write the
// fitted parameter file and run it once as "CALCULATION" would, then compare the run on
// the calibration years, the verification years and all years.
//
// Every statistic reported belongs to the written file: they are taken from the normal
// run of that file (read back from disk, so rounded as the file stores it), not from the
// optimiser's unrounded point. A lignara-run of the fitted file therefore reports exactly
// the "all" row.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "fit/ensemble.h"
#include "fit/fit_assessment.h"
#include "fit/fit_start.h"
#include "fit/optimiser.h"
#include "fit/period_statistics.h"
#include "fit/posterior.h"
#include "run/growth.h"
#include "run/statistics.h"
#include "view/run_view.h"

namespace lignara {

struct FittedParameter {
  const SliderBinding* binding = nullptr;
  double start = 0.0;   // in the set the fit started from
  double fitted = 0.0;  // as the fitted file stores it
};

// One direction of a cross-validation: a fit on one part of the years, judged on the other.
struct CrossDirection {
  PeriodStatistics calibration;
  PeriodStatistics verification;
  SearchSummary search;
  std::int64_t evaluations = 0;
};

// The split swap of dendroclimatology: the fit calibrated on the calibration years and
// verified on the others, and a second fit the other way round, with the means of their
// verification r, RE and CE.
struct CrossValidation {
  CrossDirection forward;  // the reported fit
  CrossDirection swapped;  // fitted on the verification years
  double mean_r = 0.0;
  double mean_re = 0.0;
  double mean_ce = 0.0;
};

struct FitReport {
  RunOutcome outcome = RunOutcome::completed;
  std::int64_t evaluations = 0;
  SearchSummary search;  // whether the fit's searches agree
  double seconds = 0.0;  // wall time from loading the site to the end of the final run
  std::uint64_t seed = 0;
  int threads = 0;
  Objective objective = Objective::r;
  std::vector<FittedParameter> parameters;
  PeriodStatistics calibration;
  std::optional<PeriodStatistics> verification;
  PeriodStatistics all;
  std::optional<Baseline> baseline;  // the climate regression beside the fit
  std::vector<FitWarning> warnings;
  std::optional<Ensemble> ensemble;  // with --ensemble
  std::optional<CrossValidation> cross_validation;  // with --cross-validate
  std::optional<Posterior> posterior;  // with --posterior
  std::filesystem::path out;
  RunResult run;  // the normal run of the fitted file
};

// Runs the whole fit. Inputs are refused with the messages of a run (lignara::Error and
// its kinds); a parameter file that cannot be read is shown on `view` as a run shows it and
// gives RunOutcome::parameter_file_unreadable. Also refused: with FileError, --out naming
// a folder, a file the fit reads or a table of a run (refuse_output_clash); with
// ConversionError, what parse_free_parameters and calibration_periods refuse; with Error,
// bounds that leave a response no order. The fitted file replaces --out only together
// with the tables of its run: on any failure both stay as they were.
FitReport run_fit(const FitInputs& inputs, RunView& view, FitProgress* progress = nullptr);


// How a fit's searches agreed, in one line: "4 of 4 searches agree within 0.002 (best
// 0.9861, spread 0.0004)". The table and the window's fit panel both show it.
std::string format_search_line(const SearchSummary& search);

// What lignara-fit prints: the table of the three periods for the model and for the
// climate baseline, the warnings, the parameters and the files written.
std::string format_fit_table(const FitReport& report);

// Refuses a cross-validation the periods cannot carry (FitUsageError): without
// verification years, or with fewer than a fit of `free` parameters needs to calibrate.
void check_cross_validation(std::size_t free, const Periods& periods,
                            const INTEGER100& years_array);

// Refuses an ensemble size the fit cannot make (FitUsageError): fewer than 2 members, or
// more than the distinct resamples of `calibration_years` years.
void check_ensemble_size(std::int32_t members, std::int32_t calibration_years);

// The members of an ensemble as CSV: one row per member with its seed, its values and its
// correlations.
std::string format_ensemble_csv(const FitReport& report);

// Refuses what a posterior's options cannot mean (FitUsageError): --posterior-samples below
// the least, --prior or --posterior-csv without --posterior, and the --prior texts
// parse_priors refuses. Returns the priors.
std::vector<PriorChoice> check_posterior_options(const FitInputs& inputs,
                                                 const std::vector<FreeParameter>& free);

// What lignara-fit --json prints: one JSON object.
std::string format_fit_json(const FitReport& report);

}  // namespace lignara
