/*
 * Reads the free parameters and maps search points to parameter sets whose two threshold responses
 * rise. Text items become FreeParameter values with checked bounds, and ParameterSpace then
 * narrows those bounds once, in its constructor, to what the order of each chain allows. Every
 * later mapping relies on that narrowing: feasible clamps, rounds and sorts, and to_set writes the
 * outcome over a copy of the base set. Parameters are matched by the address of their entry in
 * kSliderBindings, so bindings must point into that table.
 */
#include "fit/free_parameters.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <string_view>

#include "base/error.h"
#include "io/general_format.h"
#include "io/parameter_file.h"
#include "model/parameters.h"

namespace lignara {

namespace {

// The two responses whose thresholds must rise, each as its P slots in order.
struct Chain {
  std::string_view text;
  std::array<int, 4> slots;
  std::array<std::string_view, 4> names;
};
// The slots must stand in rising order of threshold: the constructor's sweeps and
// responses_ordered both compare neighbours in this table.
constexpr std::array<Chain, 2> kChains{{
    {"T1 <= T2 <= T3 <= T4", {kT1, kT2, kT3, kT4}, {"T1", "T2", "T3", "T4"}},
    {"W1 <= W2 <= W3 <= W4", {kW1, kW2, kW3, kW4}, {"W1", "W2", "W3", "W4"}},
}};

std::string number(double value) { return format_general(value, 15, '.'); }

std::string names_text() {
  std::string names;
  for (const auto& b : kSliderBindings) {
    if (!names.empty()) names += ", ";
    names += b.name;
  }
  return names;
}

// The array is tested as well as the index, because a slot of another array may have the same
// index.
bool used_without_soil_melting(const SliderBinding& b) {
  return !(b.array == SlotArray::P &&
           (b.index == kTm || b.index == kSm1 || b.index == kSm2 || b.index == kSolar));
}

// Null when no slider drives the slot; the constructor then finds no free parameter for it and
// treats the place as fixed.
const SliderBinding* p_binding(int slot) {
  for (const auto& b : kSliderBindings) {
    if (b.array == SlotArray::P && b.index == slot) return &b;
  }
  return nullptr;
}

// The value a parameter file keeps of v, within the bounds: a value stored just outside
// them moves one stored step inward. (A range holding no stored value is refused when the
// free parameters are read.)
double stored_step(const FreeParameter& p) {
  // One unit of the last stored decimal: four decimals for P, two otherwise.
  return p.binding->array == SlotArray::P ? 1e-4 : 1e-2;
}

// The smallest stored value not below v.
double stored_up(const FreeParameter& p, double v) {
  // The sum is stored again because adding the step in binary need not give the exact double a
  // file yields. For a P slot, 2.00001 is stored as 2, which is below it, so the result is 2.0001.
  const double s = stored_slot_value(*p.binding, v);
  return s < v ? stored_slot_value(*p.binding, s + stored_step(p)) : s;
}

double stored_within(const FreeParameter& p, double v) {
  double s = stored_slot_value(*p.binding, v);
  if (s < p.lo) s = stored_slot_value(*p.binding, s + stored_step(p));
  if (s > p.hi) s = stored_slot_value(*p.binding, s - stored_step(p));
  // Holds the bounds even where a step inward has overshot the opposite one.
  return std::clamp(s, p.lo, p.hi);
}

double parse_bound(std::string_view item, std::string_view text) {
  const auto value = parse_general(text, '.');
  if (!value) {
    throw ConversionError(fmt::format("--free \"{}\": \"{}\" is not a number", item, text));
  }
  return *value;
}

// Without an equals sign the whole item is the name. An empty item, as a doubled or trailing comma
// leaves, is refused here as an unknown name.
FreeParameter parse_item(std::string_view item) {
  const auto eq = item.find('=');
  const std::string_view name = item.substr(0, eq);
  const SliderBinding* binding = find_slider_binding(name);
  if (name.empty() || binding == nullptr) {
    throw ConversionError(fmt::format("--free \"{}\": unknown name \"{}\"; the names are {}", item,
                                      name, names_text()));
  }
  FreeParameter p{binding, binding->min, binding->max};
  if (eq == std::string_view::npos) return p;

  const std::string_view bounds = item.substr(eq + 1);
  const auto colon = bounds.find(':');
  if (colon == std::string_view::npos) {
    throw ConversionError(fmt::format(
        "--free \"{}\": expected NAME=LO:HI, for example {}=2:8", item, binding->name));
  }
  p.lo = parse_bound(item, bounds.substr(0, colon));
  p.hi = parse_bound(item, bounds.substr(colon + 1));
  for (const double v : {p.lo, p.hi}) {
    // Written as a negated range test so that NaN, which fails every comparison, is refused too.
    if (!(v >= binding->min && v <= binding->max)) {
      throw ConversionError(
          fmt::format("--free \"{}\": {} lies outside the range of the slider, {} to {}", item,
                      number(v), number(binding->min), number(binding->max)));
    }
  }
  if (p.lo > p.hi) {
    throw ConversionError(fmt::format("--free \"{}\": the lower bound {} lies above the upper "
                                      "bound {}",
                                      item, number(p.lo), number(p.hi)));
  }
  // Bounds shrink inward to whole numbers: 2.3 and 5.7 become 3 and 5, while 2.3 and 2.8 give 3
  // above 2 and are refused. feasible relies on whole bounds when it clamps a rounded value.
  if (p.whole()) {
    const double lo = std::ceil(p.lo);
    const double hi = std::floor(p.hi);
    if (lo > hi) {
      throw ConversionError(fmt::format(
          "--free \"{}\": {} is a whole number, and none lies between {} and {}", item,
          binding->name, number(p.lo), number(p.hi)));
    }
    p.lo = lo;
    // If the smallest storable value from lo upward already exceeds hi, the range holds none. For
    // a P slot, 2.00001 to 2.00009 fails because the next stored value is 2.0001. Otherwise the
    // bounds stay as typed.
    p.hi = hi;
  } else if (const double s = stored_up(p, p.lo); s > p.hi) {
    throw ConversionError(fmt::format(
        "--free \"{}\": no value between {} and {} can be kept in a parameter file, which "
        "stores {} with {} decimals; widen the range",
        item, number(p.lo), number(p.hi), binding->name,
        binding->array == SlotArray::P ? 4 : 2));
  }
  return p;
}

}  // namespace

bool FreeParameter::whole() const { return binding->array == SlotArray::K; }

std::vector<FreeParameter> default_free_parameters(bool soil_melting, const SliderValues& fixed) {
  std::vector<FreeParameter> free;
  for (const auto& b : kSliderBindings) {
    if (!soil_melting && !used_without_soil_melting(b)) continue;
    if ((fixed.*(b.member)).L) continue;
    // Keeps the address of the table entry itself, which outlives the returned vector.
    free.push_back({&b, b.min, b.max});
  }
  return free;
}

// An empty list gives an empty result; the default choice is left to the caller.
std::vector<FreeParameter> parse_free_parameters(const std::vector<std::string>& values,
                                                 const SliderValues& fixed) {
  std::vector<FreeParameter> free;
  for (const std::string& value : values) {
    std::string_view rest = value;
    while (true) {
      const auto comma = rest.find(',');
      const std::string_view item = rest.substr(0, comma);
      FreeParameter p = parse_item(item);
      // free collects the items of all values, so a name repeated in a second --free is caught as
      // well.
      for (const FreeParameter& q : free) {
        if (q.binding == p.binding) {
          throw ConversionError(
              fmt::format("--free \"{}\": {} is named twice", item, p.binding->name));
        }
      }
      if ((fixed.*(p.binding->member)).L) {
        throw ConversionError(fmt::format(
            "--free \"{}\": {} is fixed with --set; free it or fix it, not both", item,
            p.binding->name));
      }
      free.push_back(p);
      // Tested after the item is handled, so the text behind the last comma is parsed too, even
      // when it is empty.
      if (comma == std::string_view::npos) break;
      rest.remove_prefix(comma + 1);
    }
  }
  return free;
}

// Each chain is handled in three steps: collect the bounds of its four places, narrow them by one
// sweep in each direction, then write them back to the free parameters.
ParameterSpace::ParameterSpace(const ParameterSet& base, std::vector<FreeParameter> free)
    : base_(base), free_(std::move(free)) {
  for (const Chain& chain : kChains) {
    std::array<double, 4> lo{};
    std::array<double, 4> hi{};
    std::array<int, 4> which{};  // index into free_, or -1 for a fixed place
    for (std::size_t i = 0; i < 4; ++i) {
      which[i] = -1;
      const SliderBinding* b = p_binding(chain.slots[i]);
      for (std::size_t f = 0; f < free_.size(); ++f) {
        if (free_[f].binding == b) which[i] = static_cast<int>(f);
      }
      if (which[i] >= 0) {
        lo[i] = free_[static_cast<std::size_t>(which[i])].lo;
        hi[i] = free_[static_cast<std::size_t>(which[i])].hi;
      } else {
        // A fixed place counts as a range of width 0, so it limits its free neighbours.
        lo[i] = hi[i] = base_.P[chain.slots[i]];
      }
    }
    // A place can go no lower than any place before it, and no higher than any after it.
    for (std::size_t i = 1; i < 4; ++i) lo[i] = std::max(lo[i], lo[i - 1]);
    // Runs over places 2, 1, 0. With T1 free in 3 to 9, T2 free in 2 to 8, T3 fixed at 5 and T4 at
    // 15, the first sweep lifts T2's lower bound to 3 and this one cuts both upper bounds to 5.
    for (std::size_t i = 3; i-- > 0;) hi[i] = std::min(hi[i], hi[i + 1]);
    std::vector<std::size_t> members;
    for (std::size_t i = 0; i < 4; ++i) {
      // Fixed places are checked too, so a base set that is itself out of order is refused even
      // with nothing free in the chain.
      if (lo[i] > hi[i]) {
        throw Error(fmt::format(
            "The bounds and the fixed values allow no {}: {} would have to lie between {} and {}",
            chain.text, chain.names[i], number(lo[i]), number(hi[i])));
      }
      if (which[i] >= 0) {
        FreeParameter& p = free_[static_cast<std::size_t>(which[i])];
        p.lo = lo[i];
        p.hi = hi[i];
        members.push_back(static_cast<std::size_t>(which[i]));
      }
    }
    // A single free place needs no sorting, since its narrowed bounds already keep it between its
    // fixed neighbours.
    if (members.size() > 1) chains_.push_back(std::move(members));
  }
}

std::vector<double> ParameterSpace::lower() const {
  std::vector<double> v;
  // Bounds 3 and 5 give a box from 2.5 to just under 5.5, one unit for each of 3, 4 and 5. The
  // edge 2.5 rounds to the even 2, and feasible clamps it back to 3.
  for (const auto& p : free_) v.push_back(p.whole() ? p.lo - 0.5 : p.lo);
  return v;
}

std::vector<double> ParameterSpace::upper() const {
  std::vector<double> v;
  // Just below the next half, so that the top cell rounds to hi like the others.
  for (const auto& p : free_) v.push_back(p.whole() ? std::nextafter(p.hi + 0.5, p.hi) : p.hi);
  return v;
}

std::vector<double> ParameterSpace::start() const {
  std::vector<double> x;
  for (const auto& p : free_) x.push_back(slot_value(base_, *p.binding));
  // The point can differ from the base set, because values outside the narrowed bounds are moved
  // inside.
  return feasible(x);
}

// x must hold a value for each free parameter, in the order of free_; its length is not checked.
std::vector<double> ParameterSpace::feasible(std::span<const double> x) const {
  std::vector<double> v(free_.size());
  for (std::size_t i = 0; i < free_.size(); ++i) {
    const FreeParameter& p = free_[i];
    // NaN would pass std::clamp unchanged; an optimiser that produced one gets the lower
    // bound rather than a set the model cannot take.
    const double xi = std::isnan(x[i]) ? p.lo : x[i];
    // Whole numbers are rounded before clamping, so rounding cannot leave the bounds. Other values
    // are clamped first, and stored_within then corrects what storing shifts.
    v[i] = p.whole() ? std::clamp(static_cast<double>(round_half_even(xi)), p.lo, p.hi)
                     : stored_within(p, std::clamp(xi, p.lo, p.hi));
  }
  // Sorting only exchanges values between P slots, which share the same stored decimals, so they
  // remain storable. If T2 and T4 are free and hold 7 and 4, T2 gets 4 and T4 gets 7.
  for (const auto& chain : chains_) {
    std::array<double, 4> values{};
    for (std::size_t k = 0; k < chain.size(); ++k) values[k] = v[chain[k]];
    std::sort(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(chain.size()));
    for (std::size_t k = 0; k < chain.size(); ++k) v[chain[k]] = values[k];
  }
  return v;
}

void ParameterSpace::to_set(std::span<const double> x, ParameterSet& out) const {
  // Overwrites the whole set, so a caller may reuse one that held another point.
  out = base_;
  const std::vector<double> v = feasible(x);
  for (std::size_t i = 0; i < free_.size(); ++i) set_slot_value(out, *free_[i].binding, v[i]);
}

bool responses_ordered(const ParameterSet& set) {
  for (const Chain& chain : kChains) {
    for (std::size_t i = 1; i < 4; ++i) {
      // Equal neighbours pass; a NaN threshold fails the negated comparison and counts as out of
      // order.
      if (!(set.P[chain.slots[i - 1]] <= set.P[chain.slots[i]])) return false;
    }
  }
  return true;
}

}  // namespace lignara
