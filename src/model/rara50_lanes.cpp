#include "model/rara50_lanes.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <exception>
#include <memory>

#include "base/error.h"
#include "base/fp_check.h"
#include "model/daily_step.h"
#include "model/lanes.h"
#include "model/rara50.h"
#include "model/rara50_stages.h"
#include "model/soil_water.h"

namespace lignara {

void spring_release_in_lanes(const ARRAY366& PRE, std::span<const double> TOTAL_PRECIN,
                             std::span<Rara50Days* const> days) {
  if (days.size() > kMaxReleaseLanes) {
    spring_release_in_lanes(PRE, TOTAL_PRECIN.first(kMaxReleaseLanes),
                            days.first(kMaxReleaseLanes));
    spring_release_in_lanes(PRE, TOTAL_PRECIN.subspan(kMaxReleaseLanes),
                            days.subspan(kMaxReleaseLanes));
    return;
  }
  // Each lane's sum is the chain of additions of its own set; the lanes' chains run side by
  // side, each adding only up to its own release day.
  std::array<double, kMaxReleaseLanes> TOTAL_PREC{};
  std::array<std::int32_t, kMaxReleaseLanes> last{};  // the last day a lane adds
  std::int32_t until = 0;
  const std::size_t n = days.size();
  for (std::size_t j = 0; j < n; ++j) {
    TOTAL_PREC[j] = TOTAL_PRECIN[j];
    last[j] = days[j]->BEGDEP - 1;
    until = std::max(until, last[j]);
  }
  for (std::int32_t I = 1; I <= until; ++I) {
    for (std::size_t j = 0; j < kMaxReleaseLanes; ++j) {
      TOTAL_PREC[j] = I <= last[j] ? TOTAL_PREC[j] + PRE[I] : TOTAL_PREC[j];
    }
  }
  for (std::size_t j = 0; j < n; ++j) {
    Rara50Days& d = *days[j];
    if (d.BEGDEP >= 2) d.PRE[d.BEGDEP - 1] = 0.6 * TOTAL_PREC[j];
  }
}

namespace {

// Lane j of sets in lanes, from one set and back.
template <class L>
void set_lane(DayRules<L>& to, std::size_t j, const DayRules<OneSet>& from) {
  const auto mask = [](bool b) { return b ? -1 : 0; };
  to.w.C1[j] = from.w.C1;
  to.w.C2[j] = from.w.C2;
  to.w.C3[j] = from.w.C3;
  to.w.Pmax[j] = from.w.Pmax;
  to.w.Cd[j] = from.w.Cd;
  to.w.W1[j] = from.w.W1;
  to.w.W4[j] = from.w.W4;
  to.w.snow_temperature[j] = from.w.snow_temperature;
  to.w.snow[j] = mask(from.w.snow);
  to.w.thaws[j] = mask(from.w.thaws);
  to.w.drains[j] = mask(from.w.drains);
  to.VCR[j] = from.VCR;
  to.ROOT_DEPTH[j] = from.ROOT_DEPTH;
  to.W2[j] = from.W2;
  to.W3[j] = from.W3;
  to.T1[j] = from.T1;
  to.T2[j] = from.T2;
  to.T3[j] = from.T3;
  to.T4[j] = from.T4;
  to.BEGDEP[j] = from.BEGDEP;
  to.LAST_WARM[j] = from.LAST_WARM;
  to.may_skip[j] = mask(from.may_skip);
}

template <class L>
void set_lane(DayCarry<L>& to, std::size_t j, const DayCarry<OneSet>& from) {
  to.MOISTURE[j] = from.MOISTURE;
  to.SNOW[j] = from.SNOW;
  to.GR_BEFORE[j] = from.GR_BEFORE;
  to.GROWN[j] = from.GROWN;
  to.SEASON_GROWTH[j] = from.SEASON_GROWTH;
  to.ENDDEP[j] = from.ENDDEP;
  to.END_GR1[j] = from.END_GR1;
}

template <class L>
DayCarry<OneSet> lane(const DayCarry<L>& from, std::size_t j) {
  DayCarry<OneSet> to;
  to.MOISTURE = from.MOISTURE[j];
  to.SNOW = from.SNOW[j];
  to.GR_BEFORE = from.GR_BEFORE[j];
  to.GROWN = from.GROWN[j];
  to.SEASON_GROWTH = from.SEASON_GROWTH[j];
  to.ENDDEP = static_cast<std::int32_t>(from.ENDDEP[j]);
  to.END_GR1 = static_cast<std::int32_t>(from.END_GR1[j]);
  return to;
}

// The year of N sets in vector lanes, formed before the daily loop: each day's forcing,
// and the thawed depths when some lane's soil does not simply drain.
template <class L>
struct YearInLanes {
  Array1<DayForcing<L>, kMaxDays> forcing;
  Array1<typename L::Real, kMaxDays> depth;
  typename L::Real ROOT_DEPTH{};
  bool depth_varies = false;
};

// One group of sets in lanes: lanes beyond `n` repeat the group's first set and keep
// nothing.
template <class L>
struct LaneGroup {
  DayRules<L> rules;
  DayCarry<L> carry;
  std::array<const Rara50Days*, L::width> days{};
  std::array<const ARRAY366*, L::width> temperature{};  // year_temperature
  std::array<const ARRAY366*, L::width> solar{};        // year_solar
  // The exponentials of the transpiration of each lane's set, kept once per distinct
  // temperature (NaN where not formed yet), and the key of each day's temperature: used
  // when every lane has a memo and all share the keys (memo_keyed).
  std::array<double*, L::width> exp_memo{};
  const Array1<std::int32_t, 366>* keys = nullptr;
  bool memo_keyed = false;
  // Whether every lane reads the same temperatures, the same solar factors: a day's value
  // is then one number for all lanes.
  bool one_temperature = false;
  bool one_solar = false;
  // Each lane's precipitation differs from the climate's only on the day of its spring
  // release (the day before its season start, 0 if none), which then brings RELEASE.
  typename L::Day RELEASE_DAY{};
  typename L::Real RELEASE{};
  std::size_t n = 0;
};

template <class L>
[[gnu::always_inline]] inline void start_group(LaneGroup<L>& group, YearLoop* const* loops,
                                               std::size_t n) {
  group.n = n;
  for (std::size_t j = 0; j < L::width; ++j) {
    const YearLoop& loop = *loops[j < n ? j : 0];
    set_lane(group.rules, j, loop.rules);
    set_lane(group.carry, j, loop.first);
    group.days[j] = loop.d;
    group.temperature[j] = &year_temperature(*loop.par, *loop.cache, *loop.d);
    group.solar[j] = &year_solar(*loop.par, *loop.cache, *loop.d);
    group.exp_memo[j] = loop.cache->EXP_MEMO;
    const std::int32_t release_day = loop.d->BEGDEP >= 2 ? loop.d->BEGDEP - 1 : 0;
    group.RELEASE_DAY[j] = release_day;
    group.RELEASE[j] = release_day != 0 ? loop.d->PRE[release_day] : 0.0;
  }
  group.one_temperature = std::all_of(group.temperature.begin(), group.temperature.end(),
                                      [&](const ARRAY366* a) { return a == group.temperature[0]; });
  group.keys = loops[0]->cache->TEM_KEY;
  group.memo_keyed = group.keys != nullptr &&
                     std::all_of(group.exp_memo.begin(), group.exp_memo.end(),
                                 [](const double* memo) { return memo != nullptr; }) &&
                     std::all_of(loops, loops + n, [&](const YearLoop* loop) {
                       return loop->cache->TEM_KEY == group.keys;
                     });
  group.one_solar = std::all_of(group.solar.begin(), group.solar.end(),
                                [&](const ARRAY366* a) { return a == group.solar[0]; });
}

// The gathered value of a series on day I in every lane of a group.
template <class L>
[[gnu::always_inline]] inline typename L::Real day_of(const LaneGroup<L>& group,
                                                      const ARRAY366 Rara50Days::*series,
                                                      std::int32_t I) {
  return L::gather([&](std::size_t j)
                       __attribute__((always_inline)) { return (group.days[j]->*series)[I]; });
}

template <class L>
[[gnu::always_inline]] inline typename L::Real day_of(
    const std::array<const ARRAY366*, L::width>& series, bool one, std::int32_t I) {
  if (one) return L::real((*series[0])[I]);
  return L::gather([&](std::size_t j) __attribute__((always_inline)) { return (*series[j])[I]; });
}

template <class L>
[[gnu::always_inline]] inline typename L::Real temperature_of(const LaneGroup<L>& group,
                                                              std::int32_t I) {
  return day_of<L>(group.temperature, group.one_temperature, I);
}

// The precipitation of day I in every lane, as each lane's days hold it.
template <class L>
[[gnu::always_inline]] inline typename L::Real precipitation_of(const LaneGroup<L>& group,
                                                                const Rara50Climate& climate,
                                                                std::int32_t I) {
  return group.RELEASE_DAY == L::day(I) ? group.RELEASE : L::real(climate.PRE[I]);
}

// The days of sets in lanes: the snow forcing formed as each day comes (from a day's
// temperature and precipitation alone, which the lanes mostly share), the growth forcing
// and depths read from the year formed ahead.
template <class L>
struct LaneDays {
  const YearInLanes<L>& year;
  const LaneGroup<L>& group;
  const Rara50Climate& climate;

