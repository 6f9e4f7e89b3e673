/*
 * Samples the posterior of a site's free model parameters and summarises it. sample_posterior
 * builds the parameter space and a PosteriorDensity, lets the population sampler draw from it,
 * then scores the kept draws again to collect their yearly indices. The likelihood regresses the
 * chronology on the standardised index with first-order autocorrelated errors; intercept, slope
 * and error size are integrated out in closed form and the autocorrelation phi by a sum over
 * cells. Those four are drawn back afterwards, one set per kept draw, to put the index on the
 * chronology's scale. Last come intervals, chain diagnostics and the statistics of the mean index.
 */
#include "fit/posterior.h"

#include <boost/math/distributions/students_t.hpp>
#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <limits>
#include <numbers>

#include "base/error.h"
#include "fit/chain_diagnostics.h"
#include "fit/population_sampler.h"
#include "run/parallel_evaluation.h"
#include "run/evaluation.h"
#include "run/statistics.h"

namespace lignara {

namespace {

// The log of a zero density: such a point is refused by the sampler, and such a phi cell gets no
// weight in a sum.
constexpr double kNone = -std::numeric_limits<double>::infinity();

// phi's cells: kPhiCells of equal width on -kPhiLimit..kPhiLimit, each taken at its middle.
constexpr int kPhiCells = 38;
constexpr double kPhiLimit = 0.95;
// The cells are 1.9 / 38 = 0.05 wide, so their middles run from -0.925 (cell 0) to 0.925 (cell
// 37). Staying inside -1..1 keeps 1 - phi * phi positive wherever a root or a log of it is taken.
double phi_of(int cell) {
  return -kPhiLimit + (cell + 0.5) * (2.0 * kPhiLimit / kPhiCells);
}

// The index over the calibration years standardised; empty when it has no spread.
std::vector<double> standardised(std::span<const double> x) {
  // Guards both divisions below: by the size less one, and by a standard deviation of zero.
  if (x.size() < 2 || same_to_rounding(x)) return {};
  double mean = 0.0;
  for (const double v : x) mean += v;
  mean /= static_cast<double>(x.size());
  double ss = 0.0;
  for (const double v : x) ss += (v - mean) * (v - mean);
  const double sd = std::sqrt(ss / static_cast<double>(x.size() - 1));
  std::vector<double> z;
  for (const double v : x) z.push_back((v - mean) / sd);
  return z;
}

// The whitened regression of y on (1, z) for one phi, and its marginal likelihood.
struct Whitened {
  // Stays at -infinity when whitened returns early, so a regression that cannot be solved drops
  // out of the sum over phi.
  double log_likelihood = kNone;
  double a = 0.0;  // least-squares coefficients
  double b = 0.0;
  double V11 = 0.0;  // (X'X)^-1
  double V12 = 0.0;
  double V22 = 0.0;
  double sse = 0.0;
  int m = 0;  // residual degrees of freedom
};

// Turns the autocorrelated regression into an ordinary one by differencing: each year less phi
// times the year before. The sums of squares and products then give the least-squares solution
// through a 2 by 2 system. z and y must have the same length, hold consecutive years and not be
// empty.
Whitened whitened(std::span<const double> z, std::span<const double> y, double phi) {
  Whitened w;
  const std::size_t n = z.size();
  w.m = static_cast<int>(n) - 2;
  double S11 = 0.0, S12 = 0.0, S22 = 0.0, s1y = 0.0, s2y = 0.0, syy = 0.0;
  const auto add = [&](double c1, double c2, double yy) {
    S11 += c1 * c1;
    S12 += c1 * c2;
    S22 += c2 * c2;
    s1y += c1 * yy;
    s2y += c2 * yy;
    syy += yy * yy;
  };
  // The first year has no predecessor, so it is scaled instead, which gives it the same error
  // variance as the differenced years. For phi = 0.5 its intercept column is 0.866, and 0.5 in the
  // later rows.
  const double first = std::sqrt(1.0 - phi * phi);
  add(first, first * z[0], first * y[0]);
  for (std::size_t t = 1; t < n; ++t) add(1.0 - phi, z[t] - phi * z[t - 1], y[t] - phi * y[t - 1]);
  const double det = S11 * S22 - S12 * S12;
  // Two coefficients leave n - 2 degrees of freedom, so at least three years are needed; a
  // determinant of 0 means the two columns cannot be told apart.
  if (!(det > 0.0) || w.m < 1) return w;
  w.a = (S22 * s1y - S12 * s2y) / det;
  w.b = (S11 * s2y - S12 * s1y) / det;
  w.sse = syy - w.a * s1y - w.b * s2y;
  // A perfect fit, or one that rounding takes below zero, has no finite log of its error sum and
  // is refused.
  if (!(w.sse > 0.0)) return w;
  w.V11 = S22 / det;
  w.V12 = -S12 / det;
  w.V22 = S11 / det;
  const double half_m = 0.5 * w.m;
  // The share of b's posterior (Student's t) above 0: the prior's b > 0.
  const double t = w.b / std::sqrt(w.sse / w.m * w.V22);
  // In double precision: Boost's default promotes to long double, which costs as much as
  // the model's own evaluation of the set.
  using Double = boost::math::policies::policy<boost::math::policies::promote_float<false>,
                                               boost::math::policies::promote_double<false>>;
  const boost::math::students_t_distribution<double, Double> student(w.m);
  // Either branch computes the smaller tail directly. For a large positive t the share is 1 less a
  // tiny tail, which log1p keeps; for a very negative t the share itself is tiny, and 1 minus the
  // other tail would round to 0.
  const double log_above =
      t >= 0.0 ? std::log1p(-boost::math::cdf(boost::math::complement(student, t)))
               : std::log(boost::math::cdf(student, t));
  // The terms in turn: the scaling of the first year, the integral over a and b under flat priors,
  // the integral over sigma under a prior proportional to 1 / sigma (which gives the gamma
  // function, the 2 and the power of sse), and the share of b above 0.
  w.log_likelihood = 0.5 * std::log(1.0 - phi * phi) - 0.5 * std::log(det) +
                     std::lgamma(half_m) - std::numbers::ln2 -
                     half_m * std::log(std::numbers::pi * w.sse) + log_above;
  return w;
}

double log_sum_exp(std::span<const double> v) {
  // Taking out the largest term keeps the exponentials from all underflowing: for -1000 and -1000
  // the sum is 2 and the result -1000 + log(2). The list must not be empty.
  const double top = *std::max_element(v.begin(), v.end());
  if (!std::isfinite(top)) return kNone;
  double s = 0.0;
  for (const double x : v) s += std::exp(x - top);
  return top + std::log(s);
}

// One draw of a, b, sigma and phi from their posterior given the set's standardised index.
struct Nuisance {
  double a = 0.0;
  double b = 0.0;
  double sigma = 0.0;
  double phi = 0.0;
};

// Picks a phi cell by its share of the marginal likelihood, then draws sigma, a and b given that
// phi. It needs a z and y for which at least one cell has a finite likelihood, as holds for a draw
// whose log-likelihood is finite.
Nuisance draw_nuisance(std::span<const double> z, std::span<const double> y, SamplerRandom& random) {
  std::vector<Whitened> cells;
  std::vector<double> logs;
  for (int j = 0; j < kPhiCells; ++j) {
    cells.push_back(whitened(z, y, phi_of(j)));
    logs.push_back(cells.back().log_likelihood);
  }
  const double total = log_sum_exp(logs);
  double u = random.uniform();
  // The last cell is the fallback when rounding leaves u at or just above 0 after all shares are
  // taken off. With shares 0.2, 0.5 and 0.3, u = 0.6 falls to 0.4 and then to -0.1, which picks
  // the second cell.
  int cell = kPhiCells - 1;
  for (int j = 0; j < kPhiCells; ++j) {
    u -= std::exp(logs[static_cast<std::size_t>(j)] - total);
    if (u < 0.0) {
      cell = j;
      break;
    }
  }
  const Whitened& w = cells[static_cast<std::size_t>(cell)];
  // sigma^2 and (a, b) jointly from the regression's normal-inverse-gamma posterior, drawn
  // again while b <= 0: exactly their posterior under the prior b > 0.
  const double L11 = std::sqrt(w.V11);
  // L is the lower triangular root of V (L L' = V), so that the same e1 in a and b gives them the
  // covariance V12. The maximum below guards against a difference that rounding makes slightly
  // negative.
  const double L21 = w.V12 / L11;
  const double L22 = std::sqrt(std::max(0.0, w.V22 - L21 * L21));
  Nuisance n;
  n.phi = phi_of(cell);
  for (int attempt = 0; attempt < 1000; ++attempt) {
    // The sum of m squared normals is a chi-squared number with m degrees of freedom; sse over it
    // is a draw of sigma squared.
    double chi2 = 0.0;
    for (int k = 0; k < w.m; ++k) {
      const double e = random.normal();
      chi2 += e * e;
    }
    n.sigma = std::sqrt(w.sse / chi2);
    const double e1 = random.normal();
    const double e2 = random.normal();
    n.a = w.a + n.sigma * L11 * e1;
    n.b = w.b + n.sigma * (L21 * e1 + L22 * e2);
    // sigma is drawn again together with a and b: keeping it while redrawing only the slope would
    // not follow their joint posterior.
    if (n.b > 0.0) break;
  }
  // Reached with a negative b only when all 1000 attempts failed; the fitted line is then flat.
  n.b = std::max(n.b, 0.0);
  return n;
}

// The posterior density of the space's points: the priors, the order of the responses,
// the sets that grow and the chronology's likelihood.
class PosteriorDensity {
 public:
  // The site, the space and the options are held by reference and must outlive this object; the
  // priors are its own.
  PosteriorDensity(const Site& site, const ParameterSpace& space,
                   std::vector<ParameterPrior> priors, YearSet calibration,
                   const PosteriorOptions& options, FitProgress* progress)
      : site_(site),
        space_(space),
        priors_(std::move(priors)),
        calibration_(calibration),
        options_(options),
        progress_(progress),
        batch_(options.evaluator, options.threads) {}

