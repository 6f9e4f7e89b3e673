#pragma once
// What a fit is worth: the statistics of its model index on each period, the climate
// baseline beside them, and the warnings a scientist must read before trusting the fitted
// values. lignara-fit and the window's fit panel judge a fit through this one step, so
// that both say the same of the same fit.
//
// The warnings, each with a code a script can test:
//   no_verification           every processed year was fitted: nothing judges the fit
//   verification_not_significant  the verification r is not significant at 5 % (two-sided,
//                             with the effective number of years), or cannot be tested
//   verification_re_not_positive  RE <= 0: the estimate forecasts the verification years
//                             no better than the calibration mean
//   verification_ce_not_positive  CE <= 0: the estimate forecasts the verification years
//                             no better than their own mean, whatever the RE
//   ce_below_baseline         the verification CE lies below the climate baseline's
//   few_calibration_years     fewer than 3 calibration years per free parameter
//   parameters_at_bound       fitted values on (within 1 % of the range of) a bound of
//                             their search range, named: the best value may lie beyond
//   degenerate_index          no growth in more than 10 % of the years, or a model index
//                             that never varies
//   search_not_converged      fewer than two of the fit's searches ended within
//                             kSearchAgreement of the best calibration score
//   posterior_not_converged   with a posterior: some parameter's R-hat above 1.1 or its
//                             effective sample size below 200, named (fit/posterior.h)

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "base/array1.h"
#include "fit/baseline.h"
#include "fit/free_parameters.h"
#include "fit/search_summary.h"
#include "fit/period_statistics.h"
#include "fit/periods.h"
#include "run/site.h"

namespace lignara {

struct FitWarning {
  std::string code;
  std::string message;
  friend bool operator==(const FitWarning&, const FitWarning&) = default;
};

// A free parameter's search range and where the fit left it.
struct FittedValue {
  FreeParameter parameter;
  double value = 0.0;
};

struct FitAssessment {
  PeriodStatistics calibration;
  std::optional<PeriodStatistics> verification;
  PeriodStatistics all;
  std::optional<Baseline> baseline;
  std::vector<FitWarning> warnings;
};

// Share of a parameter's search range within which a fitted value counts as on its bound.
inline constexpr double kAtBoundShare = 0.01;
// Share of the years without growth above which a model index is degenerate.
inline constexpr double kNoGrowthShare = 0.10;
// Calibration years per free parameter below which a fit is warned about.
inline constexpr std::int32_t kYearsPerParameter = 3;

// The years without any growth: in `series` (a model growth or index), those of `years`,
// or those at the 1-based `positions` (a resample, repeats counting again).
std::int32_t years_without_growth(const REAL100& series, YearSet years);
std::int32_t years_without_growth(const REAL100& series, std::span<const std::int32_t> positions);

// The warning search_not_converged, when the searches of `search` do not agree.
std::optional<FitWarning> search_warning(const SearchSummary& search);

// Whether `value` lies on a bound of `parameter`'s search range: within kAtBoundShare of
// the range, or, for a whole number, on it.
bool on_bound(const FreeParameter& parameter, double value);

// Judges the fit whose run left `model_index` (positions 1..site.NUM(), the run's model
// index) on `site` over `periods`, with `fitted` its free parameters and `search` how its
// searches agreed (none: not judged). Throws the comparisons' ArithmeticError for a period
// a run could not compare either.
FitAssessment assess_fit(const Site& site, const REAL100& model_index, const Periods& periods,
                         const std::vector<FittedValue>& fitted,
                         const SearchSummary* search = nullptr);

// The warnings alone, from what assess_fit has computed.
std::vector<FitWarning> fit_warnings(const FitAssessment& assessment, const REAL100& model_index,
                                     std::int32_t years, const std::vector<FittedValue>& fitted);

}  // namespace lignara
