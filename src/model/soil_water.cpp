#include "model/soil_water.h"

#include <cmath>

#include "model/daylength.h"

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
  if (K[1] == 0) {
    d.MM = 0;
    for (std::int32_t I = 1; I <= M; ++I) d.DEP[I] = P[13];
    return;
  }
  d.MM = thaw_start(d.TEM, M, P[7]);
  for (std::int32_t I = 1; I <= d.MM; ++I) d.DEP[I] = 0;
  for (std::int32_t I = d.MM + 1; I <= M; ++I) {
    // A day below 0 deg C refreezes part of the layer.
    double DEP = d.DEP[I - 1] + std::exp(-1.0 * P[9] * d.DEP[I - 1]) * (P[8] * d.TEM[I - 1]);
    if (DEP <= 0) DEP = 0;
    if (DEP > P[13]) DEP = P[13];
    d.DEP[I] = DEP;
  }
}

void spring_release(double TOTAL_PRECIN, Rara50Days& d) {
  double TOTAL_PREC = TOTAL_PRECIN;
  for (std::int32_t I = 1; I <= d.BEGDEP - 1; ++I) TOTAL_PREC = TOTAL_PREC + d.PRE[I];
  if (d.BEGDEP >= 2) d.PRE[d.BEGDEP - 1] = 0.6 * TOTAL_PREC;
}

void initial_water_state(const ARRAY30& P, Rara50Days& d) {
  d.MOISTURE[1] = P[10];
  d.SNOW[1] = P[23];
  for (std::int32_t I = 2; I <= d.M; ++I) d.SNOW[I] = 0;
}

double transpiration(double TEM, double GR, const ARRAY30& P) {
  return std::exp(TEM * P[15]) * (GR * P[14]);
}

double infiltration(double PRE, const ARRAY30& P) {
  return MIN1(P[16] * PRE, P[11]);
}

void water_step(std::int32_t I, const INTEGER20& K, const ARRAY30& P, Rara50Days& d) {
  d.TR[I] = transpiration(d.TEM[I], d.GR_DOUBLE[I], P);

  // Snow: at or below P[25] the day's precipitation is stored as snow and nothing
  // melts; above it one unit of melt water per degree, never more than the store.
  double XMELT = 0;
  if (K[4] != 0) {
    double PRSNOW = 0;
    if (d.TEM[I] <= P[25]) {
      PRSNOW = d.PRE[I];
      XMELT = 0;
    } else {
      PRSNOW = 0;
      XMELT = (d.TEM[I] - P[25]) * 1.0;
    }
    d.SNOW[I + 1] = d.SNOW[I] - XMELT + PRSNOW;
    if (d.SNOW[I + 1] <= 0) {
      d.SNOW[I + 1] = 0;
      XMELT = d.SNOW[I] + PRSNOW;
    }
  }

  // Rain and melt are capped separately, so one day can bring up to 2 * Pmax into the
  // soil. The rain counts in full also on a day whose precipitation fell as snow.
  d.K6[I] = infiltration(d.PRE[I], P);
  d.XM[I] = MIN1(XMELT, P[11]);

  double SMOIST =
      d.DEP[I] * d.MOISTURE[I] + d.K6[I] - d.TR[I] + d.XM[I] - d.DEP[I] * d.MOISTURE[I] * P[21];
  if (SMOIST <= 0) SMOIST = 0;
  d.SMOIST[I] = SMOIST;

  double NEXT = d.MOISTURE[I + 1];
  if (K[1] == 1) {
    // While the soil is frozen, and on the first thaw day, the moisture stays as it was.
    NEXT = (d.DEP[I + 1] > 0 && d.DEP[I] > 0) ? SMOIST / d.DEP[I + 1] : d.MOISTURE[I];
  }
  if (K[1] == 0) NEXT = SMOIST / d.DEP[I + 1];
  // Before the season the soil keeps its moisture: dormant-period water arrives only
  // through the spring release on day BEGDEP - 1.
  if (I < d.BEGDEP - 1) NEXT = d.MOISTURE[I];
  // After a final season end the moisture is held again.
  if (d.ENDDEP != 0 && d.ENDDEP < I) NEXT = d.MOISTURE[I];
  if (NEXT >= P[5]) NEXT = P[5];
  if (NEXT <= P[17]) NEXT = P[17];
  d.MOISTURE[I + 1] = NEXT;
}

double post_season_precipitation(const Rara50Days& d, std::int32_t END_GR1) {
  double TOTAL_PRECOUT = 0;
  for (std::int32_t I = END_GR1 == 0 ? 1 : END_GR1; I <= d.M; ++I) {
    TOTAL_PRECOUT = TOTAL_PRECOUT + d.PRE[I];
  }
  return TOTAL_PRECOUT;
}

}  // namespace lignara
