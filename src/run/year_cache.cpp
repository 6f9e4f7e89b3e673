/*
 * Forms the values that the yearly model shares between parameter sets and hands them out as
 * pointers. The solar and temperature steps each fill their own part of a YearCache and tag it
 * with the site and the inputs used, so a repeat call with the same tag returns at once.
 * year_cache then builds the view of one year from whichever parts are ready, which means both
 * steps come before it. The view owns nothing: the caches and keys must outlive it and must not be
 * refilled while it is in use.
 */
#include "run/year_cache.h"

#include <algorithm>
#include <bit>
#include <cstdint>

#include "base/fp_check.h"
#include "model/rara50.h"
#include "model/rara50_guards.h"
#include "model/season_search.h"

namespace lignara {

namespace {

// Compares bit patterns, not values: 0.0 and -0.0 differ, while a NaN matches an identical NaN, so
// a cache hit means exactly the same input.
bool same_bits(double a, double b) {
  return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b);
}

}  // namespace

// The site is recognised by its address and number of factors, so its factors must not change in
// place while a cache is tagged with it.
bool YearCache::solar_for(const Site& site, double coefficient) const {
  return solar_site == &site && solar_scaled.size() == site.solar_factors.size() &&
         same_bits(solar_coefficient, coefficient);
}

bool YearCache::sums_for(const Site& site, std::int32_t K9, double shift) const {
  return sums_site == &site && temperature_sums.size() == site.years.size() && sums_K9 == K9 &&
         same_bits(sums_shift, shift);
}

bool scale_solar_factors(const Site& site, double coefficient, YearCache& cache) {
  cache.solar_ready = true;
  if (cache.solar_for(site, coefficient)) return true;
  // Untagged before the old values are overwritten, so that a scaling that fails part way leaves a
  // cache matching no site.
  cache.solar_site = nullptr;
  cache.solar_scaled.resize(site.solar_factors.size());
  // Cleared here so that the check after the loop answers for these multiplications alone.
  fp_clear();
  for (std::size_t i = 0; i < site.solar_factors.size(); ++i) {
    const auto& [M, DL] = site.solar_factors[i];
    scale_solar_factor(DL, M, coefficient, cache.solar_scaled[i]);
  }
  cache.solar_ready = !fp_raised();
  if (!cache.solar_ready) return false;
  cache.solar_coefficient = coefficient;
  cache.solar_site = &site;
  return true;
}

bool sum_temperatures(const Site& site, std::int32_t K9, double shift, YearCache& cache) {
  cache.sums_ready = true;
  if (cache.sums_for(site, K9, shift)) return true;
  const std::size_t n = site.years.size();
  cache.sums_site = nullptr;
  cache.temperature_sums.resize(n);
  cache.sum_peaks.resize(n);
  cache.climate_ranges.resize(n);
  cache.shifted_temperatures.resize(n);
  fp_clear();
  for (std::size_t k = 0; k < n; ++k) {
    const Rara50Climate& c = site.years[k].climate;
    // The model shifts every place of the series, used or not.
    ARRAY366& shifted = cache.shifted_temperatures[k];
    for (std::int32_t I = 1; I <= kMaxDays; ++I) shifted[I] = c.TEM[I] + shift;
    // The order matters: the sums need the shifted temperatures, and the peaks need the finished
    // sums.
    temperature_sums(shifted, c.M, K9, cache.temperature_sums[k]);
    sum_peaks(cache.temperature_sums[k], c.M, cache.sum_peaks[k]);
    cache.climate_ranges[k] = climate_range(shifted, c.PRE, c.M);
  }
  cache.sums_ready = !fp_raised();
  if (!cache.sums_ready) return false;
  cache.sums_site = &site;
  cache.sums_K9 = K9;
  cache.sums_shift = shift;
  return true;
}

void key_temperatures(const Site& site, TemperatureKeys& keys) {
  if (keys.site == &site && keys.keys.size() == site.years.size()) return;
  std::vector<std::uint64_t> values;
  for (const SiteYear& y : site.years) {
    for (std::int32_t I = 1; I <= y.climate.M; ++I) {
      // As unsigned integers negative temperatures sort after positive ones, which does no harm:
      // unique and lower_bound need one consistent order, not a numeric one. Temperatures 5.0,
      // -1.0, 5.0 become the list 5.0, -1.0 and get the keys 0, 1, 0.
      values.push_back(std::bit_cast<std::uint64_t>(y.climate.TEM[I]));
    }
  }
  std::sort(values.begin(), values.end());
  values.erase(std::unique(values.begin(), values.end()), values.end());
  keys.keys.resize(site.years.size());
  for (std::size_t k = 0; k < site.years.size(); ++k) {
    const Rara50Climate& c = site.years[k].climate;
    Array1<std::int32_t, 366>& key = keys.keys[k];
    // Days after M keep 0, which is also a real key, so only days 1..M may be looked up.
    key.fill(0);
    for (std::int32_t I = 1; I <= c.M; ++I) {
      const auto at =
          std::lower_bound(values.begin(), values.end(), std::bit_cast<std::uint64_t>(c.TEM[I]));
      key[I] = static_cast<std::int32_t>(at - values.begin());
    }
  }
  keys.count = static_cast<std::int32_t>(values.size());
  keys.site = &site;
}

Rara50YearCache year_cache(const Site& site, std::size_t k, const YearCache& solar,
                           const YearCache& sums, const TemperatureKeys* keys, YearCache* memo) {
  Rara50YearCache year;
  // The year names its factor by index, so years with the same index share one scaled array.
  if (solar.solar_ready) year.DL_SCALED = &solar.solar_scaled[site.years[k].solar];
  if (sums.sums_ready) {
    year.TEM_SHIFTED = &sums.shifted_temperatures[k];
    year.TOTAL_TEMP = &sums.temperature_sums[k];
    year.PEAKS = &sums.sum_peaks[k];
    year.RANGE = &sums.climate_ranges[k];
  }
  // The memo needs both the keys and storage the caller has already sized; resizing exp_memo
  // afterwards would leave this pointer dangling.
  if (keys != nullptr && memo != nullptr && !memo->exp_memo.empty()) {
    year.TEM_KEY = &keys->keys[k];
    year.EXP_MEMO = memo->exp_memo.data();
  }
  return year;
}

}  // namespace lignara
