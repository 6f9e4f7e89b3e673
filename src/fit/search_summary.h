#pragma once
// Whether the searches of a fit found the same best, as the fit reports it and judges it.

#include <vector>

namespace lignara {

// Searches agree when their best calibration scores lie this close to the best of all.
inline constexpr double kSearchAgreement = 0.002;

// Whether the searches of a fit found the same best: how many of them ended within
// kSearchAgreement of the best calibration score. One search alone proves nothing; two
// that agree from different starts make a local optimum unlikely.
struct SearchSummary {
  int restarts = 0;
  int agreeing = 0;
  double best = 0.0;    // the best search's calibration score
  double spread = 0.0;  // how far the worst search's score lies from the best
  std::vector<double> scores;  // each search's best score, in the order of the searches
  bool converged() const { return agreeing >= 2; }
};

}  // namespace lignara
