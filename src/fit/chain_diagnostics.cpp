/*
 * Measures how well Markov chains agree and how many independent draws they are worth.
 * diagnose_chains checks the shape, halves the chains and passes the normal scores of the halves
 * to rhat_of and ess_of; a second R-hat comes from the draws folded about their median. Both
 * measures rest on spread_of, which takes the draw count from the first chain, so equal lengths
 * must be checked before anything else runs. The helpers share no state and hand on new vectors.
 */
#include "fit/chain_diagnostics.h"

#include <boost/math/distributions/normal.hpp>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>

#include "base/error.h"

namespace lignara {

namespace {

using Chains = std::vector<std::vector<double>>;

// Each chain as its two halves (the middle draw of an odd chain dropped).
Chains split(const Chains& draws) {
  Chains halves;
  for (const std::vector<double>& c : draws) {
    // Five draws give half = 2: draws 0-1 and 3-4 are kept and draw 2 is left out, so both halves
    // have one length.
    const std::size_t half = c.size() / 2;
    halves.emplace_back(c.begin(), c.begin() + static_cast<std::ptrdiff_t>(half));
    halves.emplace_back(c.end() - static_cast<std::ptrdiff_t>(half), c.end());
  }
  return halves;
}

// The normal scores of the pooled draws, in the chains' shape.
Chains rank_normalised(const Chains& draws) {
  std::vector<std::pair<double, std::size_t>> pooled;
  for (const std::vector<double>& c : draws) {
    // The size before the insertion is the draw's flat position, which lets its score be put back
    // in place after the sort.
    for (const double v : c) pooled.emplace_back(v, pooled.size());
  }
  std::sort(pooled.begin(), pooled.end());
  const double S = static_cast<double>(pooled.size());
  std::vector<double> z(pooled.size());
  const boost::math::normal standard;
  for (std::size_t i = 0; i < pooled.size();) {
    std::size_t j = i;
    while (j < pooled.size() && pooled[j].first == pooled[i].first) ++j;
    // Ranks i+1 .. j share their mean.
    const double rank = (static_cast<double>(i + 1) + static_cast<double>(j)) / 2.0;
    // The offsets keep the argument strictly between 0 and 1, where the quantile is finite. Of the
    // draws 1, 2, 2, 5 the tied pair has rank 2.5, and (2.5 - 0.375) / 4.25 = 0.5 gives both the
    // score 0.
    const double score = boost::math::quantile(standard, (rank - 0.375) / (S + 0.25));
    for (std::size_t k = i; k < j; ++k) z[pooled[k].second] = score;
    i = j;
  }
  Chains out;
  std::size_t at = 0;
  for (const std::vector<double>& c : draws) {
    out.emplace_back(z.begin() + static_cast<std::ptrdiff_t>(at),
                     z.begin() + static_cast<std::ptrdiff_t>(at + c.size()));
    at += c.size();
  }
  return out;
}

double mean_of(const std::vector<double>& v) {
  return std::accumulate(v.begin(), v.end(), 0.0) / static_cast<double>(v.size());
}

// Sample variance with divisor n - 1, so it needs at least two values.
double variance_of(const std::vector<double>& v) {
  const double m = mean_of(v);
  double s = 0.0;
  for (const double x : v) s += (x - m) * (x - m);
  return s / static_cast<double>(v.size() - 1);
}

struct Spread {
  double within = 0.0;   // W, the mean of the chains' variances
  double between = 0.0;  // B / n, the variance of the chains' means
  double n = 0.0;
  double pooled() const { return within * (n - 1.0) / n + between; }
};

// Needs at least two chains, because the variance of their means divides by the number of chains
// less one.
Spread spread_of(const Chains& chains) {
  Spread s;
  s.n = static_cast<double>(chains.front().size());
  std::vector<double> means;
  for (const std::vector<double>& c : chains) {
    s.within += variance_of(c) / static_cast<double>(chains.size());
    means.push_back(mean_of(c));
  }
  s.between = variance_of(means);
  return s;
}

// Can fall below 1: chains with equal means give sqrt((n - 1) / n), about 0.71 for n = 2.
std::optional<double> rhat_of(const Chains& chains) {
  const Spread s = spread_of(chains);
  if (s.within > 0.0) return std::sqrt(s.pooled() / s.within);
  if (s.between > 0.0) return std::nullopt;
  return 1.0;  // every draw the same: nothing to disagree about
}

// Autocovariance of one chain at every lag (divided by n, as the spectral estimate has it).
std::vector<double> autocovariance(const std::vector<double>& c) {
  const std::size_t n = c.size();
  const double m = mean_of(c);
  std::vector<double> acov(n, 0.0);
  for (std::size_t lag = 0; lag < n; ++lag) {
    double s = 0.0;
    for (std::size_t t = 0; t + lag < n; ++t) s += (c[t] - m) * (c[t + lag] - m);
    acov[lag] = s / static_cast<double>(n);
  }
  return acov;
}

double ess_of(const Chains& chains) {
  const double M = static_cast<double>(chains.size());
  const std::size_t n = chains.front().size();
  const double total = M * static_cast<double>(n);
  const Spread s = spread_of(chains);
  // Without variance inside the chains there is no autocorrelation to form: chains stuck at
  // different values count as one draw, identical draws as the full total.
  if (!(s.within > 0.0)) return s.between > 0.0 ? 1.0 : total;
  std::vector<double> mean_acov(n, 0.0);
  for (const std::vector<double>& c : chains) {
    const std::vector<double> a = autocovariance(c);
    for (std::size_t t = 0; t < n; ++t) mean_acov[t] += a[t] / M;
  }
  const double var_plus = s.pooled();
  // rho_t = 1 - (W - mean autocovariance at t) / var+, as Stan forms it.
  const auto rho = [&](std::size_t t) { return 1.0 - (s.within - mean_acov[t]) / var_plus; };
  // Geyer's initial positive sequence of pair sums, made monotone.
  double tau = -1.0;
  // Infinity lets the first pair through the cap below unchanged.
  double previous_pair = std::numeric_limits<double>::infinity();
  for (std::size_t t = 0; t + 1 < n; t += 2) {
    double pair = rho(t) + rho(t + 1);
    if (pair < 0.0) break;
    // A pair may not exceed the one before it: 0.3 followed by 0.5 counts as 0.3 twice.
    pair = std::min(pair, previous_pair);
    tau += 2.0 * pair;
    previous_pair = pair;
  }
  // The floor keeps tau positive even when the first pair is negative and tau is still -1. It also
  // limits the result to total * log10(total), 3000 for 1000 draws.
  tau = std::max(tau, 1.0 / std::log10(total));
  return total / tau;
}

}  // namespace

ChainDiagnostics diagnose_chains(const Chains& draws) {
  if (draws.size() < 2 || draws.front().size() < 4) {
    throw Error("Chain diagnostics need at least 2 chains of at least 4 draws");
  }
  for (const std::vector<double>& c : draws) {
    if (c.size() != draws.front().size()) throw Error("Chain diagnostics need chains of one length");
  }
  const Chains halves = split(draws);
  const Chains bulk = rank_normalised(halves);
  std::vector<double> all;
  for (const std::vector<double>& c : halves) all.insert(all.end(), c.begin(), c.end());
  // Works on a copy, since nth_element reorders and the autocovariances need the draws in
  // sequence. The pooled count is even, so this takes the upper of the two middle values: 3 for 1,
  // 2, 3, 4.
  std::nth_element(all.begin(), all.begin() + static_cast<std::ptrdiff_t>(all.size() / 2), all.end());
  const double median = all[all.size() / 2];
  Chains folded = halves;
  for (std::vector<double>& c : folded) {
    for (double& v : c) v = std::abs(v - median);
  }
  ChainDiagnostics d;
  const std::optional<double> r_bulk = rhat_of(bulk);
  const std::optional<double> r_tail = rhat_of(rank_normalised(folded));
  // One missing R-hat leaves the result empty, so the other is not reported alone.
  if (r_bulk && r_tail) d.rhat = std::max(*r_bulk, *r_tail);
  d.ess = ess_of(bulk);
  return d;
}

}  // namespace lignara
