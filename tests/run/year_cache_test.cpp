// What an evaluation forms once for the years of a site: the keys of the site's distinct
// temperatures, which the lanes' exponential memo is indexed by, must tell apart exactly
// the temperatures whose bits differ, and belong to the site they were formed for.

#include "run/year_cache.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <map>
#include <set>
#include <vector>

#include "demo_site.h"
#include "io/parameter_set.h"
#include "model/parameters.h"
#include "run/evaluation.h"

namespace lignara {
namespace {

using YearCacheTest = test::DemoSiteTest;

TEST_F(YearCacheTest, KeysTellApartExactlyTheTemperaturesWhoseBitsDiffer) {
  Site site = load_site(files(1970));
  // A negative zero is a temperature of its own bits; a value one unit in the last place
  // away is another.
  site.years[0].climate.TEM[1] = 0.0;
  site.years[0].climate.TEM[2] = -0.0;
  site.years[0].climate.TEM[3] = 1.0;
  site.years[1].climate.TEM[3] = std::nextafter(1.0, 2.0);
  TemperatureKeys keys;
  key_temperatures(site, keys);
  ASSERT_EQ(keys.keys.size(), site.years.size());
  std::map<std::uint64_t, std::int32_t> key_of;
  std::set<std::int32_t> used;
  for (std::size_t k = 0; k < site.years.size(); ++k) {
    const Rara50Climate& c = site.years[k].climate;
    for (std::int32_t I = 1; I <= c.M; ++I) {
      const std::int32_t key = keys.keys[k][I];
      ASSERT_GE(key, 0);
      ASSERT_LT(key, keys.count);
      const auto [at, added] = key_of.emplace(std::bit_cast<std::uint64_t>(c.TEM[I]), key);
      ASSERT_EQ(at->second, key) << "year " << c.YEAR << " day " << I;
      used.insert(key);
    }
  }
  // One key per distinct temperature, none shared.
  EXPECT_EQ(used.size(), key_of.size());
  EXPECT_EQ(static_cast<std::size_t>(keys.count), key_of.size());
}

// A batch keeps its keys from one call to the next; evaluated on another site of as many
// years, whose equal temperatures fall on other days, it must key that site anew, or the
// memo would hand one day the exponential of another's temperature.
TEST_F(YearCacheTest, ABatchKeysEachSiteItEvaluates) {
  const Site first = load_site(files(1980));
  Site second = first;
  for (SiteYear& y : second.years) {
    for (std::int32_t I = 2; I <= y.climate.M; I += 2) y.climate.TEM[I] += 0.5;
  }
  std::vector<ParameterSet> sets(8, first.file_set);
  for (std::size_t i = 0; i < sets.size(); ++i) {
    sets[i].P[kC3] = first.file_set.P[kC3] * (0.9 + 0.05 * static_cast<double>(i));
  }
  EvaluationBatch batch;
  evaluate_batch(first, sets, batch);
  evaluate_batch(second, sets, batch);
  for (std::size_t i = 0; i < sets.size(); ++i) {
    SCOPED_TRACE(i);
    ASSERT_FALSE(batch.failures[i]);
    Evaluation alone;
    evaluate(second, sets[i], alone);
    for (std::size_t k = 0; k < alone.years.size(); ++k) {
      EXPECT_EQ(batch.evaluations[i].years[k].GR_MIDDLE, alone.years[k].GR_MIDDLE) << k;
      EXPECT_EQ(batch.evaluations[i].years[k].PINIM, alone.years[k].PINIM) << k;
    }
  }
}

}  // namespace
}  // namespace lignara
