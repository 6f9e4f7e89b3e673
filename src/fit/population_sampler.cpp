/*
 * Draws from a log density on a box with Markov chains that advance in step, by differential
 * evolution on an archive of past points. sample_population checks its arguments and hands over to
 * a Sampler, whose run fills the archive, finds the chains' start points, then repeats three
 * steps: propose, score as one batch, accept or refuse. The steps share the chains' states, their
 * densities and the archive, which change only once a generation has been scored. One random
 * generator serves them all, so adding, dropping or moving a draw changes the results of a given
 * seed.
 */
#include "fit/population_sampler.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

#include "base/error.h"

namespace lignara {

namespace {

// The archive receives the chains' states this often (in generations), as in DREAM(ZS).
constexpr std::int64_t kArchiveEvery = 10;
// Points of the archive before the first generation, per dimension.
constexpr std::size_t kArchivePerDimension = 10;
// One parallel-direction step in this many jumps with gamma = 1 (between modes).
constexpr int kModeJumpEvery = 5;
// Spread of the factor on each coordinate's jump, and the noise added to it as a share
// of the box's width: they make every point of the box reachable without changing the
// step's scale.
constexpr double kJumpScatter = 0.05;
constexpr double kJumpNoise = 1e-6;

// Coordinate v folded into lo..hi as onto a circle of that circumference.
double fold(double v, double lo, double hi) {
  const double width = hi - lo;
  // Without width there is one possible value, and std::fmod by 0 would give NaN.
  if (!(width > 0.0)) return lo;
  if (v >= lo && v <= hi) return v;
  // std::fmod keeps the sign of its first argument, hence the correction after it. In the box
  // 0..10, 12 becomes 2, while -3 stays -3 and is then raised to 7.
  double r = std::fmod(v - lo, width);
  if (r < 0.0) r += width;
  return lo + r;
}

double distance(std::span<const double> a, std::span<const double> b) {
  double s = 0.0;
  for (std::size_t i = 0; i < a.size(); ++i) s += (a[i] - b[i]) * (a[i] - b[i]);
  return std::sqrt(s);
}

// The state of a single run. The density and the bounds are only referred to and must outlive the
// object. The archive and the counters are not reset by run, so another run needs a new Sampler.
class Sampler {
 public:
  Sampler(const BatchLogDensity& density, std::span<const double> lower,
          std::span<const double> upper, const SamplerOptions& options)
      : density_(density),
        lower_(lower),
        upper_(upper),
        options_(options),
        d_(lower.size()),
        random_(options.seed) {}

  SamplerDraws run(const StartRepair& repair) {
    const std::size_t chains = options_.chains;
    for (std::size_t k = 0; k < kArchivePerDimension * d_; ++k) {
      for (std::size_t i = 0; i < d_; ++i) archive_.push_back(random_.uniform(lower_[i], upper_[i]));
    }
    // The archive is drawn first and is not repaired: it only supplies differences and directions,
    // so its points may have zero density.
    start(repair);

    SamplerDraws out;
    out.dimension = d_;
    out.chains = chains;
    out.per_chain = options_.per_chain;
    out.values.assign(chains * static_cast<std::size_t>(options_.per_chain) * d_, 0.0);
    out.log_density.assign(chains * static_cast<std::size_t>(options_.per_chain), 0.0);
    std::vector<double> proposals(chains * d_);
    std::vector<double> log_ratio(chains);  // what the snooker adds to the density ratio
    std::vector<double> proposed_density(chains);
    const std::int64_t generations = sampler_generations(options_);
    for (std::int64_t g = 1; g <= generations; ++g) {
      for (std::size_t c = 0; c < chains; ++c) {
        // All proposals of a generation are formed from the states before it; none is accepted
        // until the whole batch is scored.
        log_ratio[c] = propose(state(c), {proposals.data() + c * d_, d_});
      }
      density_(proposals, d_, proposed_density);
      evaluations_ += static_cast<std::int64_t>(chains);
      for (std::size_t c = 0; c < chains; ++c) {
        ++proposals_;
        const double ratio = proposed_density[c] - density_of_[c] + log_ratio[c];
        // Drawn even when the ratio alone decides, so the count of random numbers used here does
        // not depend on the densities.
        const double u = random_.uniform();
        // The test for a finite density refuses NaN as well as -infinity. With -10 proposed
        // against -9 held and no snooker term the ratio is -1, and the point is accepted when u is
        // below exp(-1), about 0.37.
        if (std::isfinite(proposed_density[c]) && (ratio >= 0.0 || std::log(u) < ratio)) {
          std::copy_n(proposals.begin() + static_cast<std::ptrdiff_t>(c * d_), d_,
                      states_.begin() + static_cast<std::ptrdiff_t>(c * d_));
          density_of_[c] = proposed_density[c];
          ++accepted_;
        }
      }
      // Runs after the acceptances, so the archive gets the new states; a chain that has not moved
      // adds its old point again.
      if (g % kArchiveEvery == 0) archive_.insert(archive_.end(), states_.begin(), states_.end());
      const std::int64_t after = g - options_.burn_in;
      // With a burn-in of 2500, a thinning of 20 and 125 draws a chain, the first draw is kept at
      // generation 2520 (k = 0) and the last at 5000 (k = 124), which is the final generation.
      if (after > 0 && after % options_.thin == 0) {
        const std::int64_t k = after / options_.thin - 1;
        for (std::size_t c = 0; c < chains; ++c) {
          const std::size_t at = c * static_cast<std::size_t>(options_.per_chain) + static_cast<std::size_t>(k);
          std::copy_n(states_.begin() + static_cast<std::ptrdiff_t>(c * d_), d_,
                      out.values.begin() + static_cast<std::ptrdiff_t>(at * d_));
          out.log_density[at] = density_of_[c];
        }
      }
    }
    out.evaluations = evaluations_;
    out.proposals = proposals_;
    out.accepted = accepted_;
    return out;
  }

