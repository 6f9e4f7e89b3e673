#pragma once
// The solar factor of a site and the model's small response functions.
//
// DAYLENGTH gives, for each day of a year's series, the daily top-of-atmosphere
// insolation shape h0 * sin(phi) * sin(delta) + cos(phi) * cos(delta) * sin(h0)
// (phi latitude, delta solar declination, h0 sunset hour angle), divided by the year's
// largest value so that the sunniest day has the factor 1. The declination follows a
// 360-day cycle of one degree per day with the spring equinox on day 80.
//
// pi is taken as 3.14159 in every degree-to-radian conversion: the model's published
// numbers were produced with that constant, and results must match them to the last bit.

#include <cstdint>

#include "base/array1.h"
#include "model/lanes.h"

namespace lignara {

// The value of pi the model converts degrees with.
inline constexpr double kModelPi = 3.14159;

// Fills DL[1..M] with the solar factor of latitude LAT (decimal degrees, north positive)
// for the days 1..M of a series; DL[M+1..366] are left as they were. Every value lies in
// 0..1 and at least one is exactly 1.
// Throws Error when M is not 1..366, and ArithmeticError when no day of the series has
// sunshine (a short series wholly in the polar night) or when the latitude gives no
// finite result.
void DAYLENGTH(double LAT, std::int32_t M, ARRAY366& DL);

// The same for a series whose day 1 is day FIRST_DAY of a calendar year of YEAR_DAYS days
// and that runs on into the next calendar year: each day takes the sun of its own calendar
// day, as a growth year that starts in July needs. DAYLENGTH(LAT, M, DL) is the series
// whose day I is day I of the year.
void DAYLENGTH(double LAT, std::int32_t M, ARRAY366& DL, std::int32_t FIRST_DAY,
               std::int32_t YEAR_DAYS);

// Piecewise-linear response of growth to X with breakpoints A1..A4: 0 up to A1, rising
// linearly to 1 at A2, 1 up to A3, falling linearly to 0 at A4. The rules are applied in
// a fixed order, a later matching rule overriding an earlier one, which also defines the
// response when the breakpoints are out of order; no rule ever divides by zero (a rising
// or falling rule holds only between two different breakpoints).
// For one set (OneSet) or several in lanes (model/lanes.h). Inline: it runs twice a day
// in every model year.
template <class L>
[[gnu::always_inline]] inline typename L::Real TFUNC_PRO(typename L::Real X, typename L::Real A1,
                                                         typename L::Real A2, typename L::Real A3,
                                                         typename L::Real A4) {
  using Real = typename L::Real;
  const auto rises = A1 < X && X <= A2;
  const auto flat = A2 < X && X <= A3;
  const auto falls = A3 < X && X < A4;
  // 0 at or below A1 and at or above A4, and wherever no rule holds.
  Real TFUNC = L::real(0.0);
  if (!L::all(A2 <= A3) && L::any(rises && falls)) {
    // Breakpoints out of order, where both slopes hold: each is formed, the falling one
    // kept.
    TFUNC = L::divide(
        rises, [&]() __attribute__((always_inline)) { return X - A1; },
        [&]() __attribute__((always_inline)) { return A2 - A1; }, TFUNC);
    TFUNC = flat ? L::real(1.0) : TFUNC;
    TFUNC = L::divide(
        falls, [&]() __attribute__((always_inline)) { return A4 - X; },
        [&]() __attribute__((always_inline)) { return A4 - A3; }, TFUNC);
  } else {
    // At most one slope holds: one division serves both.
    const auto slope = rises || falls;
    TFUNC = L::divide(
        slope, [&]() __attribute__((always_inline)) { return falls ? A4 - X : X - A1; },
        [&]() __attribute__((always_inline)) { return falls ? A4 - A3 : A2 - A1; }, TFUNC);
    TFUNC = flat && !falls ? L::real(1.0) : TFUNC;
  }
  TFUNC = TFUNC <= 0 ? L::real(0.0) : TFUNC;
  TFUNC = TFUNC > 1 ? L::real(1.0) : TFUNC;
  return TFUNC;
}

inline double TFUNC_PRO(double X, double A1, double A2, double A3, double A4) {
  return TFUNC_PRO<OneSet>(X, A1, A2, A3, A4);
}

// The smaller / larger of two reals; on a tie both return B (which decides the sign of a
// zero). Named so that no MIN or MAX macro of a C header can replace them. A Real of
// lanes (model/lanes.h) is taken lane by lane.
template <class Real>
[[gnu::always_inline]] inline Real model_min(Real A, Real B) {
  return A < B ? A : B;
}
template <class Real>
[[gnu::always_inline]] inline Real model_max(Real A, Real B) {
  return A > B ? A : B;
}

}  // namespace lignara
