/*
 * Judges a model index against the chronology in each period and words the doubts about the fit as
 * warnings. assess_fit fills the period statistics and the climate baseline first, because
 * fit_warnings reads them from the same assessment; a warning about the search itself is appended
 * last. A statistic that could not be formed is an empty optional, and each test decides what its
 * absence means. Nothing is kept between calls.
 */
#include "fit/fit_assessment.h"

#include <fmt/format.h>

#include <cmath>

#include "run/statistics.h"

namespace lignara {

namespace {

// The second case keeps a tiny p from being printed as zero: 0.0004 reads "p < 0.001", while
// 0.0312 reads "p 0.031".
std::string p_text(const std::optional<double>& p) {
  if (!p) return "no test possible";
  if (*p < 0.001) return "p < 0.001";
  return fmt::format("p {:.3f}", *p);
}

}  // namespace

// Both ends of the year set are included, and only an index of exactly 0 counts; a very small
// positive one is growth.
std::int32_t years_without_growth(const REAL100& series, YearSet years) {
  std::int32_t none = 0;
  for (std::int32_t k = years.first; k <= years.last; ++k) none += series[k] == 0.0 ? 1 : 0;
  return none;
}

// Counts list entries, not distinct years: a position that appears twice, as it can in a bootstrap
// resample, counts twice.
std::int32_t years_without_growth(const REAL100& series, std::span<const std::int32_t> positions) {
  std::int32_t none = 0;
  for (const std::int32_t k : positions) none += series[k] == 0.0 ? 1 : 0;
  return none;
}

// Empty when the searches agree, so the caller has nothing to append.
std::optional<FitWarning> search_warning(const SearchSummary& search) {
  if (search.converged()) return std::nullopt;
  return FitWarning{
      "search_not_converged",
      fmt::format("only {} of {} searches reached the best calibration score to within {}: "
                  "another search may find a better set; give more --evaluations or --restarts",
                  search.agreeing, search.restarts, kSearchAgreement)};
}

// A whole-number parameter must sit exactly on a bound, while others count within a share of the
// range: at 1 %, a range of 0 to 10 has a margin of 0.1, so 0.1 and 9.9 are both on a bound. A
// range without width returns false, since its single value would otherwise always be flagged.
bool on_bound(const FreeParameter& p, double value) {
  if (p.hi <= p.lo) return false;
  const double margin = p.whole() ? 0.0 : kAtBoundShare * (p.hi - p.lo);
  return value <= p.lo + margin || value >= p.hi - margin;
}

FitAssessment assess_fit(const Site& site, const REAL100& model_index, const Periods& periods,
                         const std::vector<FittedValue>& fitted, const SearchSummary* search) {
  FitAssessment a;
  a.calibration = period_statistics(model_index, site.GR_INI, site.YEARS_ARRAY,
                                    periods.calibration, periods.calibration, false);
  if (periods.verification) {
    a.verification = period_statistics(model_index, site.GR_INI, site.YEARS_ARRAY,
                                       *periods.verification, periods.calibration, true);
  }
  a.all = period_statistics(model_index, site.GR_INI, site.YEARS_ARRAY, YearSet::all(site.NUM()),
                            periods.calibration, false);
  // Must be set before fit_warnings runs, which compares the two verification CEs; it stays empty
  // when no climate candidate qualifies, and that comparison is then skipped.
  a.baseline = climate_baseline(site, periods, site.growth_year_start);
  a.warnings = fit_warnings(a, model_index, site.NUM(), fitted);
  // Without a search summary the assessment says nothing about convergence.
  if (search != nullptr) {
    if (const std::optional<FitWarning> w = search_warning(*search)) a.warnings.push_back(*w);
  }
  return a;
}

// The tests are independent unless joined by an else, so one fit can collect several warnings, in
// the order of the code. `years` is the number of processed positions in the index, not the
// calibration count.
std::vector<FitWarning> fit_warnings(const FitAssessment& a, const REAL100& model_index,
                                     std::int32_t years, const std::vector<FittedValue>& fitted) {
  std::vector<FitWarning> w;
  if (!a.verification) {
    w.push_back({"no_verification",
                 "every processed year was fitted, so no year judges the fit: calibrate on "
                 "part of the years with --calibrate"});
  } else {
    const PeriodStatistics& v = *a.verification;
    // A missing p counts as not significant, and so does a p of exactly 0.05.
    if (!v.p || *v.p >= 0.05) {
      w.push_back({"verification_not_significant",
                   fmt::format("the verification r {:.3f} is not significant at 5 % ({}, {:.1f} "
                               "effective years of {})",
                               v.comparison.C_COEF, p_text(v.p), v.n_effective, v.n_years)});
    }
    // Unlike a missing p, a missing RE raises no warning; an RE of exactly 0 does.
    if (v.RE && *v.RE <= 0.0) {
      w.push_back({"verification_re_not_positive",
                   fmt::format("RE {:.3f} <= 0: the fit forecasts the verification years no "
                               "better than the calibration mean",
                               *v.RE)});
    }
    // The verification years' own mean is the constant with the least squared error over them, so
    // CE is the harder test and can fail while RE is positive. The message then says so.
    if (v.CE && *v.CE <= 0.0) {
      w.push_back({"verification_ce_not_positive",
                   fmt::format("CE {:.3f} <= 0: the fit forecasts the verification years no "
                               "better than their own mean{}",
                               *v.CE, v.RE && *v.RE > 0.0 ? ", though RE is positive" : "")});
    }
    // Each optional is tested before it is read, so the order of the conditions matters. Equal CEs
    // raise no warning.
    if (v.CE && a.baseline && a.baseline->verification && a.baseline->verification->CE &&
        *v.CE < *a.baseline->verification->CE) {
      w.push_back({"ce_below_baseline",
                   fmt::format("the verification CE {:.3f} lies below the {:.3f} of a one-line "
                               "regression on the {}: the simpler model verifies better",
                               *v.CE, *a.baseline->verification->CE, a.baseline->predictor)});
    }
  }
  const std::int32_t calibration_years = a.calibration.n_years;
  const auto free = static_cast<std::int32_t>(fitted.size());
  // The comparison is strict: exactly kYearsPerParameter years for each free parameter is enough.
  if (free > 0 && calibration_years < kYearsPerParameter * free) {
    w.push_back({"few_calibration_years",
                 fmt::format("{} calibration years for {} free parameters, fewer than {} per "
                             "parameter: the data may not determine them; free fewer parameters "
                             "or calibrate on more years",
                             calibration_years, free, kYearsPerParameter)});
  }
  // All parameters on a bound are gathered into one warning, with a comma before each name but the
  // first.
  std::string names;
  std::int32_t on_bounds = 0;
  for (const FittedValue& f : fitted) {
    if (!on_bound(f.parameter, f.value)) continue;
    names += fmt::format("{}{}", names.empty() ? "" : ", ", f.parameter.binding->name);
    ++on_bounds;
  }
  if (on_bounds > 0) {
    w.push_back({"parameters_at_bound",
                 fmt::format("{} of {} fitted values lie on a bound of their range ({}): the "
                             "best value may lie beyond it, or the data may not determine it",
                             on_bounds, free, names)});
  }
  // Counts over every processed year, so a model that stops growing outside the calibration years
  // is noticed too.
  const std::int32_t no_growth = years_without_growth(model_index, YearSet::all(years));
  // Once this test fires the constant-value test is skipped, so degenerate_index appears at most
  // once. That second test needs two years, as a single value is trivially constant.
  if (years > 0 && no_growth > kNoGrowthShare * years) {
    w.push_back({"degenerate_index",
                 fmt::format("the model gives no growth in {} of {} years: a set that stops "
                             "growth so often describes no tree, whatever its r",
                             no_growth, years)});
  } else if (years > 1 && same_to_rounding(over(model_index, YearSet::all(years)))) {
    w.push_back({"degenerate_index", "the model index has the same value in every year"});
  }
  return w;
}

}  // namespace lignara
