#include "run/evaluation.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <exception>
#include <limits>

#include <fmt/format.h>

#include "base/error.h"
#include "base/fp_check.h"
#include "model/parameters.h"
#include "run/statistics.h"
#include "model/parameters.h"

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

// The solar factors of the site with the coefficient, once per value of the coefficient.
// False when the scaling overflows: the model then scales each year itself and reports
// the failure as the year's own.
bool scale_solar_factors(const Site& site, double coefficient, Evaluation& out) {
  if (out.solar_site == &site && out.solar_coefficient == coefficient &&
      out.solar_scaled.size() == site.solar_factors.size()) {
    return true;
  }
  out.solar_site = nullptr;
  out.solar_scaled.resize(site.solar_factors.size());
  fp_clear();
  for (std::size_t i = 0; i < site.solar_factors.size(); ++i) {
    const auto& [M, DL] = site.solar_factors[i];
    scale_solar_factor(DL, M, coefficient, out.solar_scaled[i]);
  }
  if (fp_raised()) return false;
  out.solar_coefficient = coefficient;
  out.solar_site = &site;
  return true;
}

// The K[kTempSumDays]-day temperature sums and the climate range of every year, once per
// period and temperature shift. False when forming them overflows: the model then forms them itself
// and reports the failure as the year's own.
bool sum_temperatures(const Site& site, std::int32_t K9, double shift, Evaluation& out) {
  if (out.sums_site == &site && out.sums_K9 == K9 && out.sums_shift == shift &&
      out.temperature_sums.size() == site.years.size()) {
    return true;
  }
  out.sums_site = nullptr;
  out.temperature_sums.resize(site.years.size());
  out.sum_peaks.resize(site.years.size());
  out.climate_ranges.resize(site.years.size());
  out.shifted_temperatures.resize(site.years.size());
  fp_clear();
  for (std::size_t k = 0; k < site.years.size(); ++k) {
    const Rara50Climate& c = site.years[k].climate;
    // The model shifts every place of the series, used or not.
    ARRAY366& shifted = out.shifted_temperatures[k];
    for (std::int32_t I = 1; I <= kMaxDays; ++I) shifted[I] = c.TEM[I] + shift;
    temperature_sums(shifted, c.M, K9, out.temperature_sums[k]);
    sum_peaks(out.temperature_sums[k], c.M, out.sum_peaks[k]);
    out.climate_ranges[k] = climate_range(shifted, c.PRE, c.M);
  }
  if (fp_raised()) return false;
  out.sums_site = &site;
  out.sums_K9 = K9;
  out.sums_shift = shift;
  return true;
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
    out.solar_ready = scale_solar_factors(site, run_set.P[kSolar], out);
    out.sums_ready = sum_temperatures(site, run_set.K[kTempSumDays], run_set.P[kTempShift], out);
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

// The year k's own part of the parameters: its scaled solar factor, temperature sums and
// climate range, from `solar` and `sums` (the evaluation's own, or those of another set
// with the same values).
void enter_year(const Site& site, std::size_t k, const Evaluation& solar, const Evaluation& sums,
                Rara50Parameters& par) {
  par.DL_SCALED = solar.solar_ready ? &solar.solar_scaled[site.years[k].solar] : nullptr;
  par.TOTAL_TEMP = sums.sums_ready ? &sums.temperature_sums[k] : nullptr;
  par.PEAKS = sums.sums_ready ? &sums.sum_peaks[k] : nullptr;
  par.RANGE = sums.sums_ready ? &sums.climate_ranges[k] : nullptr;
  par.TEM_SHIFTED = sums.sums_ready ? &sums.shifted_temperatures[k] : nullptr;
}

void enter_year(const Site& site, std::size_t k, const Evaluation& out, Rara50Parameters& par) {
  enter_year(site, k, out, out, par);
}

// Each later season starts from what the year before left.
void carry_year(const Rara50Result& r, Rara50Parameters& par) {
  par.P[kW0] = r.PINIM;
  par.P[kSnow0] = r.SNOW_LAST;
  par.TOTAL_PRECIN = r.TOTAL_PRECOUT;
}

bool same_bits(double a, double b) {
  return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b);
}

// The evaluation among `earlier` and `own` whose scaled solar factors (or temperature sums)
// are those `set` needs, formed in `own` when none has them: sets of a batch that share
// them read one copy, formed once, which keeps the lanes' working set small. `earlier`
// holds evaluations whose storage no longer changes in the batch.
const Evaluation& solar_for(const Site& site, const ParameterSet& set,
                            std::span<const Evaluation> earlier, Evaluation& own) {
  const double coefficient = set.P[kSolar];
  for (const Evaluation& other : earlier) {
    if (other.solar_site == &site && other.solar_ready &&
        same_bits(other.solar_coefficient, coefficient)) {
      return other;
    }
  }
  own.solar_ready = scale_solar_factors(site, coefficient, own);
  return own;
}

const Evaluation& sums_for(const Site& site, const ParameterSet& set,
                           std::span<const Evaluation> earlier, Evaluation& own) {
  const std::int32_t K9 = set.K[kTempSumDays];
  const double shift = set.P[kTempShift];
  for (const Evaluation& other : earlier) {
    if (other.sums_site == &site && other.sums_ready && other.sums_K9 == K9 &&
        same_bits(other.sums_shift, shift)) {
      return other;
    }
  }
  own.sums_ready = sum_temperatures(site, K9, shift, own);
  return own;
}

}  // namespace

void evaluate(const Site& site, const ParameterSet& run_set, Evaluation& out, Detail detail) {
  Rara50Parameters par = first_year(site, run_set, out, detail);
  const bool daily = detail == Detail::daily;
  const std::size_t n = site.years.size();
  for (std::size_t k = 0; k < n; ++k) {
    enter_year(site, k, out, par);
    Rara50Days& days = daily ? out.days[k] : out.scratch_days;
    Rara50Result& r = out.years[k];
    compute_rara50(site.years[k].climate, par, days, r);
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
  std::array<const Evaluation*, kMaxRara50Lanes> solar;
  std::array<const Evaluation*, kMaxRara50Lanes> sums;
  for (std::size_t first = 0; first < count; first += width) {
    // The sets of this group that could start; a set refused before its first year is
    // not a lane.
    std::size_t n = 0;
    for (std::size_t i = first; i < std::min(count, first + width); ++i) {
      try {
        Evaluation& e = out.evaluations[i];
        par[n] = first_year(site, sets[i], e, Detail::yearly, false);
        const std::span<const Evaluation> earlier(out.evaluations.data(), i);
        solar[n] = &solar_for(site, sets[i], earlier, e);
        sums[n] = &sums_for(site, sets[i], earlier, e);
        // The exponentials of this set's temperatures, formed as the lanes need them.
        e.exp_memo.assign(static_cast<std::size_t>(site.temperature_keys),
                          std::numeric_limits<double>::quiet_NaN());
        par[n].EXP_MEMO = e.exp_memo.empty() ? nullptr : e.exp_memo.data();
        member[n++] = i;
      } catch (const Error&) {
        out.failures[i] = std::current_exception();
      }
    }
    for (std::size_t k = 0; k < site.years.size(); ++k) {
      for (std::size_t j = 0; j < n; ++j) {
        Evaluation& e = out.evaluations[member[j]];
        enter_year(site, k, *solar[j], *sums[j], par[j]);
        lanes[j] = Rara50Lane{&par[j], &e.scratch_days, &e.years[k], std::move(lanes[j].failure)};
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
