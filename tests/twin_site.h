#pragma once
// A twin site: the model's own index from known slider values, plus noise, as the
// chronology of a site whose climate is the demo's. A fit of a twin has a right answer, so
// tests and benchmarks can tell a search that converges from one that stops short: the
// known values' calibration r is a score the search must reach.
//
// The noise is normal with a standard deviation of 0.4 times the index's own (a
// signal-to-noise ratio a real ring-width chronology reaches), drawn from a seeded
// Mersenne twister through Box-Muller written out here, so that the twin is the same on
// every standard library.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "demo_years_site.h"
#include "io/parameter_set.h"
#include "model/parameters.h"
#include "run/evaluation.h"
#include "run/site.h"
#include "run/statistics.h"

namespace lignara::test {

// The values the twin is made from: a site neither the demo's parameter file (the fit's
// start) nor the middle of every slider's range, with an index that varies from year to
// year. Names are slider variables.
inline const std::vector<std::pair<std::string, double>>& twin_known_values() {
  static const std::vector<std::pair<std::string, double>> values{
      {"P1_TB", 7.0},     {"P2_TB", 13.5},   {"P3_TB", 19.0},  {"P4_TB", 29.0},
      {"P5_TB", 0.75},    {"P10_TB", 0.35},  {"P11_TB", 25.0}, {"P13_TB", 700.0},
      {"P14_TB", 0.25},   {"P15_TB", 0.2},   {"P16_TB", 0.6},  {"P17_TB", 0.06},
      {"P18_TB", 0.25},   {"P19_TB", 0.45},  {"P21_TB", 0.003}, {"P22_TB", 110.0},
      {"PC1_TB", 0.08},   {"K9_TB", 12.0},
  };
  return values;
}

using KnownValues = std::vector<std::pair<std::string, double>>;

// The run set of a loaded site's parameter file with known values in their slots.
inline ParameterSet known_set(const Site& site, const KnownValues& values) {
  ParameterSet set = site.file_set;
  SliderValues sliders;
  for (const auto& [name, value] : values) {
    SliderValue& v = sliders.*(find_slider_binding(name)->member);
    v.TB = value;
    v.L = true;
  }
  prepare_run_set(set, sliders, 0);
  return set;
}

// The same with the demo twin's values.
inline ParameterSet twin_known_set(const Site& site) { return known_set(site, twin_known_values()); }

// Writes the chronology of a twin to `path`: the model index of `known` on `site` plus
// normal noise of 0.4 times the index's standard deviation, drawn with `noise_seed`, one
// line per year the site computes.
inline void write_twin_chronology(const Site& site, const ParameterSet& known,
                                  const std::filesystem::path& path, std::uint64_t noise_seed) {
  Evaluation evaluation;
  evaluate(site, known, evaluation, Detail::yearly);
  const std::int32_t n = site.NUM();
  REAL100 index;
  double mean_out = 0.0;
  MIDDLE(n, evaluation.GR_MIDDLE(), known.P[kMeanGrowth], index, mean_out, 0);

  double mean = 0.0;
  for (std::int32_t k = 1; k <= n; ++k) mean += index[k];
  mean /= n;
  double ss = 0.0;
  for (std::int32_t k = 1; k <= n; ++k) ss += (index[k] - mean) * (index[k] - mean);
  const double sd = std::sqrt(ss / (n - 1));

  std::mt19937_64 random(noise_seed);
  const auto uniform = [&random] {
    // (0, 1]: 53 random bits, never 0, so that the logarithm below is finite.
    return static_cast<double>((random() >> 11) + 1) * 0x1.0p-53;
  };
  std::ofstream crn(path, std::ios::binary | std::ios::trunc);
  for (std::int32_t k = 1; k <= n; ++k) {
    const double noise = std::sqrt(-2.0 * std::log(uniform())) *
                         std::cos(2.0 * std::numbers::pi * uniform());
    // A ring-width index is never below 0.
    crn << fmt::format("{}  {:.6f}\r\n", site.YEARS_ARRAY[k],
                       std::max(0.0, index[k] + 0.4 * sd * noise));
  }
}

struct TwinSite {
  std::filesystem::path dir;
  SiteFiles files;
};

// Makes a twin of `years` years from 1901 on in `dir` (replacing it): the demo's years as
// make_demo_years_site lays them out, its chronology replaced by the known values' index
// plus noise drawn with `noise_seed`.
inline TwinSite make_twin_site(const std::filesystem::path& dir, int years,
                               std::uint64_t noise_seed = 1) {
  make_demo_years_site(dir, years);
  TwinSite twin{dir,
                {(dir / "site.par").string(), (dir / "climate" / "site1901.cli").string(),
                 (dir / "site.crn").string(), 56.0, 1900 + years}};
  const Site site = load_site(twin.files);
  write_twin_chronology(site, twin_known_set(site), dir / "site.crn", noise_seed);
  return twin;
}

}  // namespace lignara::test
