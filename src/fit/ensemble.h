#pragma once
// An ensemble of fits: how uncertain the fitted parameters are, and how much that moves
// the model index.
//
// With many free parameters and a few dozen years, many parameter sets fit a chronology
// about equally well. One best set hides this; an ensemble shows it. Each member is a fit
// on a resample of the calibration years, with its own seed:
//
// Moving-block bootstrap (Künsch 1989). Ring widths carry part of one year into the next,
// so years are resampled in blocks of L consecutive calibration years, L = round(n^(1/3))
// for n calibration years (at least 1; Hall, Horowitz & Jing 1995), which keeps the
// year-to-year dependence within each block. Block starts are drawn uniformly among the
// n - L + 1 possible ones until the resample holds n years (the last block cut short).
//
// Members search as a single fit does, with its budget and restarts, one member after the
// other on every thread; the members and their seeds depend on the seed alone, so the
// ensemble is the same whatever the number of threads. A member has converged when its
// searches agree (SearchSummary::converged).
//
// For every free parameter the ensemble gives the median and the 5-95 % interval of the
// converged members' values (of every member when fewer than two converged; quantiles
// interpolated between order statistics, Hyndman & Fan type 7), the share of those members
// on a bound (within 1 % of the search range, as the warnings count it) and whether the
// data determine it. A parameter is `identifiable` only when at least two members
// converged, their interval spans at most half of the search range, most of them do not
// sit on a bound, and a one-at-a-time sweep at the fitted set changes the calibration r by
// at least kDeterminedRRange (a parameter the fit does not feel is not determined, however
// narrow its members lie).

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/array1.h"
#include "fit/free_parameters.h"
#include "fit/optimiser.h"
#include "fit/period_statistics.h"
#include "fit/periods.h"
#include "run/site.h"

namespace lignara {

// The block length of a moving-block bootstrap of n years.
std::int32_t bootstrap_block_length(std::int32_t n);

// How many different resamples the bootstrap can draw from n years (the number of
// sequences of block starts), capped at `cap`.
std::uint64_t distinct_resamples(std::int32_t n, std::uint64_t cap);

// The positions of one resample of `calibration`, drawn from `seed`.
std::vector<std::int32_t> block_resample(YearSet calibration, std::uint64_t seed);

struct EnsembleMember {
  std::uint64_t seed = 0;
  std::vector<double> values;  // the free parameters' fitted values, in their order
  // Correlations of the member's index with the chronology, over every calibration year
  // (not only the resample's), the verification years and all years; empty where the
  // member's index has no spread to correlate.
  std::optional<double> calibration_r;
  std::optional<double> verification_r;
  std::optional<double> all_r;
  // The member's calibration score on its own resample (r or RMSE, as the fit's objective),
  // and whether its searches agreed (SearchSummary::converged).
  double resample_score = 0.0;
  bool converged = false;
  REAL100 index;  // the member's model index at positions 1..NUM
};

struct Interval {
  double median = 0.0;
  double low = 0.0;   // 5 %
  double high = 0.0;  // 95 %
};

struct EnsembleParameter {
  const SliderBinding* binding = nullptr;
  Interval interval;
  double at_bound = 0.0;  // share of the members its interval is taken over
  // How much the calibration r changes along the parameter's slider at the fitted set (a
  // one-at-a-time sweep); 1 when no fitted set was given.
  double r_range = 1.0;
  bool identifiable = true;
};

struct EnsembleYear {
  std::int32_t year = 0;
  Interval index;
};

struct Ensemble {
  std::int32_t block_length = 0;
  std::int32_t converged_members = 0;  // members whose searches agreed
  std::vector<EnsembleMember> members;
  std::vector<EnsembleParameter> parameters;
  // Pearson correlations of the members' values, parameters in order; empty where a
  // parameter has the same value in every member.
  std::vector<std::vector<std::optional<double>>> correlations;
  std::vector<EnsembleYear> index;
  std::optional<Interval> verification_r;  // of the members
  // The ensemble-median index judged as a fit's index is.
  PeriodStatistics median_calibration;
  std::optional<PeriodStatistics> median_verification;
  PeriodStatistics median_all;
};

// Quantile q (0..1) of `values` (type 7). Empty values is an Error.
double quantile(std::vector<double> values, double q);

// The median and the 5-95 % interval of `values` (type 7).
Interval interval_of(const std::vector<double>& values);

// Pearson's r of two samples of equal length; none when either has the same value
// throughout.
std::optional<double> correlation_of(const std::vector<double>& a, const std::vector<double>& b);

struct EnsembleOptions {
  std::int32_t members = 0;
  std::int32_t MEAN_RATES = 0;  // how the model index is formed, as in the run
  std::uint64_t seed = 1;
  int threads = 2;
  // The fit's set, at which a sensitivity sweep tells which parameters the calibration r
  // feels at all; none: no sweep, and every parameter counts as felt.
  const ParameterSet* fitted = nullptr;
};

// The least change of the calibration r along a parameter's slider (at the fitted set) for
// the parameter to count as determined by the data.
inline constexpr double kDeterminedRRange = 0.05;

// Fits `options.members` members of `space` on `site` over resamples of the calibration
// years of `periods`, each searched as `search` says (its calibration, seed and threads
// replaced per member), and summarises them. `progress` counts every member's evaluations.
Ensemble fit_ensemble(const Site& site, const ParameterSpace& space, const Periods& periods,
                      const OptimiserOptions& search, const EnsembleOptions& options,
                      FitProgress* progress = nullptr);

}  // namespace lignara