 private:
  std::span<const double> state(std::size_t c) const { return {states_.data() + c * d_, d_}; }
  // The view points into archive_ and is lost when the archive grows, so it must not be kept
  // beyond the proposal it serves.
  std::span<const double> archived(std::size_t k) const { return {archive_.data() + k * d_, d_}; }
  std::size_t archive_size() const { return archive_.size() / d_; }

  // Every chain starts from a uniform point of the box (repaired) of positive density;
  // chains without one draw again, all of them in one batch per attempt.
  void start(const StartRepair& repair) {
    const std::size_t chains = options_.chains;
    states_.assign(chains * d_, 0.0);
    density_of_.assign(chains, -std::numeric_limits<double>::infinity());
    // The numbers of the chains still without a start; entry w of an attempt's batch belongs to
    // chain waiting[w], not to chain w.
    std::vector<std::size_t> waiting(chains);
    for (std::size_t c = 0; c < chains; ++c) waiting[c] = c;
    for (int attempt = 0; attempt < options_.start_attempts && !waiting.empty(); ++attempt) {
      std::vector<double> points(waiting.size() * d_);
      for (std::size_t w = 0; w < waiting.size(); ++w) {
        const std::span<double> p{points.data() + w * d_, d_};
        for (std::size_t i = 0; i < d_; ++i) p[i] = start_value(i);
        if (repair) repair(p);
      }
      std::vector<double> density(waiting.size());
      density_(points, d_, density);
      evaluations_ += static_cast<std::int64_t>(waiting.size());
      std::vector<std::size_t> still;
      for (std::size_t w = 0; w < waiting.size(); ++w) {
        if (!std::isfinite(density[w])) {
          still.push_back(waiting[w]);
          continue;
        }
        std::copy_n(points.begin() + static_cast<std::ptrdiff_t>(w * d_), d_,
                    states_.begin() + static_cast<std::ptrdiff_t>(waiting[w] * d_));
        density_of_[waiting[w]] = density[w];
      }
      waiting = std::move(still);
    }
    if (!waiting.empty()) {
      throw Error(fmt::format(
          "The sampler found no start point of positive density for {} of its {} chains in {} "
          "draws each",
          waiting.size(), chains, options_.start_attempts));
    }
  }

  // A start coordinate: anywhere in the box, or near the given start point.
  double start_value(std::size_t i) {
    if (options_.start_near.empty()) return random_.uniform(lower_[i], upper_[i]);
    const double reach = options_.start_spread * (upper_[i] - lower_[i]);
    // The range is cut at the box's walls. In a box 0..10 with a spread of 0.02 the reach is 0.2,
    // so a start point of 0.1 gives 0..0.3.
    const double lo = std::max(lower_[i], options_.start_near[i] - reach);
    const double hi = std::min(upper_[i], options_.start_near[i] + reach);
    return random_.uniform(lo, hi);
  }

  // Three different archive points.
  void pick_three(std::size_t& a, std::size_t& b, std::size_t& c) {
    const std::size_t m = archive_size();
    a = random_.below(m);
    // The redraws end because the archive holds at least ten points from the outset.
    do b = random_.below(m); while (b == a);
    do c = random_.below(m); while (c == a || c == b);
  }

