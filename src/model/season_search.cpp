#include "model/season_search.h"

#include <cstring>
#include <limits>

#include "model/lanes.h"

namespace lignara {

// Each sum is formed from 0 in day order, so the loops run over the window's offset
// outside and the days inside: the same additions, without one long chain of dependent
// ones, and two days at a time where the processor can.
void temperature_sums(const ARRAY366& TEM, std::int32_t M, std::int32_t K9, ARRAY366& TOTAL_TEMP) {
  TOTAL_TEMP.fill(0.0);
  if (K9 <= 0) return;
  double* __restrict sums = TOTAL_TEMP.data.data();  // day I at I - 1
  const double* __restrict days = TEM.data.data();
  for (std::int32_t offset = 1 - K9; offset <= 0; ++offset) {
    for (std::int32_t i = K9 - 1; i < M; ++i) sums[i] = sums[i] + days[i + offset];
  }
}

void sum_peaks(const ARRAY366& TOTAL_TEMP, std::int32_t M, Rara50SumPeaks& peaks) {
  const double none = -std::numeric_limits<double>::infinity();
  double highest = none;
  for (std::int32_t I = 1; I <= M; ++I) {
    highest = TOTAL_TEMP[I] > highest ? TOTAL_TEMP[I] : highest;
    peaks.RISE[I] = highest;
  }
  highest = none;
  for (std::int32_t I = M; I >= 1; --I) {
    highest = TOTAL_TEMP[I] > highest ? TOTAL_TEMP[I] : highest;
    peaks.FALL[I] = highest;
  }
}

namespace {

// Days I and I + 1 of a series as one vector: a pair fills the vector registers every
// x86-64 has, where the searches below run.
[[gnu::always_inline]] inline SetsInLanes<2>::Real two_days(const ARRAY366& a, std::int32_t I) {
  SetsInLanes<2>::Real v;
  std::memcpy(&v, &a[I], sizeof v);
  return v;
}

// The first day of 1..M from which `from_here` holds on every later day as well (M + 1
// if none), found by halving: `from_here` must hold on a tail of the days.
template <class FromHere>
std::int32_t first_of_tail(std::int32_t M, FromHere from_here) {
  // Every day before `first` fails, every day after `last` holds.
  std::int32_t first = 1;
  std::int32_t last = M;
  while (first <= last) {
    const std::int32_t middle = first + (last - first) / 2;
    if (from_here(middle)) {
      last = middle - 1;
    } else {
      first = middle + 1;
    }
  }
  return first;
}

// The first day of I..M on which `holds` is true, 0 if none: two days at a time with
// holds_two (a mask of days I and I + 1) up to the pair that holds it, then day by day.
template <class HoldsTwo, class Holds>
[[gnu::always_inline]] inline std::int32_t first_day(std::int32_t M, HoldsTwo holds_two,
                                                     Holds holds, std::int32_t I = 1) {
  for (; I + 1 <= M && !SetsInLanes<2>::any(holds_two(I)); I += 2) {
  }
  for (; I <= M; ++I) {
    if (holds(I)) return I;
  }
  return 0;
}

}  // namespace

std::int32_t last_day_reaching(const ARRAY366& TOTAL_TEMP, const Rara50SumPeaks* peaks,
                               std::int32_t M, double TBEG) {
  if (peaks != nullptr) {
    return first_of_tail(M, [&](std::int32_t J) { return !(peaks->FALL[J] >= TBEG); }) - 1;
  }
  // Two days at a time back to the pair that holds the day, then day by day.
  std::int32_t J = M;
  for (; J >= 2 && !SetsInLanes<2>::any(two_days(TOTAL_TEMP, J - 1) >= TBEG); J -= 2) {
  }
  for (; J >= 1; --J) {
    if (TOTAL_TEMP[J] >= TBEG) return J;
  }
  return 0;
}

std::int32_t first_sum_above(const ARRAY366& TOTAL_TEMP, const Rara50SumPeaks* peaks,
                             std::int32_t M, double x) {
  if (peaks != nullptr) {
    return first_of_tail(M, [&](std::int32_t I) { return peaks->RISE[I] > x; });
  }
  const std::int32_t I = first_day(
      M, [&](std::int32_t J) __attribute__((always_inline)) { return two_days(TOTAL_TEMP, J) > x; },
      [&](std::int32_t J) { return TOTAL_TEMP[J] > x; });
  return I == 0 ? M + 1 : I;
}

std::int32_t first_warm_day(const ARRAY366& TOTAL_TEMP, const ARRAY366& TEM, std::int32_t M,
                            double TBEG, double T1, std::int32_t from) {
  return first_day(
      M,
      [&](std::int32_t I) __attribute__((always_inline)) {
        return two_days(TOTAL_TEMP, I) > TBEG && two_days(TEM, I) > T1;
      },
      [&](std::int32_t I) { return TOTAL_TEMP[I] > TBEG && TEM[I] > T1; }, from);
}

}  // namespace lignara
