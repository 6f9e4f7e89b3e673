/*
 * Prepares one year's water series in Rara50Days for the daily steps and totals the precipitation
 * left over at the end. The thaw day, found from temperature sums, fixes where the depth recursion
 * begins. The spring release needs BEGDEP set beforehand and rewrites PRE, which the closing total
 * reads.
 */
#include "model/soil_water.h"

#include <algorithm>
#include <cmath>

namespace lignara {

namespace {
// Length of the temperature window that decides when the soil starts to thaw.
constexpr std::int32_t kThawWindow = 11;
}  // namespace

std::int32_t thaw_start(const ARRAY366& TEM, std::int32_t M, double Tm) {
  if (M < kThawWindow) return M;
  if (Tm <= 0) return kThawWindow;
  for (std::int32_t I = 1; I + kThawWindow - 1 <= M; ++I) {
    double SUMTEMP = 0;
    for (std::int32_t J = I; J <= I + kThawWindow - 1; ++J) SUMTEMP = SUMTEMP + TEM[J];
    if (SUMTEMP >= Tm) return I + kThawWindow - 1;
  }
  return M;
}

void thawed_depth(const INTEGER20& K, const ARRAY30& P, Rara50Days& d) {
  const std::int32_t M = d.M;
  if (K[kSoilMelting] == 0) {
    d.MM = 0;
    for (std::int32_t I = 1; I <= M; ++I) d.DEP[I] = P[kRootDepth];
    return;
  }
  d.MM = thaw_start(d.TEM, M, P[kTm]);
  for (std::int32_t I = 1; I <= d.MM; ++I) d.DEP[I] = 0;
  // Depth is 0 on day MM, so the exponential starts at 1: Sm1 = 10 and 2 degrees on day MM give 20
  // on the next day, root depth permitting.
  for (std::int32_t I = d.MM + 1; I <= M; ++I) {
    // A day below 0 deg C refreezes part of the layer.
    double DEP = d.DEP[I - 1] + std::exp(-1.0 * P[kSm2] * d.DEP[I - 1]) * (P[kSm1] * d.TEM[I - 1]);
    if (DEP <= 0) DEP = 0;
    if (DEP > P[kRootDepth]) DEP = P[kRootDepth];
    d.DEP[I] = DEP;
  }
}

void spring_release(double TOTAL_PRECIN, Rara50Days& d) {
  double TOTAL_PREC = TOTAL_PRECIN;
  for (std::int32_t I = 1; I <= d.BEGDEP - 1; ++I) TOTAL_PREC = TOTAL_PREC + d.PRE[I];
  // Must follow the loop, which still reads this day's own precipitation: 50 carried plus 10
  // fallen leaves 36 here.
  if (d.BEGDEP >= 2) d.PRE[d.BEGDEP - 1] = 0.6 * TOTAL_PREC;
}

void initial_water_state(const ARRAY30& P, Rara50Days& d) {
  d.MOISTURE[1] = P[kW0];
  d.SNOW[1] = P[kSnow0];
  for (std::int32_t I = 2; I <= d.M; ++I) d.SNOW[I] = 0;
}

double post_season_precipitation(const Rara50Days& d, std::int32_t END_GR1) {
  double TOTAL_PRECOUT = 0;
  // Without a season end the sum includes PRE[BEGDEP - 1] as spring_release left it.
  for (std::int32_t I = END_GR1 == 0 ? 1 : END_GR1; I <= d.M; ++I) {
    TOTAL_PRECOUT = TOTAL_PRECOUT + d.PRE[I];
  }
  return TOTAL_PRECOUT;
}

}  // namespace lignara