  // Writes the proposal of the chain at `x` into `y`; returns the log of what the
  // proposal adds to the density ratio (0 for the symmetric steps).
  double propose(std::span<const double> x, std::span<double> y) {
    std::size_t a = 0;
    std::size_t b = 0;
    std::size_t z = 0;
    pick_three(a, b, z);
    if (random_.uniform() < options_.snooker) return snooker(x, archived(z), archived(a), archived(b), y);
    // Crossover: which coordinates move (at least one).
    const double cr = static_cast<double>(1 + random_.below(3)) / 3.0;
    // A member rather than a local, so that its storage is reused from one proposal to the next.
    std::vector<bool>& moves = moves_;
    moves.assign(d_, false);
    std::size_t moved = 0;
    for (std::size_t i = 0; i < d_; ++i) {
      moves[i] = random_.uniform() < cr;
      moved += moves[i] ? 1 : 0;
    }
    // With two coordinates and a crossover of 1/3 this happens in 4 of 9 steps; gamma would then
    // divide by zero.
    if (moved == 0) {
      moves[random_.below(d_)] = true;
      moved = 1;
    }
    const bool mode_jump = random_.below(kModeJumpEvery) == 0;
    // Two moved coordinates give 2.38 / 2 = 1.19, a single one about 1.68.
    const double gamma = mode_jump ? 1.0 : 2.38 / std::sqrt(2.0 * static_cast<double>(moved));
    const std::span<const double> za = archived(a);
    const std::span<const double> zb = archived(b);
    for (std::size_t i = 0; i < d_; ++i) {
      y[i] = x[i];
      if (!moves[i]) continue;
      const double scatter = 1.0 + random_.uniform(-kJumpScatter, kJumpScatter);
      const double noise = kJumpNoise * (upper_[i] - lower_[i]) * random_.normal();
      y[i] = fold(x[i] + scatter * gamma * (za[i] - zb[i]) + noise, lower_[i], upper_[i]);
    }
    return 0.0;
  }

  // Moves x along the line from z and returns the log of the distance factor. With x = (3, 0), z =
  // (1, 0), z1 - z2 = (0.5, 4) and gamma = 2, along is 0.5 and y is (4, 0); the distance to z
  // grows from 2 to 3, so the result is log(1.5).
  double snooker(std::span<const double> x, std::span<const double> z,
                 std::span<const double> z1, std::span<const double> z2, std::span<double> y) {
    const double gamma = random_.uniform(1.2, 2.2);
    const double length = distance(x, z);
    std::copy(x.begin(), x.end(), y.begin());
    // The chain may sit on the archive point itself, since its own states go there. No line is
    // defined then, so it proposes to stay where it is.
    if (!(length > 0.0)) return 0.0;
    // The projections of z1 and z2 on the line through x and z differ by (u.(z1 - z2)) u.
    double along = 0.0;
    for (std::size_t i = 0; i < d_; ++i) along += (x[i] - z[i]) / length * (z1[i] - z2[i]);
    bool inside = true;
    for (std::size_t i = 0; i < d_; ++i) {
      y[i] = x[i] + gamma * along * (x[i] - z[i]) / length;
      inside = inside && y[i] >= lower_[i] && y[i] <= upper_[i];
    }
    // Folding would take the point off the line. The -infinity makes run refuse it, but y is
    // already written and is still scored, so the density must accept points outside the box.
    if (!inside) return -std::numeric_limits<double>::infinity();
    const double moved = distance(y, z);
    if (!(moved > 0.0)) return -std::numeric_limits<double>::infinity();
    return static_cast<double>(d_ - 1) * (std::log(moved) - std::log(length));
  }

  const BatchLogDensity& density_;
  std::span<const double> lower_;
  std::span<const double> upper_;
  SamplerOptions options_;
  std::size_t d_;
  SamplerRandom random_;
  std::vector<double> archive_;
  std::vector<double> states_;
  std::vector<double> density_of_;
  std::vector<bool> moves_;
  std::int64_t evaluations_ = 0;
  std::int64_t proposals_ = 0;
  std::int64_t accepted_ = 0;
};

}  // namespace

std::vector<double> SamplerDraws::coordinate(std::size_t i) const {
  std::vector<double> v;
  // The maximum avoids a division by zero for a default-constructed result.
  v.reserve(values.size() / std::max<std::size_t>(dimension, 1));
  for (std::size_t k = i; k < values.size(); k += dimension) v.push_back(values[k]);
  return v;
}

SamplerDraws sample_population(const BatchLogDensity& density, std::span<const double> lower,
                               std::span<const double> upper, const SamplerOptions& options,
                               const StartRepair& repair) {
  if (lower.size() != upper.size() || lower.empty()) throw Error("A sampler needs a box of at least one dimension");
  if (!options.start_near.empty() && options.start_near.size() != lower.size()) {
    throw Error("A sampler's start point needs one coordinate per dimension");
  }
  // run takes a remainder by thin, so a thinning of 0 must be stopped here.
  if (options.chains < 4 || options.per_chain < 2 || options.thin < 1 || options.burn_in < 0) {
    throw Error("A sampler needs at least 4 chains, 2 draws a chain and a thinning of 1");
  }
  Sampler sampler(density, lower, upper, options);
  return sampler.run(repair);
}

}  // namespace lignara
