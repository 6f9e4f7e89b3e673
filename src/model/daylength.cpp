#include "model/daylength.h"

#include <algorithm>
#include <cmath>
#include <string_view>

#include <fmt/format.h>

#include "base/error.h"
#include "base/fp_check.h"

namespace lignara {

void DAYLENGTH(double LAT, std::int32_t M, ARRAY366& DL) {
  DAYLENGTH(LAT, M, DL, 1, kMaxDays);
}

void DAYLENGTH(double LAT, std::int32_t M, ARRAY366& DL, std::int32_t FIRST_DAY,
               std::int32_t YEAR_DAYS) {
  if (M < 1 || M > kMaxDays) {
    throw Error(
        fmt::format("The solar factor needs a series of 1 to {} days, not {} days", kMaxDays, M));
  }
  // The label of a floating-point failure, formatted without allocating.
  char what[80];
  const auto label = fmt::format_to_n(what, sizeof what, "the solar factor of latitude {}", LAT);
  FpScope scope(std::string_view(what, std::min(label.size, sizeof what)));

  const double PHI = LAT * kModelPi / 180;
  const double SIN_PHI = std::sin(PHI);
  const double COS_PHI = std::cos(PHI);
  const double SIN_OBLIQUITY = std::sin(23.5 * kModelPi / 180);

  for (std::int32_t I = 1; I <= M; ++I) {
    // The day of the calendar year whose declination day I has.
    std::int32_t J = FIRST_DAY + I - 1;
    if (J > YEAR_DAYS) J -= YEAR_DAYS;
    const double SIN_TAU = SIN_OBLIQUITY * std::sin((J - 80) * kModelPi / 180);
    const double COS_TAU = std::sqrt(1 - SIN_TAU * SIN_TAU);
    double COS_HS = (SIN_TAU / COS_TAU) * (-(SIN_PHI / COS_PHI));
    if (COS_HS > 1) COS_HS = 1.0;  // polar night: the sun does not rise
    // Polar day: the sun does not set. The model uses the hour angle arccos(-0.9)
    // rather than pi on such days.
    if (COS_HS < -1) COS_HS = -0.9;
    if (COS_HS * COS_HS < 1) {
      const double SIN_HS = std::sqrt(1 - COS_HS * COS_HS);
      DL[I] = COS_PHI * (SIN_HS * COS_TAU) + SIN_PHI * (std::acos(COS_HS) * SIN_TAU);
    } else {
      DL[I] = 0;
    }
  }

  double S = DL[1];
  for (std::int32_t I = 2; I <= M; ++I) S = model_max(S, DL[I]);
  scope.check();
  if (!(S > 0)) {
    throw ArithmeticError(
        fmt::format("No day of the {}-day series has sunshine at latitude {} (polar night), so the "
                    "solar factor cannot be scaled to the sunniest day",
                    M, LAT));
  }
  for (std::int32_t I = 1; I <= M; ++I) DL[I] = DL[I] / S;
  scope.check();
}

}  // namespace lignara