  // -infinity off the box and for responses out of order.
  double log_prior(std::span<const double> x) const {
    double lp = 0.0;
    for (std::size_t i = 0; i < x.size(); ++i) lp += priors_[i].log_density(x[i]);
    if (!std::isfinite(lp)) return kNone;
    // The order is checked on a full set, so responses that are not free take part with the values
    // of the base set.
    ParameterSet raw = space_.base();
    const std::vector<FreeParameter>& free = space_.parameters();
    for (std::size_t i = 0; i < x.size(); ++i) {
      set_slot_value(raw, *free[i].binding, std::clamp(x[i], free[i].lo, free[i].hi));
    }
    return responses_ordered(raw) ? lp : kNone;
  }

  // The log-likelihood of an evaluated set; -infinity for a set that stops growth too often
  // or whose index has no spread. `index` receives the model index of every year.
  double log_likelihood(const Evaluation& evaluation, const ParameterSet& set, REAL100& index) const {
    const REAL100 growth = evaluation.GR_MIDDLE();
    // The comparison is strict: a set exactly at the allowed share of years without growth is
    // kept.
    if (years_without_growth(growth, calibration_) > kNoGrowthShare * calibration_.count()) {
      return kNone;
    }
    index = model_index(evaluation, set, options_.MEAN_RATES);
    return index_log_likelihood(over(index, calibration_), over(site_.GR_INI, calibration_));
  }

