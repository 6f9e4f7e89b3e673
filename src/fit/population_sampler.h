#pragma once
// A population Markov chain Monte Carlo sampler whose chains advance together: every
// generation proposes one point per chain, and the points of a generation are scored as
// one batch (the caller evaluates them in lanes over its threads). The sampler knows
// nothing of the model: it samples any log density on a box, so that it can be checked on
// targets of known form.
//
// Differential evolution with a past archive (DE-MC-ZS, ter Braak & Vrugt 2008, the
// sampler inside DREAM(ZS), Vrugt 2016):
//   - the archive Z starts with 10 d points drawn uniformly in the box and receives every
//     chain's state every kArchiveEvery generations;
//   - a parallel-direction step moves a chain by gamma (z1 - z2) for two archive points,
//     over a random subset of the coordinates (crossover 1/3, 2/3 or all, Vrugt 2016), with
//     gamma = 2.38 / sqrt(2 d') for d' coordinates moved, and gamma = 1 in one step of
//     five so that chains can jump between modes the archive has seen; each coordinate's
//     jump is scaled by 1 + U(-0.05, 0.05) and gets a tiny normal noise. The step is
//     symmetric, and a coordinate that leaves the box is folded back in from the other
//     side (the box taken as a torus, which keeps the proposal symmetric);
//   - a snooker step (one in ten) moves along the line from an archive point z through
//     the chain, by the difference of two other archive points projected on that line,
//     scaled by U(1.2, 2.2); it is accepted with the density ratio times
//     (|x' - z| / |x - z|)^(d-1). A snooker point outside the box is refused.
// A chain's proposal uses only the archive, never another chain's current state, so the
// chains of a generation are independent given the archive and can be scored together.
//
// Every random number comes from one generator seeded with the seed and is drawn on the
// calling thread in a fixed order, so the draws depend on the seed and the densities
// alone, never on how the caller shares a batch out.

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <numbers>
#include <random>
#include <span>
#include <vector>

namespace lignara {

// Uniform and normal numbers formed here from a Mersenne twister's bits, so that the same
// seed gives the same draws with every standard library.
class SamplerRandom {
 public:
  explicit SamplerRandom(std::uint64_t seed) : engine_(seed) {}
  double uniform() { return static_cast<double>(engine_() >> 11) * 0x1.0p-53; }  // [0, 1)
  double uniform(double lo, double hi) { return lo + (hi - lo) * uniform(); }
  std::size_t below(std::size_t n) {
    return std::min(n - 1, static_cast<std::size_t>(uniform() * static_cast<double>(n)));
  }
  double normal() {  // Box-Muller, one of the pair
    const double u = 1.0 - uniform();  // (0, 1]
    return std::sqrt(-2.0 * std::log(u)) * std::cos(2.0 * std::numbers::pi * uniform());
  }

 private:
  std::mt19937_64 engine_;
};

// Scores a batch of points: log_density[i] for points[i] (d coordinates each, point-major),
// -infinity where the density is 0. Must depend on the point alone.
using BatchLogDensity =
    std::function<void(std::span<const double> points, std::size_t dimension,
                       std::span<double> log_density)>;

// Moves a start point drawn uniformly in the box to one the density may accept (for
// example, values of a chain of parameters put in order). May be empty.
using StartRepair = std::function<void(std::span<double> point)>;

struct SamplerOptions {
  std::size_t chains = 32;
  std::int64_t per_chain = 125;     // kept draws of each chain
  std::int64_t thin = 20;           // generations between two kept draws of a chain
  std::int64_t burn_in = 2500;      // generations before the first kept draw
  double snooker = 0.1;             // share of snooker steps
  std::uint64_t seed = 1;
  // Attempts to find every chain a start point of positive density, each a generation of
  // fresh uniform points for the chains still without one.
  int start_attempts = 200;
  // When not empty, the chains start near this point instead of anywhere in the box:
  // uniformly within `start_spread` of the box's width on each side of it.
  std::vector<double> start_near;
  double start_spread = 0.02;
};

// What a sampler run keeps: chain c's k-th kept draw is draws[(c * per_chain + k) * d ...].
struct SamplerDraws {
  std::size_t dimension = 0;
  std::size_t chains = 0;
  std::int64_t per_chain = 0;
  std::vector<double> values;
  std::vector<double> log_density;  // of each kept draw
  std::int64_t evaluations = 0;     // points scored, start points included
  std::int64_t proposals = 0;       // after the start
  std::int64_t accepted = 0;
  double acceptance() const {
    return proposals == 0 ? 0.0 : static_cast<double>(accepted) / static_cast<double>(proposals);
  }
  std::span<const double> draw(std::size_t chain, std::int64_t k) const {
    return {values.data() + (chain * static_cast<std::size_t>(per_chain) + static_cast<std::size_t>(k)) * dimension,
            dimension};
  }
  // Coordinate i of every draw of every chain, chain after chain.
  std::vector<double> coordinate(std::size_t i) const;
};

// Samples `density` on the box lower..upper. Throws Error when no start point of positive
// density is found for some chain within the attempts.
SamplerDraws sample_population(const BatchLogDensity& density, std::span<const double> lower,
                               std::span<const double> upper, const SamplerOptions& options,
                               const StartRepair& repair = {});

// Generations a run of `options` takes after its start.
inline std::int64_t sampler_generations(const SamplerOptions& o) {
  return o.burn_in + o.per_chain * o.thin;
}

}  // namespace lignara
