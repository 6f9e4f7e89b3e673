#pragma once
// Model years for tests of the yearly model and of what is written from it.

#include <memory>

#include "model/rara50.h"

namespace lignara::test {

// A year whose responses are easy to follow by hand: the solar factor is 1 on every day,
// the soil never freezes (K[1] = 0), nothing drains or transpires, and W0 = 0.3 lies on
// the plateau of the moisture response, so the growth rate equals the temperature
// response. Temperature breakpoints 5, 10, 22, 32: 15 deg C gives 1, 0 deg C gives 0.
// K[9] = 1 makes the temperature sum of a day its temperature; Tbeg = 10, Vcr = 0.5.
inline std::unique_ptr<Rara50Input> plain_year(int M = 365) {
  auto in = std::make_unique<Rara50Input>();
  in->M = M;
  in->NU = 0;
  in->YEAR = 1961;
  ARRAY30& P = in->P;
  P[1] = 5;
  P[2] = 10;
  P[3] = 22;
  P[4] = 32;
  P[17] = 0.05;  // W1
  P[18] = 0.2;   // W2
  P[19] = 0.35;  // W3
  P[5] = 0.45;   // W4
  P[7] = 20;     // Tm
  P[8] = 1;      // Sm1
  P[9] = 0.01;   // Sm2
  P[10] = 0.3;   // W0
  P[11] = 20;    // Pmax
  P[13] = 500;   // root depth
  P[14] = 0;     // C2: no transpiration
  P[15] = 0.18;  // C3
  P[16] = 0.7;   // C1
  P[21] = 0;     // Cd: no drainage
  P[22] = 10;    // Tbeg
  P[31] = 1;
  in->K[1] = 0;
  in->K[4] = 0;
  in->K[9] = 1;
  in->PC[1] = 0.5;
  in->PC1_TB = 0.5;
  in->DL.fill(1.0);
  return in;
}

inline void set_days(ARRAY366& series, int from, int to, double value) {
  for (int i = from; i <= to; ++i) series[i] = value;
}

struct Year {
  Rara50Days days;
  Rara50Result result;
};

inline std::unique_ptr<Year> run(const Rara50Input& in, const Rara50YearCache& cache = {}) {
  auto y = std::make_unique<Year>();
  compute_rara50(in, in, cache, y->days, y->result);
  return y;
}

}  // namespace lignara::test
