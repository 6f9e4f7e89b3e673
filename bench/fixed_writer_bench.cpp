// Formatting of the daily growth table, the bulk of a complete run's writing: a hundred
// years give about half a million numbers. The lines are laid out as the table's writer
// lays them out (the same widths and decimals, given as constants), with values drawn in
// each column's range: temperatures of either sign, moistures and rates between 0 and 1,
// sums up to 5000, and the zeros of dry days and of the months without growth. Rates are
// reported per number written.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "io/fixed_writer.h"

namespace {

struct Day {
  double tem, pre, moisture, k6, tr, dep, gr, sm, grtemp, dl, cumulative, total_temp, tbeg;
};

constexpr int kDays = 365;
constexpr int kRealsPerLine = 13;
constexpr int kNumbersPerLine = kRealsPerLine + 2;  // and the year and the day

// A year of days, drawn once so that the generator stays out of the measurement.
std::vector<Day> make_year() {
  std::uint64_t seed = 0x9E3779B97F4A7C15ULL;
  const auto unit = [&seed] {
    seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
    return static_cast<double>(seed >> 11) * 0x1.0p-53;
  };
  std::vector<Day> days;
  double cumulative = 0.0;
  double total_temp = 0.0;
  for (int day = 1; day <= kDays; ++day) {
    const bool season = day >= 130 && day <= 270;
    const bool rain = unit() < 0.45;
    Day d{};
    d.tem = -30.0 + 60.0 * unit();
    d.pre = rain ? 40.0 * unit() * unit() : 0.0;
    d.moisture = unit();
    d.k6 = rain ? 20.0 * unit() : 0.0;
    d.tr = season ? 5.0 * unit() : 0.0;
    d.dep = season ? 1500.0 * unit() : 0.0;
    d.gr = season ? unit() : 0.0;
    d.sm = unit();
    d.grtemp = season ? unit() : 0.0;
    d.dl = unit();
    cumulative += d.gr * 0.3;
    d.cumulative = cumulative;
    if (d.tem > 0.0) total_temp += d.tem;
    d.total_temp = total_temp;
    d.tbeg = 5.0;
    days.push_back(d);
  }
  return days;
}

void append_reals(lignara::FixedWriter& out, const Day& d) {
  out.fixed(d.tem, 8, 2)
      .fixed(d.pre, 8, 2)
      .fixed(d.moisture, 8, 3)
      .fixed(d.k6, 8, 2)
      .fixed(d.tr, 6, 2)
      .fixed(d.dep, 8, 2)
      .fixed(d.gr, 8, 4)
      .fixed(d.sm, 8, 4)
      .fixed(d.grtemp, 8, 4)
      .fixed(d.dl, 8, 2)
      .fixed(d.cumulative, 8, 2)
      .fixed(d.total_temp, 10, 2)
      .fixed(d.tbeg, 6, 0);
}

// The reals alone.
void BM_RealFields(benchmark::State& state) {
  const std::vector<Day> days = make_year();
  lignara::FixedWriter out;
  out.reserve(kDays * 128);
  for (auto _ : state) {
    out.clear();
    for (const Day& d : days) append_reals(out, d);
    benchmark::DoNotOptimize(out.str().data());
    benchmark::ClobberMemory();
  }
  state.counters["ns_per_field"] =
      benchmark::Counter(kDays * kRealsPerLine, benchmark::Counter::kIsIterationInvariantRate |
                                                    benchmark::Counter::kInvert);
}
BENCHMARK(BM_RealFields);

// Whole lines: year, day, blanks, the reals, the limiting factor and the line end.
void BM_DailyLines(benchmark::State& state) {
  const std::vector<Day> days = make_year();
  lignara::FixedWriter out;
  out.reserve(kDays * 128);
  for (auto _ : state) {
    out.clear();
    int day = 0;
    for (const Day& d : days) {
      out.integer(1961, 4).integer(++day, 4).blanks(1);
      append_reals(out, d);
      out.blanks(4).text("temp").end_line();
    }
    benchmark::DoNotOptimize(out.str().data());
    benchmark::ClobberMemory();
  }
  state.counters["ns_per_field"] =
      benchmark::Counter(kDays * kNumbersPerLine, benchmark::Counter::kIsIterationInvariantRate |
                                                      benchmark::Counter::kInvert);
}
BENCHMARK(BM_DailyLines);

}  // namespace
