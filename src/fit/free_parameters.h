#pragma once
// The parameters a calibration moves and the box it searches.
//
// Free parameters are named by their slider variables (P1_TB ... K9_TB) and searched
// within their slider's range, or a narrower range the user gives. K9_TB, the days of the
// temperature sum that starts the season, is a whole number.
//
// The model needs its two responses in order, T1 <= T2 <= T3 <= T4 and
// W1 <= W2 <= W3 <= W4; no parameter set out of order may reach the model. ParameterSpace
// maps any point of the search box to an ordered set: the free values of a chain are
// sorted among the chain's free places. That mapping keeps every value inside its bounds
// because the bounds are first narrowed to what the order allows (a bound may not be
// exceeded by the bound of an earlier place, nor undercut by a later one, fixed values
// counting as bounds of width 0): with lower and upper bounds that both rise along the
// chain, the k-th smallest value always lies within the k-th place's bounds.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "io/parameter_set.h"

namespace lignara {

struct FreeParameter {
  const SliderBinding* binding = nullptr;
  double lo = 0.0;  // in the slot's unit
  double hi = 0.0;
  bool whole() const;  // K9_TB
};

// The default free parameters: every slider the run uses, in the sliders' order. The soil
// thaw (P7_TB, P8_TB, P9_TB) and the solar coefficient P31_TB only with soil melting.
// `fixed` are the sliders given a value with --set; they stay where they were put.
std::vector<FreeParameter> default_free_parameters(bool soil_melting, const SliderValues& fixed);

// Parses --free values: each a comma-separated list of NAME or NAME=LO:HI. Throws
// ConversionError naming the item for an unknown name, a name given twice or also fixed
// with --set, a bound that is not a number, a bound outside the slider's range, or LO > HI.
std::vector<FreeParameter> parse_free_parameters(const std::vector<std::string>& values,
                                                 const SliderValues& fixed);

class ParameterSpace {
 public:
  // `base` is the run set every evaluation starts from (the fixed values). Throws Error
  // when the bounds and the fixed values leave no ordered choice for a chain.
  ParameterSpace(const ParameterSet& base, std::vector<FreeParameter> free);

  std::size_t dimension() const { return free_.size(); }
  const std::vector<FreeParameter>& parameters() const { return free_; }
  const ParameterSet& base() const { return base_; }

  // The search box. A whole-number parameter's box reaches half a unit beyond its
  // bounds so that every whole value gets a cell of the same width.
  std::vector<double> lower() const;
  std::vector<double> upper() const;

  // The base set's values, mapped to a feasible point.
  std::vector<double> start() const;

  // The feasible point of `x`: clamped to the bounds, whole numbers rounded (halves to
  // even, as the run rounds K9_TB), every other value taken to what a parameter file
  // stores of it (stored_slot_value), each chain's free values sorted. A fit therefore
  // scores only sets its file can hold exactly.
  std::vector<double> feasible(std::span<const double> x) const;

  // The run set of `x`: the base set with the feasible values in their slots.
  void to_set(std::span<const double> x, ParameterSet& out) const;

 private:
  ParameterSet base_;
  std::vector<FreeParameter> free_;
  // For each chain, the indices into free_ of its free members in chain order.
  std::vector<std::vector<std::size_t>> chains_;
};

// Whether a run set keeps T1 <= T2 <= T3 <= T4 and W1 <= W2 <= W3 <= W4.
bool responses_ordered(const ParameterSet& set);

}  // namespace lignara
