/*
 * Renders a sampled Posterior as an aligned text section, as nested JSON and as a CSV of the raw
 * draws. The statistics arrive computed, so the work here is layout, with the cells and period
 * rows taken from fit/report_cells.h. The containers are tied together by position: the
 * correlations and the values within a draw follow the order of the parameters, and the
 * log-likelihoods and log-priors follow the order of the draws. A parameter's name is read through
 * its binding, so the binding must be set and still alive when a report is made.
 */
#include "fit/posterior_report.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "fit/report_cells.h"

namespace lignara {

namespace {

// The pointer to member picks which band of a year is written, so the index and the predictive
// band share one loop and one shape. No years give an empty array, not null, because `out` starts
// as an array.
nlohmann::json band_json(const std::vector<PosteriorYear>& years, Interval PosteriorYear::*band) {
  nlohmann::json out = nlohmann::json::array();
  for (const PosteriorYear& y : years) {
    const Interval& i = y.*band;
    out.push_back({{"year", y.year}, {"low", i.low}, {"median", i.median}, {"high", i.high}});
  }
  return out;
}

// An empty R-hat means that the chains are stuck apart, so n/a is a sign of failure and not a
// skipped calculation.
std::string rhat_text(const std::optional<double>& rhat) {
  return rhat ? fmt::format("{:.3f}", *rhat) : std::string("n/a");
}

}  // namespace

std::string posterior_table(const Posterior& p,
                            const std::optional<PeriodStatistics>& fit_verification) {
  std::string text = fmt::format(
      "\nPosterior: {} draws of {} chains, acceptance {:.3f}, {} evaluations; {}\n",
      p.draw_count(), p.chains, p.acceptance, p.evaluations,
      p.converged() ? fmt::format("every R-hat <= {} and ESS >= {:.0f}", kMaximumRhat, kMinimumEss)
                    : std::string("NOT CONVERGED"));
  // The header and the rows share this format to keep the columns aligned. The numbers are
  // therefore turned into text first, since the header's cells are text too.
  constexpr const char* kRow = "{:<10} {:>10} {:>10} {:>10} {:>10} {:>10} {:>6} {:>6} {:>6}  {}\n";
  text += fmt::format(fmt::runtime(kRow), "Parameter", "median", "5 %", "95 %", "prior 5 %",
                      "prior 95 %", "width", "R-hat", "ESS", "determined by the data");
  for (const PosteriorParameter& q : p.parameters) {
    // The last cell shows the stored flag and is not judged from the rounded width: a ratio of
    // 0.497 prints as 0.50 beside a yes.
    text += fmt::format(fmt::runtime(kRow), q.binding->name, value_text(*q.binding, q.interval.median),
                        value_text(*q.binding, q.interval.low), value_text(*q.binding, q.interval.high),
                        value_text(*q.binding, q.prior_low), value_text(*q.binding, q.prior_high),
                        fmt::format("{:.2f}", q.width_ratio), rhat_text(q.rhat),
                        fmt::format("{:.0f}", q.ess), q.identifiable ? "yes" : "NO");
  }
  // The line is a comparison, so it is dropped when either side has no verification period.
  if (p.mean_verification && fit_verification) {
    text += fmt::format("Verification r: posterior-mean index {:.4f}, best fit {:.4f}\n",
                        p.mean_verification->comparison.C_COEF,
                        fit_verification->comparison.C_COEF);
  }
  text += "Posterior-mean index\n" + table_header();
  text += periods_table(p.mean_calibration, p.mean_verification, p.mean_all);
  return text;
}

nlohmann::json posterior_json(const Posterior& p) {
  nlohmann::json parameters = nlohmann::json::object();
  // Keeps the parameters' own order for indexing the correlation matrix; the JSON object cannot
  // supply it, because nlohmann's default object sorts its keys.
  std::vector<std::string> names;
  for (const PosteriorParameter& q : p.parameters) {
    nlohmann::json j = interval_json(q.interval);
    j["prior_low"] = q.prior_low;
    j["prior_high"] = q.prior_high;
    j["width_ratio"] = q.width_ratio;
    j["identifiable"] = q.identifiable;
    j["rhat"] = optional_json(q.rhat);
    j["ess"] = q.ess;
    parameters[std::string(q.binding->name)] = j;
    names.emplace_back(q.binding->name);
  }
  nlohmann::json correlations = nlohmann::json::object();
  for (std::size_t i = 0; i < names.size(); ++i) {
    nlohmann::json row = nlohmann::json::object();
    for (std::size_t k = 0; k < names.size(); ++k) row[names[k]] = optional_json(p.correlations[i][k]);
    correlations[names[i]] = row;
  }
  nlohmann::json mean_index{{"calibration", period_json(p.mean_calibration)},
                            {"all", period_json(p.mean_all)}};
  // Without a verification period the key is absent, not null.
  if (p.mean_verification) mean_index["verification"] = period_json(*p.mean_verification);
  return {{"parameters", parameters},
          {"correlations", correlations},
          {"index", band_json(p.index, &PosteriorYear::index)},
          {"predictive", band_json(p.index, &PosteriorYear::predictive)},
          {"mean_index", mean_index},
          {"acceptance", p.acceptance},
          {"draws", p.draw_count()},
          {"chains", p.chains},
          {"evaluations", p.evaluations},
          {"converged", p.converged()}};
}

std::string format_posterior_csv(const Posterior& p) {
  std::string text = "draw,chain";
  for (const PosteriorParameter& q : p.parameters) text += fmt::format(",{}", q.binding->name);
  text += ",log_likelihood,log_prior\n";
  for (std::size_t i = 0; i < p.draws.size(); ++i) {
    // Draws are stored chain after chain, so integer division finds the chain: with per_chain =
    // 250, i = 249 is draw 250 of chain 1 and i = 250 is draw 251 of chain 2. As the divisor,
    // per_chain must be above 0 whenever there are draws.
    text += fmt::format("{},{}", i + 1, i / static_cast<std::size_t>(p.per_chain) + 1);
    for (const double v : p.draws[i]) text += fmt::format(",{}", v);
    text += fmt::format(",{},{}\n", p.log_likelihood[i], p.log_prior[i]);
  }
  return text;
}

}  // namespace lignara
