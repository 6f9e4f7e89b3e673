#pragma once
// Twins on real weather: the daily climate of the swit272 site (Upper Engadine, 46.43 N,
// 62 years, examples/swit272), a chronology made by the model from known slider values
// plus noise (twin_site.h). Real weather has the runs of cold and dry days, the late
// springs and the odd summers that a synthetic climate smooths away, and so the steps and
// false optima a search meets on a real site. The search is tuned on these three:
//
//   temperature  growth held back by cold on about 70 % of the season's days: deep roots,
//                little transpiration, a moisture response that is 1 from nearly dry to
//                nearly saturated soil
//   water        growth held back by the soil's water on about 70 % of the season's days:
//                shallow roots, much transpiration, a moisture response that needs a wet
//                soil, a temperature response wide enough not to bind
//   late         a season that starts in early July on average (a temperature sum of 110
//                over 14 days), three weeks after the others, and not at all in 3 of the
//                52 years
//
// Each twin spans 1960-2011 (52 years); a fit calibrates on the first 26.

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "run/site.h"
#include "test_paths.h"
#include "twin_site.h"

namespace lignara::test {

enum class SwissTwin { temperature, water, late };

inline std::string_view swiss_twin_name(SwissTwin kind) {
  switch (kind) {
    case SwissTwin::temperature: return "temperature";
    case SwissTwin::water: return "water";
    case SwissTwin::late: return "late";
  }
  return "";
}

// The known values of each twin, by slider variable.
inline const KnownValues& swiss_twin_values(SwissTwin kind) {
  static const KnownValues temperature{
      {"P1_TB", 6.0},     {"P2_TB", 14.0},    {"P3_TB", 22.0},  {"P4_TB", 31.0},
      {"P5_TB", 1.1},     {"P10_TB", 0.4},    {"P11_TB", 40.0}, {"P13_TB", 1800.0},
      {"P14_TB", 0.1},    {"P15_TB", 0.05},   {"P16_TB", 0.15}, {"P17_TB", 0.01},
      {"P18_TB", 0.1},    {"P19_TB", 0.95},   {"P21_TB", 0.002}, {"P22_TB", 50.0},
      {"PC1_TB", 0.05},   {"K9_TB", 8.0},
  };
  static const KnownValues water{
      {"P1_TB", 3.0},     {"P2_TB", 8.0},     {"P3_TB", 24.0},  {"P4_TB", 34.0},
      {"P5_TB", 0.9},     {"P10_TB", 0.5},    {"P11_TB", 25.0}, {"P13_TB", 250.0},
      {"P14_TB", 0.5},    {"P15_TB", 0.3},    {"P16_TB", 0.8},  {"P17_TB", 0.15},
      {"P18_TB", 0.55},   {"P19_TB", 0.8},    {"P21_TB", 0.005}, {"P22_TB", 50.0},
      {"PC1_TB", 0.04},   {"K9_TB", 7.0},
  };
  static const KnownValues late{
      {"P1_TB", 7.0},     {"P2_TB", 12.0},    {"P3_TB", 20.0},  {"P4_TB", 30.0},
      {"P5_TB", 0.75},    {"P10_TB", 0.35},   {"P11_TB", 30.0}, {"P13_TB", 700.0},
      {"P14_TB", 0.25},   {"P15_TB", 0.2},    {"P16_TB", 0.6},  {"P17_TB", 0.06},
      {"P18_TB", 0.25},   {"P19_TB", 0.5},    {"P21_TB", 0.003}, {"P22_TB", 110.0},
      {"PC1_TB", 0.06},   {"K9_TB", 14.0},
  };
  switch (kind) {
    case SwissTwin::temperature: return temperature;
    case SwissTwin::water: return water;
    case SwissTwin::late: return late;
  }
  return temperature;
}

// Makes the twin `kind` in `dir` (replacing it): site.par (the demo's parameter file, the
// fit's start), site.crn (the twin's chronology, drawn with `noise_seed`); the climate is
// read where it lies. `first`..`last` are its years.
inline TwinSite make_swiss_twin(const std::filesystem::path& dir, SwissTwin kind,
                                std::uint64_t noise_seed = 1, std::int32_t first = 1960,
                                std::int32_t last = 2011) {
  namespace fs = std::filesystem;
  const fs::path examples = fs::path(LIGNARA_EXAMPLES_DIR);
  fs::remove_all(dir);
  fs::create_directories(dir);
  fs::copy_file(examples / "demo" / "demo.par", dir / "site.par");
  {
    // A chronology to load the site with; the twin's replaces it.
    std::ofstream crn(dir / "site.crn", std::ios::binary);
    for (std::int32_t y = first; y <= last; ++y) crn << y << "  1.0\r\n";
  }
  TwinSite twin{dir,
                {(dir / "site.par").string(),
                 (examples / "swit272" / "swit272_climate.csv").string(),
                 (dir / "site.crn").string(), 46.43, last, first}};
  const Site site = load_site(twin.files);
  write_twin_chronology(site, known_set(site, swiss_twin_values(kind)), dir / "site.crn",
                        noise_seed);
  return twin;
}

}  // namespace lignara::test