  // Scores every point; for each point the callback also gets its set's index (when the
  // set was evaluated) and its log-prior and log-likelihood.
  using Seen = std::function<void(std::size_t point, const REAL100* index, double log_prior,
                                  double log_likelihood)>;
  // Points refused by the prior cost no model run. The others are packed into sets_, with which_
  // leading back to their points: if point 1 of three is refused, which_ is {0, 2} and set 1 fills
  // out[2]. The packed lists are members reused by the next call, so two calls must not overlap.
  void score(std::span<const double> points, std::size_t d, std::span<double> out,
             const Seen& seen = {}) {
    const std::size_t n = points.size() / d;
    sets_.clear();
    which_.clear();
    priors_of_.assign(n, kNone);
    for (std::size_t i = 0; i < n; ++i) {
      out[i] = kNone;
      const std::span<const double> x = points.subspan(i * d, d);
      priors_of_[i] = log_prior(x);
      if (!std::isfinite(priors_of_[i])) {
        if (seen) seen(i, nullptr, priors_of_[i], kNone);
        continue;
      }
      sets_.emplace_back();
      space_.to_set(x, sets_.back());
      which_.push_back(i);
    }
    // The likelihood of each set is formed on the thread that evaluated it.
    batch_.evaluate(site_, sets_, [&](std::size_t k, const Evaluation* evaluation) {
      // Runs on the evaluating threads without a lock, which works because a set writes only to
      // its own point's slot. A `seen` callback must keep to the same rule.
      const std::size_t i = which_[k];
      REAL100 index;
      double ll = kNone;
      if (evaluation != nullptr) ll = log_likelihood(*evaluation, sets_[k], index);
      out[i] = priors_of_[i] + ll;
      // The index is local to this call, so the callback has to copy what it wants to keep. It
      // gets a null pointer when the likelihood is not finite, even if the set was evaluated.
      if (seen) seen(i, std::isfinite(ll) ? &index : nullptr, priors_of_[i], ll);
    });
    evaluations_ += static_cast<std::int64_t>(sets_.size());
    if (progress_ != nullptr) progress_->evaluations.fetch_add(static_cast<std::int64_t>(sets_.size()));
  }

