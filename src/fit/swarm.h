#pragma once
// One island of the calibration's search: a particle swarm that moves a generation at a
// time. All its particles move, then all are scored together, which lets the search hand
// every island's generation to the engine as one batch that fills the lanes of every core.
//
// The swarm is the canonical one with a constriction factor (Clerc and Kennedy 2002:
// chi 0.7298, both accelerations 2.05), each particle informed by the best memory of its
// ring of neighbours (two on each side) rather than by the whole swarm, which keeps a
// swarm from collapsing onto its first good point. A velocity is limited to half the box
// in each dimension; a particle that would leave the box stops at its wall with no
// velocity in that dimension.
//
// Its random numbers come from its own 64-bit Mersenne twister, so a seed gives the same
// swarm on every machine and whatever else runs beside it.

#include <cstdint>
#include <random>
#include <span>
#include <vector>

namespace lignara {

class Swarm {
 public:
  // `size` particles in the box [lower, upper]: the first at `start`, the others spread
  // uniformly over the box, each with a random velocity.
  Swarm(std::span<const double> lower, std::span<const double> upper, std::size_t size,
        std::span<const double> start, std::uint64_t seed);

  std::size_t size() const { return x_.size(); }
  // Where the particles stand now; their scores are given to tell().
  const std::vector<std::vector<double>>& positions() const { return x_; }

  // The objective values (lower is better) of positions(): each particle remembers its
  // best position.
  void tell(std::span<const double> f);
  // Moves every particle by its velocity, drawn towards its memory and its neighbours'
  // best memory.
  void move();

  // The memories: migration between islands reads the best and replaces the worst.
  std::size_t best_memory() const;
  std::size_t worst_memory() const;
  double memory_value(std::size_t i) const { return memory_f_[i]; }
  const std::vector<double>& memory(std::size_t i) const { return memory_x_[i]; }
  void replace_memory(std::size_t i, const std::vector<double>& x, double f);

 private:
  double uniform();  // in [0, 1)

  std::vector<double> lower_;
  std::vector<double> upper_;
  std::vector<double> max_velocity_;
  std::vector<std::vector<double>> x_;
  std::vector<std::vector<double>> v_;
  std::vector<std::vector<double>> memory_x_;
  std::vector<double> memory_f_;
  std::mt19937_64 random_;
};

}  // namespace lignara
