#pragma once
// How lignara-fit reports a posterior: a section of its table, the `posterior` member of
// its JSON, and the CSV of the draws.

#include <nlohmann/json_fwd.hpp>

#include <optional>
#include <string>

#include "fit/period_statistics.h"
#include "fit/posterior.h"

namespace lignara {

// The section of the table: the draws and the sampler's acceptance, per parameter the
// interval, the prior's, the width ratio, R-hat, ESS and whether the data determine it,
// then the statistics of the posterior-mean index with the best fit's verification r
// beside its own.
std::string posterior_table(const Posterior& posterior,
                            const std::optional<PeriodStatistics>& fit_verification);

nlohmann::json posterior_json(const Posterior& posterior);

// One row per kept draw (chain after chain): its chain, the parameters' values as the set
// holds them, the log-likelihood and the log-prior; shortest exact numbers.
std::string format_posterior_csv(const Posterior& posterior);

}  // namespace lignara
