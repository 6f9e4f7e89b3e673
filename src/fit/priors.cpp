/*
 * Turns the --prior texts into the densities and quantiles a posterior works with. The choices
 * pass through three steps: parse_priors checks them against the free parameters,
 * posterior_parameters writes uniform bounds over the parameters' ranges, and parameter_priors
 * joins normal choices with the box of the space. A uniform choice takes effect in the second step
 * alone, so the box handed to the third must come from the ranges the second returned. Choices and
 * parameters are matched by the address of their binding, so both must point to the same binding
 * objects.
 */
#include "fit/priors.h"

#include <boost/math/distributions/normal.hpp>
#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <string_view>

#include "fit/fit_start.h"
#include "io/general_format.h"

namespace lignara {

namespace {

std::string number(double value) { return format_general(value, 15, '.'); }

std::string free_names(const std::vector<FreeParameter>& free) {
  std::string names;
  for (const FreeParameter& p : free) names += fmt::format("{}{}", names.empty() ? "" : ", ", p.binding->name);
  return names;
}

double parse_number(std::string_view text, std::string_view item) {
  const auto value = parse_general(text, '.');
  if (!value) throw FitUsageError(fmt::format("--prior \"{}\": \"{}\" is not a number", item, text));
  return *value;
}

// Locates the separators, then cuts the text between them. In "P1_TB=normal:4:1" they stand at 5,
// 12 and 14, so the name is characters 0 to 4, the family 6 to 11, and the numbers stand at 13 and
// 15. The search for the first colon starts at the equals sign, so a colon inside the name is not
// taken for a separator. The first check that fails throws, so a text with several mistakes
// reports one.
PriorChoice parse_prior(std::string_view item, const std::vector<FreeParameter>& free) {
  const auto eq = item.find('=');
  const auto first = item.find(':', eq == std::string_view::npos ? 0 : eq);
  const auto second = first == std::string_view::npos ? first : item.find(':', first + 1);
  if (eq == std::string_view::npos || first == std::string_view::npos ||
      second == std::string_view::npos) {
    throw FitUsageError(fmt::format(
        "--prior \"{}\": expected NAME=normal:MEAN:SD or NAME=uniform:LO:HI, for example "
        "P1_TB=normal:4:1",
        item));
  }
  const std::string_view name = item.substr(0, eq);
  const std::string_view family = item.substr(eq + 1, first - eq - 1);
  PriorChoice c;
  // The family starts out as uniform, so only normal needs an assignment and every other word is
  // refused.
  if (family == "normal") {
    c.family = PriorFamily::normal;
  } else if (family != "uniform") {
    throw FitUsageError(fmt::format(
        "--prior \"{}\": unknown prior family \"{}\"; the families are normal:MEAN:SD and "
        "uniform:LO:HI",
        item, family));
  }
  const auto p = std::find_if(free.begin(), free.end(),
                              [&](const FreeParameter& f) { return f.binding->name == name; });
  if (p == free.end()) {
    throw FitUsageError(fmt::format(
        "--prior \"{}\": \"{}\" is not a free parameter of this fit; the free parameters are {}",
        item, name, free_names(free)));
  }
  c.binding = p->binding;
  c.a = parse_number(item.substr(first + 1, second - first - 1), item);
  c.b = parse_number(item.substr(second + 1), item);
  const SliderBinding& b = *c.binding;
  if (c.family == PriorFamily::normal) {
    // Written as a negation so that NaN fails too. A normal choice returns before the checks
    // below, because its a and b are a mean and a spread, not bounds.
    if (!(c.b > 0.0)) {
      throw FitUsageError(fmt::format(
          "--prior \"{}\": the standard deviation {} must be above 0", item, number(c.b)));
    }
    return c;
  }
  for (const double v : {c.a, c.b}) {
    if (!(v >= b.min && v <= b.max)) {
      throw FitUsageError(fmt::format(
          "--prior \"{}\": {} lies outside the range of the slider, {} to {}", item, number(v),
          number(b.min), number(b.max)));
    }
  }
  // Equal bounds are refused as well: the uniform density divides by hi - lo.
  if (!(c.a < c.b)) {
    throw FitUsageError(fmt::format(
        "--prior \"{}\": the lower bound {} must lie below the upper bound {}", item,
        number(c.a), number(c.b)));
  }
  return c;
}

}  // namespace

double ParameterPrior::log_density(double x) const {
  // The negated test also sends NaN to -infinity.
  if (!(x >= lo && x <= hi)) return -std::numeric_limits<double>::infinity();
  // Must return before the normal is built: a uniform prior leaves sd at 0, which Boost refuses as
  // a scale. For a whole number from 3 to 7 the box is 2.5 to 7.5, so the density is 1/5, one
  // equal share per value.
  if (family == PriorFamily::uniform) return -std::log(hi - lo);
  const boost::math::normal n(mean, sd);
  // The share of the untruncated normal that lies within lo..hi; subtracting its log rescales the
  // density to the truncated range.
  const double mass = boost::math::cdf(n, hi) - boost::math::cdf(n, lo);
  const double z = (x - mean) / sd;
  return -0.5 * z * z - std::log(sd * std::sqrt(2.0 * std::numbers::pi)) - std::log(mass);
}

double ParameterPrior::quantile(double q) const {
  if (family == PriorFamily::uniform) return lo + q * (hi - lo);
  const boost::math::normal n(mean, sd);
  const double a = boost::math::cdf(n, lo);
  const double b = boost::math::cdf(n, hi);
  const double p = a + q * (b - a);
  // The normal's quantile is infinite at 0 and 1, which rounding can produce far out in a tail, so
  // the bound on q's side is returned instead.
  if (!(p > 0.0 && p < 1.0)) return q < 0.5 ? lo : hi;
  return std::clamp(boost::math::quantile(n, p), lo, hi);
}

std::vector<PriorChoice> parse_priors(const std::vector<std::string>& texts,
                                      const std::vector<FreeParameter>& free) {
  std::vector<PriorChoice> priors;
  for (const std::string& text : texts) {
    const PriorChoice c = parse_prior(text, free);
    // Compares with the choices already accepted, so the message names the later of two texts for
    // one parameter.
    for (const PriorChoice& earlier : priors) {
      if (earlier.binding == c.binding) {
        throw FitUsageError(fmt::format("--prior \"{}\": {} has a prior already", text,
                                        c.binding->name));
      }
    }
    priors.push_back(c);
  }
  return priors;
}

std::vector<FreeParameter> posterior_parameters(std::vector<FreeParameter> free,
                                                const std::vector<PriorChoice>& priors) {
  for (const PriorChoice& c : priors) {
    if (c.family != PriorFamily::uniform) continue;
    for (FreeParameter& p : free) {
      if (p.binding != c.binding) continue;
      // Whole-number bounds are rounded inwards to stay within what was asked: 2.4 to 7.8 becomes
      // 3 to 7.
      p.lo = p.whole() ? std::ceil(c.a) : c.a;
      p.hi = p.whole() ? std::floor(c.b) : c.b;
    }
  }
  return free;
}

std::vector<ParameterPrior> parameter_priors(const std::vector<FreeParameter>& free,
                                             std::span<const double> lower,
                                             std::span<const double> upper,
                                             const std::vector<PriorChoice>& priors) {
  std::vector<ParameterPrior> out;
  for (std::size_t i = 0; i < free.size(); ++i) {
    // `lower` and `upper` must hold a value for each free parameter, in the same order. The prior
    // starts as uniform on its box, which also serves a parameter without a choice; a normal
    // choice keeps lo and hi as its truncation bounds.
    ParameterPrior p{free[i].binding, PriorFamily::uniform, lower[i], upper[i]};
    for (const PriorChoice& c : priors) {
      if (c.binding != free[i].binding || c.family != PriorFamily::normal) continue;
      p.family = PriorFamily::normal;
      p.mean = c.a;
      p.sd = c.b;
    }
    out.push_back(p);
  }
  return out;
}

}  // namespace lignara
