// The posterior sampler's core on targets whose answer is known in closed form, and the
// convergence diagnostics on chains that have and have not mixed.

#include "fit/population_sampler.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>
#include <string_view>
#include <vector>

#include "fit/chain_diagnostics.h"
#include "base/error.h"

namespace lignara {
namespace {

// A correlated normal in three dimensions, far inside its box.
struct Gaussian {
  std::array<double, 3> mean{1.0, -2.0, 0.5};
  std::array<double, 3> sd{1.0, 0.5, 2.0};
  double rho = 0.8;  // between the first two coordinates
  double log_density(std::span<const double> x) const {
    const double u = (x[0] - mean[0]) / sd[0];
    const double v = (x[1] - mean[1]) / sd[1];
    const double w = (x[2] - mean[2]) / sd[2];
    return -0.5 * (u * u - 2.0 * rho * u * v + v * v) / (1.0 - rho * rho) - 0.5 * w * w;
  }
};

std::vector<std::vector<double>> chains_of(const SamplerDraws& draws, std::size_t i) {
  const std::vector<double> all = draws.coordinate(i);
  std::vector<std::vector<double>> chains;
  for (std::size_t c = 0; c < draws.chains; ++c) {
    const auto from = static_cast<std::ptrdiff_t>(c * static_cast<std::size_t>(draws.per_chain));
    chains.emplace_back(all.begin() + from, all.begin() + from + draws.per_chain);
  }
  return chains;
}

TEST(PopulationSampler, MatchesTheMeanAndVarianceOfAGaussianWithinMonteCarloError) {
  const Gaussian target;
  const std::vector<double> lower(3, -12.0);
  const std::vector<double> upper(3, 12.0);
  SamplerOptions options;
  options.chains = 16;
  options.per_chain = 500;
  options.thin = 4;
  options.burn_in = 1000;
  options.seed = 3;
  std::size_t batches = 0;
  const SamplerDraws draws = sample_population(
      [&](std::span<const double> points, std::size_t d, std::span<double> out) {
        ++batches;
        EXPECT_EQ(points.size() / d, out.size());
        for (std::size_t i = 0; i < out.size(); ++i) out[i] = target.log_density(points.subspan(i * d, d));
      },
      lower, upper, options);
  // One batch per generation, every chain in it, after the start's one.
  EXPECT_EQ(batches, 1 + static_cast<std::size_t>(sampler_generations(options)));
  EXPECT_EQ(draws.values.size(), 16u * 500u * 3u);
  EXPECT_GT(draws.acceptance(), 0.1);

  for (std::size_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    const std::vector<double> x = draws.coordinate(i);
    double mean = 0.0;
    for (const double v : x) mean += v / static_cast<double>(x.size());
    double variance = 0.0;
    for (const double v : x) variance += (v - mean) * (v - mean) / static_cast<double>(x.size() - 1);
    const ChainDiagnostics d = diagnose_chains(chains_of(draws, i));
    ASSERT_TRUE(d.rhat.has_value());
    EXPECT_LE(*d.rhat, 1.02);
    EXPECT_GT(d.ess, 500.0);
    // Four Monte Carlo standard errors: of the mean sd / sqrt(ESS), of the variance (a
    // normal's) var * sqrt(2 / ESS).
    const double s2 = target.sd[i] * target.sd[i];
    EXPECT_NEAR(mean, target.mean[i], 4.0 * target.sd[i] / std::sqrt(d.ess));
    EXPECT_NEAR(variance, s2, 4.0 * s2 * std::sqrt(2.0 / d.ess));
  }
  // The correlation the target holds.
  const std::vector<double> a = draws.coordinate(0);
  const std::vector<double> b = draws.coordinate(1);
  double ma = 0.0, mb = 0.0;
  for (std::size_t k = 0; k < a.size(); ++k) {
    ma += a[k] / static_cast<double>(a.size());
    mb += b[k] / static_cast<double>(b.size());
  }
  double sab = 0.0, saa = 0.0, sbb = 0.0;
  for (std::size_t k = 0; k < a.size(); ++k) {
    sab += (a[k] - ma) * (b[k] - mb);
    saa += (a[k] - ma) * (a[k] - ma);
    sbb += (b[k] - mb) * (b[k] - mb);
  }
  EXPECT_NEAR(sab / std::sqrt(saa * sbb), target.rho, 0.05);
}

// A density that is uniform on a box, but only where x0 <= x1: the sampler must keep its
// share of the box right, as it must for ordered responses. Both marginals are known: x0
// has density 2 (1 - x) on 0..1, mean 1/3 and variance 1/18.
TEST(PopulationSampler, SamplesAConstrainedUniformWithItsKnownMarginal) {
  const std::vector<double> lower{0.0, 0.0};
  const std::vector<double> upper{1.0, 1.0};
  SamplerOptions options;
  options.chains = 16;
  options.per_chain = 400;
  options.thin = 3;
  options.burn_in = 300;
  const SamplerDraws draws = sample_population(
      [](std::span<const double> points, std::size_t d, std::span<double> out) {
        for (std::size_t i = 0; i < out.size(); ++i) {
          const double x0 = points[i * d];
          const double x1 = points[i * d + 1];
          out[i] = x0 <= x1 ? 0.0 : -std::numeric_limits<double>::infinity();
        }
      },
      lower, upper, options,
      [](std::span<double> x) {
        if (x[0] > x[1]) std::swap(x[0], x[1]);
      });
  const std::vector<double> x = draws.coordinate(0);
  double mean = 0.0;
  for (const double v : x) mean += v / static_cast<double>(x.size());
  double variance = 0.0;
  for (const double v : x) variance += (v - mean) * (v - mean) / static_cast<double>(x.size() - 1);
  const ChainDiagnostics d = diagnose_chains(chains_of(draws, 0));
  EXPECT_NEAR(mean, 1.0 / 3.0, 4.0 * std::sqrt(1.0 / 18.0 / d.ess));
  // This marginal's kurtosis is 2.4, so the variance's standard error is var sqrt(1.4 / ESS).
  EXPECT_NEAR(variance, 1.0 / 18.0, 4.0 / 18.0 * std::sqrt(1.4 / d.ess));
  for (std::size_t k = 0; k < x.size(); ++k) EXPECT_LE(x[k], draws.coordinate(1)[k]);
}

TEST(PopulationSampler, SameSeedSameDrawsAnotherSeedOthers) {
  const Gaussian target;
  const std::vector<double> lower(3, -12.0);
  const std::vector<double> upper(3, 12.0);
  SamplerOptions options;
  options.chains = 8;
  options.per_chain = 20;
  options.thin = 2;
  options.burn_in = 20;
  const BatchLogDensity density = [&](std::span<const double> points, std::size_t d, std::span<double> out) {
    for (std::size_t i = 0; i < out.size(); ++i) out[i] = target.log_density(points.subspan(i * d, d));
  };
  const SamplerDraws first = sample_population(density, lower, upper, options);
  EXPECT_EQ(sample_population(density, lower, upper, options).values, first.values);
  options.seed = 2;
  EXPECT_NE(sample_population(density, lower, upper, options).values, first.values);
}

TEST(PopulationSampler, RefusesWhenNoChainFindsAStart) {
  const std::vector<double> lower{0.0};
  const std::vector<double> upper{1.0};
  SamplerOptions options;
  options.start_attempts = 3;
  EXPECT_THROW(sample_population(
                   [](std::span<const double>, std::size_t, std::span<double> out) {
                     for (double& v : out) v = -std::numeric_limits<double>::infinity();
                   },
                   lower, upper, options),
               Error);
}

// Chains of independent normal draws have mixed; chains that sit in two places, or one
// that drifts, have not. Each case: R-hat within its limits, ESS within its limits.
TEST(ChainDiagnostics, TellChainsThatMixedFromChainsThatDidNot) {
  SamplerRandom random(11);
  const auto normal_chains = [&](std::size_t chains, std::size_t n, auto shift) {
    std::vector<std::vector<double>> c(chains);
    for (std::size_t k = 0; k < chains; ++k) {
      for (std::size_t t = 0; t < n; ++t) c[k].push_back(random.normal() + shift(k, t));
    }
    return c;
  };
  struct Case {
    const char* name;
    std::vector<std::vector<double>> chains;
    double rhat_low, rhat_high, ess_low, ess_high;
  };
  const std::vector<Case> cases{
      {"independent", normal_chains(8, 200, [](std::size_t, std::size_t) { return 0.0; }), 0.99,
       1.02, 1200.0, 2200.0},
      {"two places", normal_chains(8, 200, [](std::size_t k, std::size_t) { return k < 4 ? 0.0 : 3.0; }),
       1.5, 100.0, 0.0, 200.0},
      {"drifting", normal_chains(8, 200, [](std::size_t, std::size_t t) { return 0.03 * static_cast<double>(t); }),
       1.2, 100.0, 0.0, 300.0},
      {"whole numbers, mixed",
       normal_chains(8, 200, [](std::size_t, std::size_t) { return 0.0; }), 0.99, 1.02, 1200.0, 2200.0},
  };
  for (Case c : cases) {
    SCOPED_TRACE(c.name);
    if (std::string_view(c.name).starts_with("whole")) {
      for (auto& chain : c.chains) {
        for (double& v : chain) v = std::round(v);  // ties everywhere, as K9_TB has them
      }
    }
    const ChainDiagnostics d = diagnose_chains(c.chains);
    ASSERT_TRUE(d.rhat.has_value());
    EXPECT_GE(*d.rhat, c.rhat_low);
    EXPECT_LE(*d.rhat, c.rhat_high);
    EXPECT_GE(d.ess, c.ess_low);
    EXPECT_LE(d.ess, c.ess_high);
  }
  // Chains each stuck on its own value give no R-hat at all.
  EXPECT_FALSE(diagnose_chains({std::vector<double>(10, 1.0), std::vector<double>(10, 2.0)}).rhat);
  EXPECT_EQ(diagnose_chains({std::vector<double>(10, 1.0), std::vector<double>(10, 1.0)}).rhat, 1.0);
}

}  // namespace
}  // namespace lignara
