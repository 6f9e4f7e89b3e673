/*
 * Searches a box for the lowest score with particles drawn towards remembered good positions. The
 * caller scores positions(), hands the values to tell() in the same order, then calls move(), and
 * repeats. A position that is moved on before tell() is never remembered. All random numbers come
 * from one generator, so adding, dropping or reordering a draw changes every later one.
 */
#include "fit/swarm.h"

#include <algorithm>
#include <limits>

namespace lignara {

namespace {

// Belongs to the two accelerations below: with their sum 4.1 it is 2 / (4.1 - 2 + sqrt(4.1^2 - 4 *
// 4.1)) = 2 / 2.7403.
constexpr double kConstriction = 0.7298;
constexpr double kCognitive = 2.05;
constexpr double kSocial = 2.05;
constexpr double kMaxVelocity = 0.5;  // of the box's width in each dimension
constexpr std::size_t kNeighbours = 2;  // on each side of a particle in the ring

}  // namespace

Swarm::Swarm(std::span<const double> lower, std::span<const double> upper, std::size_t size,
             std::span<const double> start, std::uint64_t seed)
    : lower_(lower.begin(), lower.end()),
      upper_(upper.begin(), upper.end()),
      random_(seed) {
  const std::size_t d = lower_.size();
  max_velocity_.resize(d);
  for (std::size_t k = 0; k < d; ++k) max_velocity_[k] = kMaxVelocity * (upper_[k] - lower_[k]);
  x_.assign(size, std::vector<double>(d));
  v_.assign(size, std::vector<double>(d));
  for (std::size_t i = 0; i < size; ++i) {
    for (std::size_t k = 0; k < d; ++k) {
      // The first particle draws no number for its position, only for its velocity.
      x_[i][k] = i == 0 ? start[k] : lower_[k] + uniform() * (upper_[k] - lower_[k]);
      v_[i][k] = (2.0 * uniform() - 1.0) * max_velocity_[k];
    }
  }
  memory_x_ = x_;
  // Infinity lets the first finite score replace it.
  memory_f_.assign(size, std::numeric_limits<double>::infinity());
}

double Swarm::uniform() {
  // The top 53 bits, the precision of a double: the same numbers from every library.
  return static_cast<double>(random_() >> 11) * 0x1.0p-53;
}

void Swarm::tell(std::span<const double> f) {
  for (std::size_t i = 0; i < x_.size(); ++i) {
    // A tie keeps the older position, and a NaN score is never remembered.
    if (f[i] < memory_f_[i]) {
      memory_f_[i] = f[i];
      memory_x_[i] = x_[i];
    }
  }
}

void Swarm::move() {
  const std::size_t n = x_.size();
  const std::size_t d = lower_.size();
  // The neighbours' best memories as the generation begins: every particle of a
  // generation moves on what the swarm knew when it started.
  std::vector<std::size_t> leader(n);
  for (std::size_t i = 0; i < n; ++i) {
    std::size_t best = i;
    // s < n keeps n - s positive and small rings valid. With n = 5, particle 0 looks at 1, 4, 2
    // and 3.
    for (std::size_t s = 1; s <= kNeighbours && s < n; ++s) {
      for (const std::size_t j : {(i + s) % n, (i + n - s) % n}) {
        if (memory_f_[j] < memory_f_[best]) best = j;
      }
    }
    leader[i] = best;
  }
  for (std::size_t i = 0; i < n; ++i) {
    const std::vector<double>& own = memory_x_[i];
    const std::vector<double>& social = memory_x_[leader[i]];
    for (std::size_t k = 0; k < d; ++k) {
      // Two separate statements fix the order of the draws; within one expression the compiler
      // could choose it.
      const double r1 = uniform();
      const double r2 = uniform();
      double v = kConstriction * (v_[i][k] + kCognitive * r1 * (own[k] - x_[i][k]) +
                                  kSocial * r2 * (social[k] - x_[i][k]));
      // In a box from 0 to 10 the limit is 5. A particle at 8 with v = 4 would reach 12, so it is
      // put at 10 with v = 0.
      v = std::clamp(v, -max_velocity_[k], max_velocity_[k]);
      double x = x_[i][k] + v;
      if (x < lower_[k]) {
        x = lower_[k];
        v = 0.0;
      } else if (x > upper_[k]) {
        x = upper_[k];
        v = 0.0;
      }
      x_[i][k] = x;
      v_[i][k] = v;
    }
  }
}

std::size_t Swarm::best_memory() const {
  return static_cast<std::size_t>(std::min_element(memory_f_.begin(), memory_f_.end()) -
                                  memory_f_.begin());
}

std::size_t Swarm::worst_memory() const {
  return static_cast<std::size_t>(std::max_element(memory_f_.begin(), memory_f_.end()) -
                                  memory_f_.begin());
}

// Overwrites without comparing, so the caller decides whether f is an improvement. The particle
// keeps its place and velocity and feels the new memory at the next move().
void Swarm::replace_memory(std::size_t i, const std::vector<double>& x, double f) {
  memory_x_[i] = x;
  memory_f_[i] = f;
}

}  // namespace lignara
