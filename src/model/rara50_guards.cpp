#include "model/rara50_guards.h"

#include <algorithm>

#include <fmt/format.h>

#include "base/error.h"
#include "model/daylength.h"
#include "model/parameters.h"

namespace lignara {

void check_root_depth(const ARRAY30& P, std::string_view parameter_file, bool from_slider) {
  if (P[kRootDepth] > 0) return;
  if (from_slider) {
    throw ArithmeticError(fmt::format(
        "Root depth must be positive: P[13] is {}, set with the root depth slider (P13_TB)",
        P[kRootDepth]));
  }
  if (parameter_file.empty()) {
    throw ArithmeticError(fmt::format(
        "Root depth must be positive: P[13] is {} in the parameter set", P[kRootDepth]));
  }
  throw ArithmeticError(fmt::format("Root depth must be positive: P[13] is {} in the file \"{}\"",
                                    P[kRootDepth], parameter_file));
}

void check_year_inputs(const Rara50Climate& c, const ARRAY30& P) {
  if (c.M < 1 || c.M > kMaxDays) {
    throw Error(
        fmt::format("The climate series of the year {} has {} days; the model needs 1 to "
                    "{} days",
                    c.YEAR, c.M, kMaxDays));
  }
  if (!(P[kRootDepth] > 0)) {
    throw ArithmeticError(fmt::format(
        "Root depth must be positive: P[13] is {} in the model year {}", P[kRootDepth], c.YEAR));
  }
}

namespace {

// The bounds are far beyond any real site: parameters and the day's climate below 1e6 in
// size, an exponent of the transpiration below 200 (exp < 1e87), and a thawed depth that
// is 0 or above 1e-200.
constexpr double kBound = 1e6;

bool within(double x) {
  return x < kBound && x > -kBound;
}

}  // namespace

Rara50ClimateRange climate_range(const ARRAY366& TEM, const ARRAY366& PRE, std::int32_t M) {
  Rara50ClimateRange range;
  range.TEM_within = true;
  range.TEM_min = TEM[1];
  range.TEM_max = TEM[1];
  for (std::int32_t I = 1; I <= M; ++I) {
    range.TEM_within = range.TEM_within && within(TEM[I]);
    range.TEM_min = std::min(range.TEM_min, TEM[I]);
    range.TEM_max = std::max(range.TEM_max, TEM[I]);
    if (!within(PRE[I])) {
      ++range.PRE_outside;
      range.PRE_outside_day = I;
    }
  }
  return range;
}

// With the range of the year's climate the days' temperature and precipitation need not
// be looked at one by one: a product with C3 grows monotonically with the temperature when
// C3 >= 0 (and falls when C3 < 0), rounding included, so the greatest exponent is that of
// the warmest (or coldest) day.
bool quiet_year(const WaterParameters& w, const ARRAY30& P, const Rara50ClimateRange* range,
                const ARRAY366& TEM, const Rara50Days& d) {
  for (const double x :
       {w.C1, w.C2, w.C3, w.Cd, w.Pmax, w.W1, w.W4, w.snow_temperature, P[kW2], P[kW3],
        P[kRootDepth], P[kSolar], d.MOISTURE[1], d.SNOW[1], P[kT1], P[kT2], P[kT3], P[kT4]}) {
    if (!within(x)) return false;
  }
  if (!(P[kRootDepth] > 1e-200)) return false;
  bool quiet = true;
  if (range != nullptr) {
    if (!range->TEM_within) return false;
    if ((w.C3 >= 0 ? range->TEM_max : range->TEM_min) * w.C3 >= 200) return false;
    // The spring release replaces the precipitation of day BEGDEP - 1.
    const std::int32_t released = d.BEGDEP >= 2 ? d.BEGDEP - 1 : 0;
    if (released != 0 && !within(d.PRE[released])) return false;
    if (range->PRE_outside > 1) return false;
    if (range->PRE_outside == 1 && range->PRE_outside_day != released) return false;
  } else {
    for (std::int32_t I = 1; I <= d.M; ++I) {
      quiet = quiet && within(TEM[I]) && within(d.PRE[I]) && TEM[I] * w.C3 < 200;
    }
  }
  // Without thaw the depth is the root depth on every day.
  if (!w.drains) {
    for (std::int32_t I = 1; I <= d.M; ++I) {
      const double DEP = d.DEP[I];
      quiet = quiet && (DEP == 0 || DEP > 1e-200);
    }
  }
  return quiet;
}

}  // namespace lignara
