#pragma once
// What a scientist believes of the free parameters before the chronology is read: the
// priors of a posterior (fit/posterior.h).
//
// By default every free parameter is uniform on its range (the slider's, or the one given
// with --free); K9_TB, a whole number, is uniform on the whole numbers of its range (the
// sampler moves it on a continuous coordinate half a unit beyond each bound, which the set
// rounds). --prior gives another:
//   NAME=uniform:LO:HI    uniform on LO..HI, which must lie within the slider's range; the
//                         posterior searches that range
//   NAME=normal:MEAN:SD   normal, truncated to the parameter's range (SD > 0)
// Priors are independent; the joint prior also holds only sets whose responses are in
// order (T1 <= T2 <= T3 <= T4, W1 <= W2 <= W3 <= W4), and the posterior gives no density to
// a set that stops growth too often (fit/posterior.h).

#include <span>
#include <string>
#include <vector>

#include "fit/free_parameters.h"

namespace lignara {

enum class PriorFamily { uniform, normal };

// One parameter's prior on the sampler's coordinate of it, lo..hi (for a whole number half
// a unit beyond its bounds).
struct ParameterPrior {
  const SliderBinding* binding = nullptr;
  PriorFamily family = PriorFamily::uniform;
  double lo = 0.0;
  double hi = 0.0;
  double mean = 0.0;  // normal only
  double sd = 0.0;
  // The log density at x (normalised over lo..hi); -infinity outside.
  double log_density(double x) const;
  // The quantile q (0..1) of the prior.
  double quantile(double q) const;
};

// A --prior as the user gave it.
struct PriorChoice {
  const SliderBinding* binding = nullptr;
  PriorFamily family = PriorFamily::uniform;
  double a = 0.0;  // uniform: LO; normal: MEAN
  double b = 0.0;  // uniform: HI; normal: SD
};
// Reads the --prior texts against the free parameters `free`. Throws FitUsageError naming
// the text for: no NAME=FAMILY:A:B form, an unknown family, a name that is not one of the
// free parameters, a name given twice, a number that is not one, a normal SD <= 0, uniform
// bounds outside the slider's range or in the wrong order.
std::vector<PriorChoice> parse_priors(const std::vector<std::string>& texts,
                                      const std::vector<FreeParameter>& free);

// The free parameters with each uniform prior's range in place of theirs.
std::vector<FreeParameter> posterior_parameters(std::vector<FreeParameter> free,
                                                const std::vector<PriorChoice>& priors);

// The prior of each parameter of a space (in its order), on the box `lower`..`upper` of
// the space's coordinates.
std::vector<ParameterPrior> parameter_priors(const std::vector<FreeParameter>& free,
                                             std::span<const double> lower,
                                             std::span<const double> upper,
                                             const std::vector<PriorChoice>& priors);

}  // namespace lignara
