#include "run/evaluation.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <exception>
#include <limits>

#include <fmt/format.h>

#include "base/error.h"
#include "base/fp_check.h"
#include "model/parameters.h"
#include "run/statistics.h"

namespace lignara {

REAL100 Evaluation::GR_MIDDLE() const {
  REAL100 out(NUM());
  for (std::int32_t k = 1; k <= NUM(); ++k) {
    out[k] = years[static_cast<std::size_t>(k - 1)].GR_MIDDLE;
  }
  return out;
}

namespace {

void check_climate_corrections(const Site& site, const ParameterSet& set) {
  for (const int slot : {kTempScale, kTempOffset, kPrecScale, kPrecOffset}) {
    if (set.P[slot] != site.file_set.P[slot]) {
      throw Error(fmt::format(
          "P[{}] is {} in the parameter set but {} in the site's parameter file \"{}\": the "
          "climate corrections P[26] to P[29] are applied when the site is loaded",
          slot, set.P[slot], site.file_set.P[slot], site.files.FILENAME_1));
    }
  }
}

// The parameters of the first year of `run_set` on `site`, with the storage of `out`
// made ready: the first season starts from the file's moisture and snow store and no
// carried precipitation.
Rara50Parameters first_year(const Site& site, const ParameterSet& run_set, Evaluation& out,
                            Detail detail, bool caches = true) {
  check_climate_corrections(site, run_set);
  const std::size_t n = site.years.size();
  out.years.resize(n);
  const bool daily = detail == Detail::daily;
  out.days.resize(daily ? n : 0);
  out.GRW.fill(0.0);
  out.GRT.fill(0.0);
  if (caches) {
    scale_solar_factors(site, run_set.P[kSolar], out.cache);
    sum_temperatures(site, run_set.K[kTempSumDays], run_set.P[kTempShift], out.cache);
  }
  Rara50Parameters par;
  par.K = run_set.K;
  par.P = run_set.P;
  par.PC = run_set.PC;
  par.PC1_TB = run_set.PC[kVcr];
  par.TOTAL_PRECIN = 0.0;
  par.all_days = daily;
  return par;
}

// Each later season starts from what the year before left.
void carry_year(const Rara50Result& r, Rara50Parameters& par) {
  par.P[kW0] = r.PINIM;
  par.P[kSnow0] = r.SNOW_LAST;
  par.TOTAL_PRECIN = r.TOTAL_PRECOUT;
}

// The cache among those of `earlier` and `own` whose scaled solar factors (or temperature
// sums) are those `set` needs, formed in `own` when none has them: sets of a batch that
// share them read one copy, formed once, which keeps the lanes' working set small.
// `earlier` holds evaluations whose storage no longer changes in the batch.
const YearCache& solar_for(const Site& site, const ParameterSet& set,
                           std::span<const Evaluation> earlier, YearCache& own) {
  const double coefficient = set.P[kSolar];
  for (const Evaluation& other : earlier) {
    if (other.cache.solar_ready && other.cache.solar_for(site, coefficient)) return other.cache;
  }
  scale_solar_factors(site, coefficient, own);
  return own;
}

const YearCache& sums_for(const Site& site, const ParameterSet& set,
                          std::span<const Evaluation> earlier, YearCache& own) {
  const std::int32_t K9 = set.K[kTempSumDays];
  const double shift = set.P[kTempShift];
  for (const Evaluation& other : earlier) {
    if (other.cache.sums_ready && other.cache.sums_for(site, K9, shift)) return other.cache;
  }
  sum_temperatures(site, K9, shift, own);
  return own;
}

}  // namespace

void evaluate(const Site& site, const ParameterSet& run_set, Evaluation& out, Detail detail) {
  Rara50Parameters par = first_year(site, run_set, out, detail);
  const bool daily = detail == Detail::daily;
  const std::size_t n = site.years.size();
  for (std::size_t k = 0; k < n; ++k) {
    Rara50Days& days = daily ? out.days[k] : out.scratch_days;
    Rara50Result& r = out.years[k];
    compute_rara50(site.years[k].climate, par, year_cache(site, k, out.cache, out.cache), days, r);
    if (daily) accumulate_rara50_days(days, out.GRW, out.GRT);
    carry_year(r, par);
  }

  if (daily && n > 0) {
    // Each day is the mean over the years that have it: day 366 over the leap years only.
    std::int32_t leap_years = 0;
    for (const Rara50Days& days : out.days) {
      if (days.M >= kMaxDays) ++leap_years;
    }
    const auto processed = static_cast<std::int32_t>(n);
    for (int d = 1; d <= kMaxDays; ++d) {
      const std::int32_t having = d < kMaxDays ? processed : leap_years;
      if (having == 0) continue;
      out.GRW[d] = out.GRW[d] / having;
      out.GRT[d] = out.GRT[d] / having;
    }
  }
}

std::size_t lane_width() {
  return rara50_lane_width();
}

void evaluate_batch(const Site& site, std::span<const ParameterSet> sets, EvaluationBatch& out,
                    std::size_t width) {
  const std::size_t count = sets.size();
  if (out.evaluations.size() < count) out.evaluations.resize(count);
  out.failures.assign(count, nullptr);
  width = std::clamp<std::size_t>(width, 1, kMaxRara50Lanes);
  std::array<Rara50Parameters, kMaxRara50Lanes> par;
  std::array<Rara50Lane, kMaxRara50Lanes> lanes;
  std::array<std::size_t, kMaxRara50Lanes> member;
  std::array<Rara50YearCache, kMaxRara50Lanes> cache;
  std::array<const YearCache*, kMaxRara50Lanes> solar;
  std::array<const YearCache*, kMaxRara50Lanes> sums;
  // The lanes keep each set's exponentials once per distinct temperature: the keys are
  // formed once for the batch's site, which a search or a sweep then evaluates many times.
  key_temperatures(site, out.keys);
  for (std::size_t first = 0; first < count; first += width) {
    // The sets of this group that could start; a set refused before its first year is
    // not a lane.
    std::size_t n = 0;
    for (std::size_t i = first; i < std::min(count, first + width); ++i) {
      try {
        Evaluation& e = out.evaluations[i];
        par[n] = first_year(site, sets[i], e, Detail::yearly, false);
        const std::span<const Evaluation> earlier(out.evaluations.data(), i);
        solar[n] = &solar_for(site, sets[i], earlier, e.cache);
        sums[n] = &sums_for(site, sets[i], earlier, e.cache);
        // The exponentials of this set's temperatures, formed as the lanes need them.
        e.cache.exp_memo.assign(static_cast<std::size_t>(out.keys.count),
                                std::numeric_limits<double>::quiet_NaN());
        member[n++] = i;
      } catch (const Error&) {
        out.failures[i] = std::current_exception();
      }
    }
    for (std::size_t k = 0; k < site.years.size(); ++k) {
      for (std::size_t j = 0; j < n; ++j) {
        Evaluation& e = out.evaluations[member[j]];
        cache[j] = year_cache(site, k, *solar[j], *sums[j], &out.keys, &e.cache);
        lanes[j] = Rara50Lane{&par[j], &cache[j], &e.scratch_days, &e.years[k],
                              std::move(lanes[j].failure)};
      }
      compute_rara50_lanes(site.years[k].climate, std::span(lanes.data(), n));
      for (std::size_t j = 0; j < n; ++j) {
        if (!lanes[j].failure) carry_year(out.evaluations[member[j]].years[k], par[j]);
      }
    }
    for (std::size_t j = 0; j < n; ++j) {
      out.failures[member[j]] = std::move(lanes[j].failure);
      lanes[j].failure = nullptr;
    }
  }
}

REAL100 model_index(const Evaluation& evaluation, const ParameterSet& run_set,
                    std::int32_t MEAN_RATES) {
  REAL100 index;
  double mean = 0.0;  // what a run would save as P[24]
  MIDDLE(evaluation.NUM(), evaluation.GR_MIDDLE(), run_set.P[kMeanGrowth], index, mean,
         MEAN_RATES);
  return index;
}

}  // namespace lignara
