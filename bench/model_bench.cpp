// Speed of the yearly growth model alone (no files): one year, and a run of 100 years
// with the water state carried from year to year, as a slider rerun or a parameter
// search computes them. Run with
//   --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
// and read the medians.

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

#include "model/daylength.h"
#include "model/rara50.h"

namespace lignara {
namespace {

// A deterministic site at latitude 56: a seasonal temperature cycle from about -12 to
// +18 deg C with a small day-to-day wobble, and rain on two days in five.
std::unique_ptr<Rara50Input> synthetic_year(std::int32_t soil_melting) {
  auto in = std::make_unique<Rara50Input>();
  in->M = 365;
  in->NU = 0;
  in->YEAR = 1961;
  for (int i = 1; i <= 366; ++i) {
    in->TEM[i] = 3 - 15 * std::cos(2 * 3.14159 * (i - 15) / 365.0) + 2 * std::sin(i * 0.7);
    in->PRE[i] = (i % 5 == 0 || i % 5 == 3) ? 2.5 + (i % 7) * 0.5 : 0;
  }
  DAYLENGTH(56, in->M, in->DL);
  ARRAY30& P = in->P;
  P[1] = 5;   // T1
  P[2] = 10;  // T2
  P[3] = 22;  // T3
  P[4] = 32;  // T4
  P[17] = 0.05;
  P[18] = 0.2;
  P[19] = 0.35;
  P[5] = 0.45;
  P[6] = 0;
  P[7] = 20;      // Tm
  P[8] = 2;       // Sm1
  P[9] = 0.005;   // Sm2
  P[10] = 0.3;    // W0
  P[11] = 20;     // Pmax
  P[13] = 500;    // root depth
  P[14] = 0.12;   // C2
  P[15] = 0.18;   // C3
  P[16] = 0.7;    // C1
  P[21] = 0.004;  // Cd
  P[22] = 90;     // Tbeg
  P[23] = 0;
  P[25] = 0;
  P[31] = 1;
  in->K[1] = soil_melting;
  in->K[4] = 1;
  in->K[9] = 10;
  in->PC[1] = 0.04;  // Vcr
  in->PC1_TB = 0.04;
  return in;
}

struct Year {
  Rara50Days days;
  Rara50Result result;
};

void BM_OneModelYear(benchmark::State& state) {
  const auto in = synthetic_year(static_cast<std::int32_t>(state.range(0)));
  auto year = std::make_unique<Year>();
  for (auto _ : state) {
    compute_rara50(*in, year->days, year->result);
    benchmark::DoNotOptimize(year->result);
  }
  // The season of the synthetic year, to show it is a plausible one.
  state.counters["BEG_GR1"] = year->result.BEG_GR1;
  state.counters["END_GR1"] = year->result.END_GR1;
}
BENCHMARK(BM_OneModelYear)->ArgName("K1")->Arg(0)->Arg(1);

void BM_HundredModelYears(benchmark::State& state) {
  auto in = synthetic_year(static_cast<std::int32_t>(state.range(0)));
  const Rara50Input first = *in;
  auto year = std::make_unique<Year>();
  for (auto _ : state) {
    *in = first;
    for (int k = 0; k < 100; ++k) {
      compute_rara50(*in, year->days, year->result);
      in->P[10] = year->result.PINIM;
      in->P[23] = year->result.SNOW_LAST;
      in->TOTAL_PRECIN = year->result.TOTAL_PRECOUT;
    }
    benchmark::DoNotOptimize(year->result);
  }
}
BENCHMARK(BM_HundredModelYears)->ArgName("K1")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace lignara
