#pragma once
// What an evaluation forms once for the years of a site and hands to the yearly model of
// every set that shares the values it depends on (model/rara50_year.h, Rara50YearCache):
// the solar factors scaled by their coefficient, and for one temperature shift and sum
// period the shifted temperatures, their sums, the sums' peaks and the climate's range.
// Each part is formed again only when its values change, so that a calibration moving
// other parameters forms none of it.
//
// The exponential memo of the lanes is formed only where it pays, for a batch of many
// sets: the keys of the site's distinct temperatures cost a sort of every day of every
// year, which one run would pay for nothing.

#include <cstdint>
#include <vector>

#include "base/array1.h"
#include "model/rara50_year.h"
#include "run/site.h"

namespace lignara {

struct YearCache {
  std::vector<ARRAY366> solar_scaled;  // the site's solar factors times P[kSolar]
  double solar_coefficient = 0.0;
  const Site* solar_site = nullptr;                // the site the scaled factors belong to
  std::vector<ARRAY366> shifted_temperatures;      // per year, for one shift
  std::vector<ARRAY366> temperature_sums;          // per year, for one period and that shift
  std::vector<Rara50SumPeaks> sum_peaks;           // per year, of those sums
  std::vector<Rara50ClimateRange> climate_ranges;  // per year, for the same shift
  std::int32_t sums_K9 = 0;
  double sums_shift = 0.0;
  const Site* sums_site = nullptr;
  // Whether the evaluation under way uses the scaled factors and sums above (false when
  // forming them overflowed: the model then forms them itself and reports the failure).
  bool solar_ready = false;
  bool sums_ready = false;
  // Per distinct temperature of the site, the exponentials of the transpiration of one set
  // (Rara50YearCache::EXP_MEMO), for evaluate_batch.
  std::vector<double> exp_memo;

  // Whether the scaled factors, or the sums, are those of `site` with these values.
  bool solar_for(const Site& site, double coefficient) const;
  bool sums_for(const Site& site, std::int32_t K9, double shift) const;
};

// The site's solar factors times `coefficient` into `cache`, unless it holds them.
// Sets and returns cache.solar_ready: false when the scaling overflows (the model then
// scales each year itself and reports the failure as the year's own).
bool scale_solar_factors(const Site& site, double coefficient, YearCache& cache);

// The temperatures of every year shifted by `shift`, their K9-day sums with their peaks,
// and the climate's range into `cache`, unless it holds them. Sets and returns
// cache.sums_ready: false when forming them overflows.
bool sum_temperatures(const Site& site, std::int32_t K9, double shift, YearCache& cache);

// Which of the site's distinct temperatures each day of each year has: days with the same
// temperature, bit for bit, get the same key, 0 up to `count`. Formed once per site.
struct TemperatureKeys {
  std::vector<Array1<std::int32_t, 366>> keys;  // per year, days 1..M
  std::int32_t count = 0;
  const Site* site = nullptr;
};

// The keys of `site` into `keys`, unless they are that site's already.
void key_temperatures(const Site& site, TemperatureKeys& keys);

// The model's view of year k (0-based): the scaled factor from `solar`, the temperatures
// and sums from `sums` (each the set's own cache, or that of another set with the same
// values), and, with `keys`, the memo of `memo`.
Rara50YearCache year_cache(const Site& site, std::size_t k, const YearCache& solar,
                           const YearCache& sums, const TemperatureKeys* keys = nullptr,
                           YearCache* memo = nullptr);

}  // namespace lignara