  std::int64_t evaluations() const { return evaluations_; }

 private:
  const Site& site_;
  const ParameterSpace& space_;
  std::vector<ParameterPrior> priors_;
  YearSet calibration_;
  const PosteriorOptions& options_;
  FitProgress* progress_;
  std::vector<ParameterSet> sets_;
  std::vector<std::size_t> which_;
  std::vector<double> priors_of_;
  ThreadedBatch batch_;
  std::int64_t evaluations_ = 0;
};

std::string names_text(const std::vector<std::string>& names) {
  std::string text;
  for (const std::string& n : names) text += fmt::format("{}{}", text.empty() ? "" : ", ", n);
  return text;
}

// The seed of the nuisance draws of kept draw k.
std::uint64_t draw_seed(std::uint64_t seed, std::size_t k) {
  // The arithmetic wraps modulo 2^64. The factor on k + 1 is odd, so two different draws of a run
  // cannot get the same seed.
  return seed * 0x9E3779B97F4A7C15ULL + 0xD1B54A32D192ED03ULL * (static_cast<std::uint64_t>(k) + 1);
}

}  // namespace

double index_log_likelihood(std::span<const double> x, std::span<const double> y) {
  const std::vector<double> z = standardised(x);
  if (z.empty()) return kNone;
  std::array<double, kPhiCells> logs{};
  for (int j = 0; j < kPhiCells; ++j) logs[static_cast<std::size_t>(j)] = whitened(z, y, phi_of(j)).log_likelihood;
  // The mean over the cells rather than their sum: a uniform prior that gives each phi cell a
  // weight of 1 / 38.
  return log_sum_exp(logs) - std::log(static_cast<double>(kPhiCells));
}

std::vector<std::string> Posterior::unmixed() const {
  std::vector<std::string> names;
  for (const PosteriorParameter& p : parameters) {
    // A parameter without an R-hat counts as unmixed, so missing evidence is not taken for
    // convergence.
    if (!p.rhat || *p.rhat > kMaximumRhat) names.emplace_back(p.binding->name);
  }
  return names;
}

std::vector<std::string> Posterior::undersampled() const {
  std::vector<std::string> names;
  for (const PosteriorParameter& p : parameters) {
    if (p.ess < kMinimumEss) names.emplace_back(p.binding->name);
  }
  return names;
}

std::optional<FitWarning> posterior_warning(const Posterior& posterior) {
  const std::vector<std::string> unmixed = posterior.unmixed();
  const std::vector<std::string> undersampled = posterior.undersampled();
  if (unmixed.empty() && undersampled.empty()) return std::nullopt;
  std::string why;
  if (!unmixed.empty()) why = fmt::format("R-hat above {} for {}", kMaximumRhat, names_text(unmixed));
  if (!undersampled.empty()) {
    why += fmt::format("{}effective sample size below {:.0f} for {}", why.empty() ? "" : "; ",
                       kMinimumEss, names_text(undersampled));
  }
  return FitWarning{"posterior_not_converged",
                    fmt::format("the posterior has not converged ({}): its chains have not "
                                "mixed, so its intervals cannot be trusted; free fewer "
                                "parameters or give priors",
                                why)};
}

Posterior sample_posterior(const Site& site, const ParameterSet& start,
                           const std::vector<FreeParameter>& free, const Periods& periods,
                           const PosteriorOptions& options, FitProgress* progress) {
  // The space may not list the parameters as `free` does; from here on coordinates, bounds and
  // priors are indexed by space.parameters().
  const ParameterSpace space(start, posterior_parameters(free, options.priors));
  const std::vector<double> lower = space.lower();
  const std::vector<double> upper = space.upper();
  PosteriorDensity density(site, space, parameter_priors(space.parameters(), lower, upper, options.priors),
                           periods.calibration, options, progress);

  SamplerOptions s;
  s.chains = options.chains;
  // Rounded up to whole draws per chain: 4000 samples on 32 chains give 125 each, and 4001 give
  // 126, so 4032 are kept.
  s.per_chain = (options.samples + static_cast<std::int64_t>(s.chains) - 1) /
                static_cast<std::int64_t>(s.chains);
  s.thin = options.thin;
  // Without a given burn-in, half of the generations are discarded: 125 draws thinned by 20 are
  // preceded by 2500 generations.
  s.burn_in = options.burn_in > 0 ? options.burn_in : s.per_chain * s.thin;
  s.seed = options.seed;
  if (!options.start_near.empty()) {
    s.start_near = options.start_near;
    for (std::size_t i = 0; i < s.start_near.size(); ++i) {
      // The sampler intersects a range around this point with the box; a point outside could leave
      // that range empty.
      s.start_near[i] = std::clamp(s.start_near[i], lower[i], upper[i]);
    }
  }
  if (progress != nullptr) {
    // One generation is added for the start points and one pass for scoring the kept draws again.
    // It is an estimate: further start attempts add evaluations, and points refused by the prior
    // are not counted as progress.
    progress->budget.fetch_add(static_cast<std::int64_t>(s.chains) * (sampler_generations(s) + 1) +
                               s.per_chain * static_cast<std::int64_t>(s.chains));
  }
  const std::size_t d = space.dimension();
  const SamplerDraws draws = sample_population(
      [&](std::span<const double> points, std::size_t dimension, std::span<double> out) {
        density.score(points, dimension, out);
      },
      lower, upper, s,
      [&](std::span<double> x) {
        // A uniform start with its responses put in order.
        const std::vector<double> ordered = space.feasible(x);
        // Written back in place, so that the chain starts from the ordered point and not only its
        // density.
        std::copy(ordered.begin(), ordered.end(), x.begin());
      });

  Posterior post;
  post.chains = draws.chains;
  post.per_chain = draws.per_chain;
  post.acceptance = draws.acceptance();
  const std::size_t count = draws.values.size() / d;
  const std::int32_t N = site.NUM();
  // Every kept draw once more, for its whole index and its two log densities.
  std::vector<std::vector<double>> indices(count);
  post.log_likelihood.assign(count, kNone);
  post.log_prior.assign(count, kNone);
  // A few generations' worth at a time: a batch keeps one evaluation per set.
  const std::size_t chunk = 8 * draws.chains;
  for (std::size_t from = 0; from < count; from += chunk) {
    const std::size_t m = std::min(chunk, count - from);
    std::vector<double> ignored(m);
    density.score(std::span<const double>(draws.values).subspan(from * d, m * d), d, ignored,
                  [&](std::size_t j, const REAL100* index, double lp, double ll) {
                    // j counts within the chunk and i over all kept draws. The callback may run on
                    // several threads, and draws write to separate slots.
                    const std::size_t i = from + j;
                    post.log_prior[i] = lp;
                    post.log_likelihood[i] = ll;
                    if (index == nullptr) return;
                    indices[i].resize(static_cast<std::size_t>(N));
                    // The model's yearly arrays count from 1, the vectors here from 0.
                    for (std::int32_t k = 1; k <= N; ++k) indices[i][static_cast<std::size_t>(k - 1)] = (*index)[k];
                  });
  }
  post.evaluations = draws.evaluations + static_cast<std::int64_t>(count);
  for (std::size_t i = 0; i < count; ++i) {
    // A kept draw had a finite density when its chain took it, so a missing index means that
    // scoring the same point twice gave different results.
    if (indices[i].empty()) throw Error("A kept draw of the posterior could not be evaluated again");
    // The reported draws are the space's feasible form of the sampler's coordinates; the
    // intervals, correlations and diagnostics below use these values.
    post.draws.push_back(space.feasible(std::span<const double>(draws.values).subspan(i * d, d)));
  }

  // The parameters: intervals, prior widths, diagnostics.
  const std::vector<ParameterPrior> priors = parameter_priors(space.parameters(), lower, upper, options.priors);
  std::vector<std::vector<double>> values(d);
  for (const std::vector<double>& draw : post.draws) {
    for (std::size_t i = 0; i < d; ++i) values[i].push_back(draw[i]);
  }
  for (std::size_t i = 0; i < d; ++i) {
    const FreeParameter& f = space.parameters()[i];
    PosteriorParameter p;
    p.binding = f.binding;
    p.interval = interval_of(values[i]);
    p.prior_low = priors[i].quantile(0.05);
    p.prior_high = priors[i].quantile(0.95);
    // The ends are rounded before the width is taken: 1.2 and 4.7 become 1 and 5, a width of 4.
    if (f.whole()) {
      p.prior_low = std::round(p.prior_low);
      p.prior_high = std::round(p.prior_high);
    }
    const double prior_width = p.prior_high - p.prior_low;
    const double width = p.interval.high - p.interval.low;
    // A prior without width cannot be divided by: the ratio is then 1 if the draws still spread
    // and 0 if they do not.
    p.width_ratio = prior_width > 0.0 ? width / prior_width : (width > 0.0 ? 1.0 : 0.0);
    p.identifiable = p.width_ratio < kIdentifiableWidth;
    std::vector<std::vector<double>> chains(draws.chains);
    for (std::size_t c = 0; c < draws.chains; ++c) {
      // The draws lie chain after chain, so chain c is one unbroken slice; with 125 draws a chain,
      // chain 2 begins at 250.
      const auto from = static_cast<std::ptrdiff_t>(c * static_cast<std::size_t>(draws.per_chain));
      chains[c].assign(values[i].begin() + from, values[i].begin() + from + draws.per_chain);
    }
    const ChainDiagnostics diagnostics = diagnose_chains(chains);
    p.rhat = diagnostics.rhat;
    p.ess = diagnostics.ess;
    post.parameters.push_back(p);
  }
  post.correlations.assign(d, std::vector<std::optional<double>>(d));
  for (std::size_t i = 0; i < d; ++i) {
    for (std::size_t j = 0; j < d; ++j) post.correlations[i][j] = correlation_of(values[i], values[j]);
  }

  // The index on the chronology's scale, with and without the errors, and the mean index.
  const std::span<const double> y = over(site.GR_INI, periods.calibration);
  // Years are numbered from 1: a calibration that begins with year 11 starts at offset 10.
  const auto first = static_cast<std::size_t>(periods.calibration.first - 1);
  const auto n = static_cast<std::size_t>(periods.calibration.count());
  std::vector<std::vector<double>> scaled(static_cast<std::size_t>(N));
  std::vector<std::vector<double>> predicted(static_cast<std::size_t>(N));
  REAL100 mean_index;
  for (std::size_t i = 0; i < count; ++i) {
    const std::vector<double>& x = indices[i];
    const std::span<const double> calibration(x.data() + first, n);
    double mean = 0.0;
    for (const double v : calibration) mean += v / static_cast<double>(n);
    double ss = 0.0;
    for (const double v : calibration) ss += (v - mean) * (v - mean);
    // The same mean and standard deviation as standardised uses on these years. They are needed
    // here as well because a and b apply to that scale and the years outside the calibration must
    // be put on it too.
    const double sd = std::sqrt(ss / static_cast<double>(n - 1));
    // A generator of its own for each draw: the redraws for b > 0 use a varying count of numbers,
    // which would otherwise shift the errors of the draws that follow.
    SamplerRandom random(draw_seed(options.seed, i));
    const Nuisance nu = draw_nuisance(standardised(calibration), y, random);
    // sigma is the error of one year given the one before; this is the spread of a year on its
    // own. With sigma = 0.4 and phi = 0.6 it is 0.4 / 0.8 = 0.5.
    const double spread = nu.sigma / std::sqrt(1.0 - nu.phi * nu.phi);
    for (std::size_t k = 0; k < x.size(); ++k) {
      const double fitted = nu.a + nu.b * (x[k] - mean) / sd;
      scaled[k].push_back(fitted);
      // The errors of different years are drawn independently, so the predicted values give a
      // range for a single year, not an autocorrelated series.
      predicted[k].push_back(fitted + spread * random.normal());
      // Averages the model's own index, before a and b are applied; the statistics at the end are
      // those of this mean series.
      mean_index[static_cast<std::int32_t>(k + 1)] += x[k] / static_cast<double>(count);
    }
  }
  for (std::int32_t k = 1; k <= N; ++k) {
    const auto at = static_cast<std::size_t>(k - 1);
    post.index.push_back({site.YEARS_ARRAY[k], interval_of(scaled[at]), interval_of(predicted[at])});
  }
  StatisticsByPeriod by_period = statistics_by_period(mean_index, site, periods);
  post.mean_calibration = by_period.calibration;
  post.mean_verification = by_period.verification;
  post.mean_all = by_period.all;
  return post;
}

}  // namespace lignara
