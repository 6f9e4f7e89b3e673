#include "fit/ensemble.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <exception>
#include <memory>

#include "base/error.h"
#include "fit/fit_assessment.h"
#include "model/parameters.h"
#include "run/evaluation.h"
#include "run/parallel_evaluation.h"
#include "run/sensitivity.h"
#include "run/statistics.h"

namespace lignara {

namespace {

// splitmix64: the member seeds and the resamples' draws, the same on every platform.
std::uint64_t splitmix(std::uint64_t& state) {
  std::uint64_t z = (state += 0x9E3779B97F4A7C15ULL);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
  return z ^ (z >> 31);
}

// A whole number in 0..range-1 without the bias of a plain remainder.
std::uint64_t below(std::uint64_t& state, std::uint64_t range) {
  const std::uint64_t limit = UINT64_MAX - UINT64_MAX % range;
  std::uint64_t v = splitmix(state);
  while (v >= limit) v = splitmix(state);
  return v % range;
}

std::uint64_t member_seed(std::uint64_t seed, std::int32_t member) {
  std::uint64_t state = seed ^ (0xD1B54A32D192ED03ULL * static_cast<std::uint64_t>(member + 1));
  return splitmix(state);
}

}  // namespace

std::optional<double> correlation_of(const std::vector<double>& a, const std::vector<double>& b) {
  if (same_to_rounding(a) || same_to_rounding(b)) return std::nullopt;
  return CORRELATION(a, b);
}

Interval interval_of(const std::vector<double>& values) {
  return {quantile(values, 0.5), quantile(values, 0.05), quantile(values, 0.95)};
}


std::int32_t bootstrap_block_length(std::int32_t n) {
  return std::max<std::int32_t>(1, static_cast<std::int32_t>(std::lround(std::cbrt(n))));
}

std::uint64_t distinct_resamples(std::int32_t n, std::uint64_t cap) {
  const std::int32_t block = bootstrap_block_length(n);
  const auto starts = static_cast<std::uint64_t>(n - block + 1);
  const std::int32_t blocks = (n + block - 1) / block;
  std::uint64_t count = 1;
  for (std::int32_t i = 0; i < blocks; ++i) {
    if (count > cap / starts) return cap;
    count *= starts;
  }
  return std::min(count, cap);
}

std::vector<std::int32_t> block_resample(YearSet calibration, std::uint64_t seed) {
  const std::int32_t n = calibration.count();
  const std::int32_t block = bootstrap_block_length(n);
  const auto starts = static_cast<std::uint64_t>(n - block + 1);
  std::uint64_t state = seed;
  std::vector<std::int32_t> years;
  years.reserve(static_cast<std::size_t>(n));
  while (static_cast<std::int32_t>(years.size()) < n) {
    const auto first = calibration.first + static_cast<std::int32_t>(below(state, starts));
    for (std::int32_t k = 0; k < block && static_cast<std::int32_t>(years.size()) < n; ++k) {
      years.push_back(first + k);
    }
  }
  return years;
}

double quantile(std::vector<double> values, double q) {
  if (values.empty()) throw Error("A quantile of no values");
  std::sort(values.begin(), values.end());
  const double h = (static_cast<double>(values.size()) - 1.0) * q;
  const auto lower = static_cast<std::size_t>(std::floor(h));
  const std::size_t upper = std::min(lower + 1, values.size() - 1);
  return values[lower] + (h - static_cast<double>(lower)) * (values[upper] - values[lower]);
}

Ensemble fit_ensemble(const Site& site, const ParameterSpace& space, const Periods& periods,
                      const OptimiserOptions& search, const EnsembleOptions& options,
                      FitProgress* progress) {
  const std::int32_t count = options.members;
  const std::int32_t N = site.NUM();
  // The members' budgets join whatever the progress counts already (the fit on every
  // calibration year that lignara-fit makes first).
  if (progress != nullptr) progress->budget.fetch_add(search.evaluations * count);

  Ensemble e;
  e.block_length = bootstrap_block_length(periods.calibration.count());
  e.members.resize(static_cast<std::size_t>(count));
  // Members are fitted one after the other, each by the restarts of a single fit on every
  // thread (their searches fill the lanes of each core), so that every member is a search
  // that converged as far as a fit does. Members and seeds depend on the seed alone.
  Evaluation evaluation;
  for (std::int32_t m = 0; m < count; ++m) {
    {
      EnsembleMember& member = e.members[static_cast<std::size_t>(m)];
      member.seed = member_seed(options.seed, m);
      OptimiserOptions o = search;
      o.seed = member.seed;
      o.threads = options.threads;
      o.resample = block_resample(periods.calibration, member.seed);
      const OptimiserResult best = optimise(site, space, o, progress);
      member.values = space.feasible(best.x);
      member.resample_score = best.score;
      member.converged = best.found && best.search.converged();
      // The member's model index over every year, formed as a run forms it.
      evaluate(site, best.set, evaluation, Detail::yearly);
      member.index = model_index(evaluation, best.set, options.MEAN_RATES);
      const auto r_over = [&](YearSet years) -> std::optional<double> {
        if (same_to_rounding(over(member.index, years))) return std::nullopt;
        return CORRELATION(over(member.index, years), over(site.GR_INI, years));
      };
      member.calibration_r = r_over(periods.calibration);
      if (periods.verification) member.verification_r = r_over(*periods.verification);
      member.all_r = r_over(YearSet::all(N));
    }
  }

  const std::vector<FreeParameter>& free = space.parameters();
  // The intervals and flags come from the members whose searches agreed: a member stopped
  // in a local optimum measures the search, not the data. With fewer than two such
  // members every member counts for the intervals, and no parameter is determined.
  for (const EnsembleMember& m : e.members) e.converged_members += m.converged ? 1 : 0;
  const bool converged_only = e.converged_members >= 2;
  std::vector<std::vector<double>> values(free.size());
  for (const EnsembleMember& m : e.members) {
    if (converged_only && !m.converged) continue;
    for (std::size_t i = 0; i < free.size(); ++i) values[i].push_back(m.values[i]);
  }
  // How much r can change along each parameter's slider at the fitted set: a parameter the
  // fit barely feels is not determined by the data, however narrow its members lie.
  std::vector<double> r_range(free.size(), 1.0);
  if (options.fitted != nullptr) {
    SensitivityOptions sweep;
    sweep.threads = options.threads;
    sweep.evaluator = search.evaluator;
    const SensitivityTable table = compute_sensitivity(site, *options.fitted, options.MEAN_RATES,
                                                       periods.calibration, sweep);
    for (std::size_t i = 0; i < free.size(); ++i) {
      for (const SensitivityParameter& sp : table.parameters) {
        if (sp.binding == free[i].binding) r_range[i] = sp.r_range;
      }
    }
  }
  for (std::size_t i = 0; i < free.size(); ++i) {
    const FreeParameter& p = free[i];
    EnsembleParameter ep;
    ep.binding = p.binding;
    ep.interval = interval_of(values[i]);
    std::int32_t bound = 0;
    for (const double v : values[i]) bound += on_bound(p, v) ? 1 : 0;
    ep.at_bound = static_cast<double>(bound) / static_cast<double>(values[i].size());
    ep.r_range = r_range[i];
    const double range = p.hi - p.lo;
    ep.identifiable = converged_only && !(ep.interval.high - ep.interval.low > 0.5 * range) &&
                      !(ep.at_bound > 0.5) && !(ep.r_range < kDeterminedRRange);
    e.parameters.push_back(ep);
  }
  e.correlations.assign(free.size(), std::vector<std::optional<double>>(free.size()));
  for (std::size_t i = 0; i < free.size(); ++i) {
    for (std::size_t j = 0; j < free.size(); ++j) {
      e.correlations[i][j] = correlation_of(values[i], values[j]);
    }
  }

  REAL100 median_index;
  for (std::int32_t k = 1; k <= N; ++k) {
    std::vector<double> year;
    for (const EnsembleMember& m : e.members) year.push_back(m.index[k]);
    const Interval band = interval_of(year);
    e.index.push_back({site.YEARS_ARRAY[k], band});
    median_index[k] = band.median;
  }
  if (periods.verification) {
    std::vector<double> r;
    for (const EnsembleMember& m : e.members) {
      if (m.verification_r) r.push_back(*m.verification_r);
    }
    if (!r.empty()) e.verification_r = interval_of(r);
  }
  StatisticsByPeriod by_period = statistics_by_period(median_index, site, periods);
  e.median_calibration = by_period.calibration;
  e.median_verification = by_period.verification;
  e.median_all = by_period.all;
  return e;
}

}  // namespace lignara