  [[gnu::always_inline]] SnowForcing<L> snow(std::int32_t I) const {
    return snow_forcing<L>(group.rules.w, temperature_of(group, I),
                           precipitation_of(group, climate, I));
  }
  [[gnu::always_inline]] DayForcing<L> forcing(std::int32_t I) const { return year.forcing[I]; }
  [[gnu::always_inline]] typename L::Real DEP(std::int32_t I) const {
    return year.depth_varies ? year.depth[I] : year.ROOT_DEPTH;
  }
};

// Forms the thawed depths of a group's days when some lane's soil does not simply drain.
// Returns the first day on which some lane is not left out (before it every lane's day is
// held and quiet).
template <class L>
[[gnu::always_inline]] inline std::int32_t form_year(const LaneGroup<L>& group,
                                                     const Rara50Climate& climate,
                                                     YearInLanes<L>& year) {
  const std::int32_t M = climate.M;
  const DayRules<L>& rules = group.rules;
  std::int32_t first_full = M;
  for (std::size_t j = 0; j < L::width; ++j) {
    const std::int32_t begins =
        rules.may_skip[j] != 0 ? std::max(static_cast<std::int32_t>(rules.BEGDEP[j]) - 1, 1) : 1;
    first_full = std::min(first_full, begins);
  }
  year.ROOT_DEPTH = rules.ROOT_DEPTH;
  year.depth_varies = !L::all(rules.w.drains);
  if (year.depth_varies) {
    for (std::int32_t I = 1; I <= M; ++I) year.depth[I] = day_of(group, &Rara50Days::DEP, I);
  }
  return first_full;
}

// Forms the growth forcing of days from..to-1 of a group ahead of its daily loop: what no
// day's moisture changes. The exponential of the transpiration is formed ahead where a
// lane may grow on the day (its temperature response is not 0, and its season has begun)
// and the exponent is below 200, so that it cannot overflow: a day that transpires is such
// a day (unless its exponent is larger, when the loop forms it as one set does), and a day
// that does not just leaves the value unused.
template <class L>
[[gnu::always_inline]] inline void form_days(const LaneGroup<L>& group,
                                             const Rara50Climate& climate, std::int32_t from,
                                             std::int32_t to, YearInLanes<L>& year) {
  using Real = typename L::Real;
  const DayRules<L>& rules = group.rules;
  for (std::int32_t I = from; I < to; ++I) {
    const Real TEM = temperature_of(group, I);
    DayForcing<L> f = day_forcing<L>(rules, TEM, precipitation_of(group, climate, I),
                                     day_of<L>(group.solar, group.one_solar, I));
    f.water.ahead = f.GRTEMP != 0 && !(L::day(I) < rules.BEGDEP - 1) && f.water.exponent < 200;
    f.water.E = L::real(1.0);
    if (group.memo_keyed && L::any(f.water.ahead)) {
      // Every lane's memo at the day's temperature; a lane forms the exponential only where
      // its memo does not hold it yet.
      const std::int32_t key = (*group.keys)[I];
      Real kept = L::gather([&](std::size_t j)
                                __attribute__((always_inline)) { return group.exp_memo[j][key]; });
      const auto missing = f.water.ahead && kept != kept;
      if (L::any(missing)) {
        for (std::size_t j = 0; j < L::width; ++j) {
          if (missing[j] != 0) kept[j] = group.exp_memo[j][key] = std::exp(f.water.exponent[j]);
        }
      }
      f.water.E = f.water.ahead ? kept : L::real(1.0);
    } else if (L::any(f.water.ahead)) {
      f.water.E = L::gather([&](std::size_t j) __attribute__((always_inline)) {
        return f.water.ahead[j] != 0 ? std::exp(f.water.exponent[j]) : 1.0;
      });
    }
    year.forcing[I] = f;
  }
}

// Whether every lane of a group is left out on every day from `from` on: its year is quiet
// and its season has had its final end before.
template <class L>
[[gnu::always_inline]] inline bool ended(const LaneGroup<L>& group, std::int32_t from) {
  const DayCarry<L>& c = group.carry;
  return L::all(group.rules.may_skip && c.ENDDEP != 0 && c.ENDDEP < L::day(from));
}

// The precipitation from each lane's season end (day 1 without one) to the end of the
// year, summed in day order as post_season_precipitation sums it, the lanes side by side.
template <class L>
[[gnu::always_inline]] inline typename L::Real post_season_in_lanes(const LaneGroup<L>& group,
                                                                    const Rara50Climate& climate) {
  const auto from = group.carry.END_GR1 == 0 ? L::day(1) : group.carry.END_GR1;
  std::int32_t first = climate.M;
  for (std::size_t j = 0; j < L::width; ++j) {
    first = std::min(first, static_cast<std::int32_t>(from[j]));
  }
  auto TOTAL_PRECOUT = L::real(0.0);
  for (std::int32_t I = first; I <= climate.M; ++I) {
    TOTAL_PRECOUT =
        L::day(I) >= from ? TOTAL_PRECOUT + precipitation_of(group, climate, I) : TOTAL_PRECOUT;
  }
  return TOTAL_PRECOUT;
}

template <class L>
[[gnu::always_inline]] inline void end_group(const LaneGroup<L>& group, YearLoop* const* loops,
                                             const Rara50Climate& climate) {
  const auto TOTAL_PRECOUT = post_season_in_lanes(group, climate);
  for (std::size_t j = 0; j < group.n; ++j) {
    end_year(*loops[j], lane(group.carry, j), TOTAL_PRECOUT[j]);
  }
}

// The year's own working storage for sets in lanes, one per thread, made on first use.
template <class L, std::size_t G>
std::array<YearInLanes<L>, G>& lanes_storage() {
  thread_local std::unique_ptr<std::array<YearInLanes<L>, G>> storage;
  if (!storage) storage = std::make_unique<std::array<YearInLanes<L>, G>>();
  return *storage;
}

// The days of up to G groups of sets in lanes advanced together. What no day's moisture
// changes is formed ahead of the days that need it; then the daily loop, in which each
// lane's moisture depends on its own day before: the lanes of a group share each vector
// instruction, and the groups' independent chains overlap in the processor. A yearly result
// reads nothing of the days in between but what the carried values hold (the season's
// growth is summed as it goes), so the lanes keep no day.
template <class L, std::size_t G>
[[gnu::always_inline]] inline void advance_in_lanes(YearLoop* const* loops, std::size_t n,
                                                    const Rara50Climate& climate) {
  const std::int32_t M = climate.M;
  std::array<YearInLanes<L>, G>& years = lanes_storage<L, G>();
  std::array<LaneGroup<L>, G> groups;
  std::array<std::int32_t, G> first_full{};
  std::array<bool, G> done{};
  // Every group holds sets of its own: the caller takes G groups only for more than G - 1
  // groups' sets.
  for (std::size_t g = 0; g < G; ++g) {
    start_group(groups[g], loops + g * L::width, std::min(L::width, n - g * L::width));
    first_full[g] = form_year(groups[g], climate, years[g]);
  }
  // The days in blocks: each block's growth forcing is formed just before the block, and
  // not at all once every lane of a group has ended its season.
  constexpr std::int32_t kBlock = 16;
  for (std::int32_t from = 1; from <= M - 1; from += kBlock) {
    const std::int32_t to = std::min(from + kBlock, M);
    for (std::size_t g = 0; g < G; ++g) {
      if (!done[g] && to > first_full[g]) {
        form_days(groups[g], climate, std::max(from, first_full[g]), to, years[g]);
      }
    }
    for (std::int32_t I = from; I < to; ++I) {
      const auto day = L::day(I);
#pragma GCC unroll 4
      for (std::size_t g = 0; g < G; ++g) {
        daily_step<L>(groups[g].rules, groups[g].carry, day, I,
                      LaneDays<L>{years[g], groups[g], climate});
      }
    }
    for (std::size_t g = 0; g < G; ++g) done[g] = done[g] || ended(groups[g], to);
  }
  for (std::size_t g = 0; g < G; ++g) end_group(groups[g], loops + g * L::width, climate);
}

using LanesKernel = void (*)(YearLoop* const* loops, std::size_t n, const Rara50Climate& climate);

// The kernel for the vector unit the processor has: vectors of four lanes in AVX2
// registers, or in the portable form (which the compiler lays out in the registers the
// target has, two SSE2 registers on any x86-64), and up to two such groups advanced
// together. No variant fuses a multiply and an add.
#if defined(__x86_64__) && defined(__GNUC__)
[[gnu::target("avx2")]] void advance_avx2(YearLoop* const* loops, std::size_t n,
                                          const Rara50Climate& climate) {
  if (n <= 4) {
    advance_in_lanes<SetsInLanes<4>, 1>(loops, n, climate);
  } else {
    advance_in_lanes<SetsInLanes<4>, 2>(loops, n, climate);
  }
}
#endif
void advance_portable(YearLoop* const* loops, std::size_t n, const Rara50Climate& climate) {
  if (n <= 4) {
    advance_in_lanes<SetsInLanes<4>, 1>(loops, n, climate);
  } else {
    advance_in_lanes<SetsInLanes<4>, 2>(loops, n, climate);
  }
}

struct LanesChoice {
  LanesKernel kernel;
  std::size_t width;
};

LanesChoice choose_lanes() {
#if defined(__x86_64__) && defined(__GNUC__)
  __builtin_cpu_init();
  if (__builtin_cpu_supports("avx2")) return {advance_avx2, 8};
#endif
  return {advance_portable, 8};
}

std::atomic<bool> portable_lanes{false};

LanesChoice lanes_choice() {
  static const LanesChoice best = choose_lanes();
  return portable_lanes.load(std::memory_order_relaxed) ? LanesChoice{advance_portable, 8} : best;
}

// What the lane's caller formed ahead for its set, if anything.
const Rara50YearCache& cache_of(const Rara50Lane& lane) {
  static const Rara50YearCache none;
  return lane.cache != nullptr ? *lane.cache : none;
}

void compute_lanes(const Rara50Climate& climate, std::span<Rara50Lane> lanes) {
  std::array<YearLoop, kMaxRara50Lanes> loop;
  std::array<YearLoop*, kMaxRara50Lanes> started;
  std::array<std::size_t, kMaxRara50Lanes> active;
  // A set that keeps every day is computed on its own: the lanes keep only what yearly
  // results read.
  for (Rara50Lane& lane : lanes) {
    if (lane.failure || !lane.parameters->all_days) continue;
    try {
      compute_rara50(climate, *lane.parameters, cache_of(lane), *lane.days, *lane.result);
    } catch (const Error&) {
      lane.failure = std::current_exception();
    }
  }
  std::size_t n = 0;
  std::array<const ARRAY366*, kMaxRara50Lanes> sums;
  std::array<Rara50Days*, kMaxRara50Lanes> days;
  std::array<double, kMaxRara50Lanes> carried;
  fp_clear();
  for (std::size_t k = 0; k < lanes.size(); ++k) {
    Rara50Lane& lane = lanes[k];
    if (lane.failure || lane.parameters->all_days) continue;
    try {
      sums[n] =
          &year_to_release(climate, *lane.parameters, cache_of(lane), *lane.days, *lane.result);
      days[n] = lane.days;
      carried[n] = lane.parameters->TOTAL_PRECIN;
      active[n++] = k;
    } catch (const Error&) {
      lane.failure = std::current_exception();
    }
  }
  spring_release_in_lanes(climate.PRE, std::span(carried.data(), n), std::span(days.data(), n));
  for (std::size_t j = 0; j < n; ++j) {
    Rara50Lane& lane = lanes[active[j]];
    year_from_release(*lane.parameters, cache_of(lane), *sums[j], *lane.days, *lane.result,
                      loop[j]);
    started[j] = &loop[j];
  }
  const LanesChoice lanes_kernel = lanes_choice();
  for (std::size_t first = 0; first < n; first += lanes_kernel.width) {
    lanes_kernel.kernel(started.data() + first, std::min(lanes_kernel.width, n - first), climate);
  }
  if (!fp_raised()) return;
  // The lanes share the processor's floating-point flags, and a lane may raise one that
  // its set alone would not (it computes what it then throws away): which lanes failed is
  // found by computing the year again for each on its own, which gives every lane that did
  // not fail the same bits once more.
  for (std::size_t j = 0; j < n; ++j) {
    Rara50Lane& lane = lanes[active[j]];
    try {
      compute_rara50(climate, *lane.parameters, cache_of(lane), *lane.days, *lane.result);
    } catch (const Error&) {
      lane.failure = std::current_exception();
    }
  }
}

}  // namespace

std::size_t rara50_lane_width() {
  return lanes_choice().width;
}

void use_portable_lanes(bool portable) {
  portable_lanes.store(portable, std::memory_order_relaxed);
}

void compute_rara50_lanes(const Rara50Climate& climate, std::span<Rara50Lane> lanes) {
  for (std::size_t first = 0; first < lanes.size(); first += kMaxRara50Lanes) {
    compute_lanes(climate, lanes.subspan(first, std::min(kMaxRara50Lanes, lanes.size() - first)));
  }
}

}  // namespace lignara
