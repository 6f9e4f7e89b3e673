#pragma once
// Bayesian calibration: the posterior of the free parameters given the chronology.
//
// The statistical model. Over the calibration years t = 1..n the chronology is
//     y_t = a + b z_t(theta) + e_t,   e_t = phi e_(t-1) + u_t,   u_t ~ N(0, sigma^2),
// with z_t(theta) the model index of the set theta standardised over the calibration years
// (mean 0, standard deviation 1). Standardising makes a and b mean the same for every set:
// the model index has no scale of its own, and a flat prior on a coefficient of the raw
// index would favour sets whose index hardly varies. Priors: a and b flat, b > 0 (the
// chronology rises with the model's growth), p(sigma) ~ 1/sigma, phi uniform on
// -0.95..0.95; theta as fit/priors.h says, with no density for a set that stops growth in
// more than kNoGrowthShare of the calibration years or that the model refuses.
//
// a, b and sigma are integrated out exactly: for a given phi the errors are whitened with
// the Prais-Winsten transform (the first year scaled by sqrt(1 - phi^2), every other one
// less phi times the year before), which leaves a linear regression whose marginal
// likelihood is closed:
//     p(y | theta, phi) ~ (1 - phi^2)^(1/2) |X'X|^(-1/2) Gamma(m/2) (pi SSE)^(-m/2) / 2
//                         * T_m(b^ / se(b^)),   m = n - 2,
// with SSE the residual sum of squares of the whitened regression and T_m Student's t
// distribution (the share of the coefficient's posterior above 0). phi is integrated out
// numerically on 38 cells of width 0.05. The likelihood uses the calibration years only;
// the model index's years follow each other as the site's processed years do.
//
// The sampler (fit/population_sampler.h) moves theta in the space's box; each kept draw's
// nuisance parameters are then drawn from their exact conditional posterior (phi from its
// cells, sigma^2 as SSE over a chi-square with m degrees of freedom, a and b normal), from
// a generator seeded by the seed and the draw's number. They put every draw's index on the
// chronology's scale (a + b z_t, for every year) and give the predictive band
// (a + b z_t + e_t, e_t drawn from the errors' stationary spread sigma^2 / (1 - phi^2)).

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "fit/ensemble.h"
#include "fit/fit_assessment.h"
#include "fit/free_parameters.h"
#include "fit/optimiser.h"
#include "fit/period_statistics.h"
#include "fit/periods.h"
#include "fit/priors.h"
#include "run/parallel_evaluation.h"
#include "run/site.h"

namespace lignara {

// A parameter is identifiable when its posterior 90 % interval is narrower than this share
// of its prior's.
inline constexpr double kIdentifiableWidth = 0.5;
// Convergence: every parameter's R-hat at most kMaximumRhat and its effective sample size
// at least kMinimumEss.
inline constexpr double kMaximumRhat = 1.1;
inline constexpr double kMinimumEss = 200.0;

// The log of p(y | z) integrated over a, b, sigma and phi (up to a constant that no set
// changes), for the chronology `y` and a set's model index `x` over the same calibration
// years. -infinity when the index has no spread.
double index_log_likelihood(std::span<const double> x, std::span<const double> y);

struct PosteriorOptions {
  std::int64_t samples = 4000;  // kept draws, at least
  std::vector<PriorChoice> priors;
  std::int32_t MEAN_RATES = 0;  // how the model index is formed, as in the run
  std::uint64_t seed = 1;
  int threads = 2;
  SetEvaluator evaluator;  // empty: the engine's lanes
  // The sampler's shape: chains, generations between kept draws, and generations before
  // the first (0: as many as the kept draws take). Sixteen chains fill the lanes of two
  // cores (eight sets each) in every generation. On the temperature twin of 52 years with
  // 18 free parameters, 16 chains thinned by 100 (800,000 evaluations for 4,000 draws)
  // reached R-hat 1.04 and ESS 470 at worst, where 32 chains thinned by 25 (200,000)
  // left R-hat at 1.29 and ESS at 85.
  // When not empty, the chains start near this point of the free parameters (the fit's
  // best set) instead of anywhere in the ranges.
  std::vector<double> start_near;
  std::size_t chains = 16;
  std::int64_t thin = 100;
  std::int64_t burn_in = 0;
};

struct PosteriorParameter {
  const SliderBinding* binding = nullptr;
  Interval interval;  // median and 5-95 % of the draws
  double prior_low = 0.0;  // 5 % and 95 % of the prior
  double prior_high = 0.0;
  double width_ratio = 0.0;  // the posterior's 90 % width over the prior's
  bool identifiable = false;
  std::optional<double> rhat;  // none: the chains are stuck apart
  double ess = 0.0;
};

struct PosteriorYear {
  std::int32_t year = 0;
  Interval index;       // a + b z_t on the chronology's scale
  Interval predictive;  // with the errors
};

struct Posterior {
  std::vector<PosteriorParameter> parameters;
  std::vector<std::vector<std::optional<double>>> correlations;  // of the draws
  std::vector<PosteriorYear> index;
  // The mean over the draws of the model index (its own scale), judged as a fit's is.
  PeriodStatistics mean_calibration;
  std::optional<PeriodStatistics> mean_verification;
  PeriodStatistics mean_all;
  double acceptance = 0.0;
  std::int64_t evaluations = 0;
  std::size_t chains = 0;
  std::int64_t per_chain = 0;
  // Every kept draw, chain after chain: the parameters' values as the set holds them, the
  // log-likelihood and the log-prior.
  std::vector<std::vector<double>> draws;
  std::vector<double> log_likelihood;
  std::vector<double> log_prior;
  std::int64_t draw_count() const { return static_cast<std::int64_t>(draws.size()); }
  // The names of the parameters whose R-hat or effective sample size fails.
  std::vector<std::string> unmixed() const;
  std::vector<std::string> undersampled() const;
  bool converged() const { return unmixed().empty() && undersampled().empty(); }
};

// Samples the posterior of the free parameters `free` (their ranges narrowed by uniform
// priors) around the run set `start` on `site`, with the calibration years of `periods`.
// The draws depend on the seed alone, whatever the threads. `progress` counts evaluations.
Posterior sample_posterior(const Site& site, const ParameterSet& start,
                           const std::vector<FreeParameter>& free, const Periods& periods,
                           const PosteriorOptions& options, FitProgress* progress = nullptr);

// The warning posterior_not_converged, naming the parameters, when the posterior failed.
std::optional<FitWarning> posterior_warning(const Posterior& posterior);

}  // namespace lignara
