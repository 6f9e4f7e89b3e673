/*
 * Moves values between the parameter arrays, the slider variables and the result set. The table
 * kSliderBindings drives the exchange: each entry ties a slider variable to one slot, and
 * slot_value and set_slot_value turn that entry into an array access. In a run, moved sliders
 * overwrite their slots, the sliders then take the slots back, and the temperatures are ordered
 * last, so a lifted threshold reaches the result set but not the slider variable.
 */
#include "io/parameter_set.h"

#include <cmath>
#include <limits>

#include "model/parameters.h"

namespace lignara {

const SliderBinding* find_slider_binding(std::string_view name) {
  for (const SliderBinding& b : kSliderBindings) {
    if (b.name == name) return &b;
  }
  return nullptr;
}

double slot_value(const ParameterSet& set, const SliderBinding& binding) {
  switch (binding.array) {
    case SlotArray::P:
      return set.P[binding.index];
    case SlotArray::PC:
      return set.PC[binding.index];
    case SlotArray::K:
      return static_cast<double>(set.K[binding.index]);
  }
  return 0.0;
}

void set_slot_value(ParameterSet& set, const SliderBinding& binding, double value) {
  switch (binding.array) {
    case SlotArray::P:
      set.P[binding.index] = value;
      return;
    case SlotArray::PC:
      set.PC[binding.index] = value;
      return;
    case SlotArray::K:
      set.K[binding.index] = round_half_even(value);
      return;
  }
}

std::int32_t round_half_even(double value) {
  if (std::isnan(value)) return 0;
  double rounded = std::round(value);  // halves away from zero
  // An exact half is redone by rounding half the value and doubling it: 2.5 gives 2 * round(1.25)
  // = 2, and 3.5 gives 2 * round(1.75) = 4.
  if (std::fabs(value - std::trunc(value)) == 0.5) rounded = 2.0 * std::round(value / 2.0);
  constexpr double lowest = std::numeric_limits<std::int32_t>::min();
  constexpr double highest = std::numeric_limits<std::int32_t>::max();
  // Compared as doubles before the cast, because converting an out-of-range double to an integer
  // is undefined behaviour. Infinities end here too.
  if (rounded <= lowest) return std::numeric_limits<std::int32_t>::min();
  if (rounded >= highest) return std::numeric_limits<std::int32_t>::max();
  return static_cast<std::int32_t>(rounded);
}

void take_PC16_from_KC8(ParameterSet& set) {
  set.PC[kLatewoodDaysCopy] = set.KC[kLatewoodDays];
}

void apply_slider_values(ParameterSet& set, const SliderValues& sliders, std::int32_t K1) {
  for (const SliderBinding& binding : kSliderBindings) {
    const SliderValue& slider = sliders.*binding.member;
    if (slider.L) set_slot_value(set, binding, slider.TB);
  }
  set.K[kSoilMelting] = K1;
}

void write_back_slider_values(const ParameterSet& set, SliderValues& sliders) {
  for (const SliderBinding& binding : kSliderBindings) {
    (sliders.*binding.member).TB = slot_value(set, binding);
  }
}

void order_temperatures(ParameterSet& set) {
  auto& P = set.P;
  // Each test sees the threshold the line before may have lifted, so a lift can run on: 20, 10,
  // 15, 30 becomes 20, 21, 22, 30.
  if (P[kT1] > P[kT2]) P[kT2] = P[kT1] + 1.0;
  if (P[kT2] > P[kT3]) P[kT3] = P[kT2] + 1.0;
  if (P[kT3] > P[kT4]) P[kT4] = P[kT3] + 1.0;
}

ResultSet make_result_set(const ParameterSet& set) {
  ResultSet result;
  result.P_RES = set.P;
  result.PC_RES = set.PC;
  result.K_RES = set.K;
  result.KC_RES = set.KC;
  result.PS_RES = set.PS;
  for (int i = 1; i <= INTEGER10::size(); ++i) {
    result.KS_RES[i] = static_cast<double>(set.KS[i]);
  }
  return result;
}

ResultSet prepare_run_set(ParameterSet& set, SliderValues& sliders, std::int32_t K1) {
  apply_slider_values(set, sliders, K1);
  write_back_slider_values(set, sliders);
  order_temperatures(set);
  return make_result_set(set);
}

void record_previous_values(const ParameterSet& set, SliderValues& sliders) {
  // Read from the slots, not from TB, so a threshold lifted by order_temperatures is kept here
  // with its lifted value.
  for (const SliderBinding& binding : kSliderBindings) {
    (sliders.*binding.member).PREV = slot_value(set, binding);
  }
  sliders.P10_TB.PREV = sliders.P10_TB.TB;
}

}  // namespace lignara
