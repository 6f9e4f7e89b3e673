#pragma once
// Whether Markov chains have converged, after Vehtari, Gelman, Simpson, Carpenter & Bürkner
// (2021), "Rank-normalization, folding, and localization: an improved R-hat", Bayesian
// Analysis 16, 667-718:
//
//   - every chain is split in halves, so that a chain that drifts shows as two that
//     disagree;
//   - the draws of all chains are replaced by their normal scores z = Phi^-1((rank - 3/8) /
//     (S + 1/4)) (ties get their average rank), which makes R-hat and the effective sample
//     size work for heavy tails and for the steps of a whole-number parameter;
//   - R-hat is the larger of the split R-hat of those scores (bulk) and of the scores of
//     the draws folded about their median, |x - median| (tails, where chains that agree on
//     the location but not the spread show);
//   - the effective sample size is the bulk one: S over the integrated autocorrelation
//     time of the rank-normalised split chains, with autocorrelations pooled over the
//     chains as in Stan and summed by Geyer's initial monotone sequence.
//
// Chains whose draws do not vary within any chain while they differ between chains give no
// R-hat (nullopt): their spread cannot be compared, and they have not mixed.

#include <optional>
#include <vector>

namespace lignara {

struct ChainDiagnostics {
  std::optional<double> rhat;  // rank-normalised split R-hat, bulk and tail
  double ess = 0.0;            // bulk effective sample size
};

// `draws[c]` are chain c's draws in order; every chain of the same length, at least 4.
// Throws Error otherwise.
ChainDiagnostics diagnose_chains(const std::vector<std::vector<double>>& draws);

}  // namespace lignara
