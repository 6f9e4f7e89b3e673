#pragma once
// The 22 parameter sliders of the "Model Parametrization" page, as plain data: range,
// start position, the label that carries the caption, how a position turns into a
// parameter value and back, and what a release writes into Label4. Nothing here knows Qt,
// so the arithmetic is tested without any window.

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "io/parameter_set.h"
#include "run/slider_order.h"

namespace lignara::ui {

// What a caption shows right after its caption text.
enum class ShownNumber {
  position,           // the slider position as a whole number
  position_times_50,  // the root depth in millimetres, position x 50, a whole number
  slider_variable,    // the new slider variable as a general number
};

struct SliderSpec {
  std::string_view name;  // "TrackBar1"
  SliderValue SliderValues::*variable;
  int min = 0;
  int max = 0;
  int start = 0;  // position at program start
  std::string_view label;         // the label carrying the caption, "Label9"
  std::string_view caption_text;  // what a change writes before the numbers
  ShownNumber shown = ShownNumber::slider_variable;
  // Written into Label4 after the rerun that a release starts; empty for the solar
  // slider, whose release never names it.
  std::string_view release_text;
  // False for the solar slider: a key released on it does nothing, only a mouse release
  // reruns.
  bool key_release_reruns = true;
  // The slider variable at position p.
  double (*from_position)(int p);
  // The position that stands for the slider variables after a run, before it is
  // truncated toward zero and brought into the range. Already whole-valued where the
  // truncation comes earlier in the formula (W4, root depth).
  double (*position_of)(const SliderValues& values);

  PositionRange range() const { return {min, max}; }
};

// Height of every slider on the page.
inline constexpr int kSliderHeight = 31;

// In the order in which "CALCULATION" positions them: TrackBar1 .. TrackBar21, then the
// solar slider TrackBar25.
inline constexpr std::size_t kSliderCount = 22;
extern const std::array<SliderSpec, kSliderCount> kSliders;

// The slider of that name, or nullptr.
const SliderSpec* find_slider(std::string_view name);

// The binding of the slider variable a slider moves: its name (P1_TB...) and slot.
const SliderBinding& binding_of(const SliderSpec& slider);

// The position "CALCULATION" gives the slider for the slider variables of the last run.
int position_after_run(const SliderSpec& slider, const SliderValues& values);

// The position whose value lies nearest to `value`, within the range; of two equally near,
// the lower. A slider that shows a value it does not hold (a fitted one) stands there.
int nearest_position(const SliderSpec& slider, double value);

// What a scientist calls a slider's parameter ("T1", "Root depth") and its unit with a
// leading blank (" \u00b0C", " mm"; empty for soil moistures and fractions), in the words
// the history, the tooltips, the sensitivity view and the notices use.
struct SliderWords {
  std::string_view name;
  std::string_view unit;
};
const SliderWords& slider_words(std::size_t i);

// A value of slider i as those texts write it: at most the decimals a parameter file keeps
// of its slot, without trailing zeros, with the decimal separator in force ("0.35", "800").
std::string slider_value_text(std::size_t i, double value, char decimal_separator);
// The same with the unit: "800 mm", "0.35".
std::string slider_value_with_unit(std::size_t i, double value, char decimal_separator);

// The decimals a parameter file keeps of slider i's slot: four for P, two for PC, none
// for K.
int stored_decimals(const SliderSpec& s);

// The index of the slider that moves the slider variable of `binding`.
std::size_t slider_of(const SliderBinding& binding);

// The caption of slider i: its caption text, then the value the runs use, with its unit
// ("Root depth 227.8451 mm"). The value is the one the number box beside it shows, so
// that the slider row carries one number, not a position and a value that differ.
std::string slider_caption(std::size_t i, double value, char decimal_separator);

// The caption's tooltip: the value the previous completed run used.
std::string previous_value_tip(std::size_t i, double previous, char decimal_separator);

}  // namespace lignara::ui
