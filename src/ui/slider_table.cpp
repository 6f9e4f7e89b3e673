#include "ui/slider_table.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "base/error.h"
#include "io/general_format.h"

namespace lignara::ui {

namespace {
using V = SliderValues;
}  // namespace

// Each slider's step is chosen so that a whole position lands on a round parameter value.
// The reverse formulas add a small margin (0.001) before truncating, so that a value on
// the grid that is stored a hair below its decimal (0.35 as 0.34999...) still finds its
// own position. The table is constant-initialised, so that other files may look sliders
// up while they start.
// clang-format off
constinit const std::array<SliderSpec, kSliderCount> kSliders{{
    {"TrackBar1", &V::P1_TB, 1, 35, 1,
     "Label9", "Min temperature T1 ", ShownNumber::position,
     "Last changed paramereter is T1", true,
     [](int p) { return static_cast<double>(p); },
     [](const V& v) { return v.P1_TB.TB; }},
    {"TrackBar2", &V::P2_TB, 1, 36, 1,
     "Label10", "Temperature T2 ", ShownNumber::position,
     "Last changed paramereter is T2", true,
     [](int p) { return static_cast<double>(p); },
     [](const V& v) { return v.P2_TB.TB; }},
    {"TrackBar3", &V::P3_TB, 1, 37, 1,
     "Label11", "Temperature T3 ", ShownNumber::position,
     "Last changed paramereter is T3", true,
     [](int p) { return static_cast<double>(p); },
     [](const V& v) { return v.P3_TB.TB; }},
    {"TrackBar4", &V::P4_TB, 1, 38, 1,
     "Label12", "Maximum temperature T4 ", ShownNumber::position,
     "Last changed paramereter is T4", true,
     [](int p) { return static_cast<double>(p); },
     [](const V& v) { return v.P4_TB.TB; }},
    // Critical growth rate, 0.01 per step.
    {"TrackBar5", &V::PC1_TB, 1, 20, 1,
     "Label13", "Critical growth rate Vcr ",
     ShownNumber::slider_variable, "Last changed paramereter is Vcr", true,
     [](int p) { return p / 100.0; },
     [](const V& v) { return (v.PC1_TB.TB + 0.001) * 100; }},
    // Temperature sum that starts growth, 40 to 200 degree-days in steps of 1.
    {"TrackBar6", &V::P22_TB, 1, 161, 1,
     "Label14", "Temperature sum Tbeg ", ShownNumber::slider_variable,
     "Last changed paramereter is Tbeg", true,
     [](int p) { return static_cast<double>((p - 1) + 40); },
     [](const V& v) { return (v.P22_TB.TB - 40) + 1; }},
    // Soil moisture thresholds, relative to saturated soil.
    {"TrackBar7", &V::P17_TB, 0, 80, 1,
     "Label15", "Minimum soil moisture for tree growth, relative to saturated soil W1 ",
     ShownNumber::slider_variable, "Last changed paramereter is W1", true,
     [](int p) { return p * 0.0025; },
     [](const V& v) { return (v.P17_TB.TB + 0.001) / 0.0025; }},
    {"TrackBar8", &V::P18_TB, 4, 40, 4,
     "Label16", "Soil moisture W2 ", ShownNumber::slider_variable,
     "Last changed paramereter is W2", true,
     [](int p) { return p * 0.025; },
     [](const V& v) { return (v.P18_TB.TB + 0.001) / 0.025; }},
    {"TrackBar9", &V::P19_TB, 1, 37, 1,
     "Label17", "Soil moisture W3 ", ShownNumber::slider_variable,
     "Last changed paramereter is W3", true,
     [](int p) { return ((p - 1) * 25 + 100) / 1000.0; },
     [](const V& v) { return (((v.P19_TB.TB + 0.001) * 1000) - 100) / 25 + 1; }},
    {"TrackBar10", &V::P5_TB, 1, 37, 1,
     "Label18", "Soil moisture W4 ", ShownNumber::slider_variable,
     "Last changed paramereter is W4", true,
     [](int p) { return ((p - 1) * 25) / 1000.0 + 0.3; },
     [](const V& v) { return std::trunc(((v.P5_TB.TB + 0.001) - 0.3) * 40) + 1; }},
    // Drainage rate per day.
    {"TrackBar11", &V::P21_TB, 0, 10, 1,
     "Label19", "the rate of drenage water from soil q ",
     ShownNumber::slider_variable, "Last changed paramereter is q", true,
     [](int p) { return p / 1000.0; },
     [](const V& v) { return (v.P21_TB.TB + 0.0001) * 1000; }},
    {"TrackBar12", &V::P10_TB, 1, 39, 1,
     "Label20", "Initial soil moisture W0 ",
     ShownNumber::slider_variable, "Last changed paramereter is W0", true,
     [](int p) { return (p + 1.0) * 0.025; },
     [](const V& v) { return ((v.P10_TB.TB + 0.001) / 0.025) - 1; }},
    // Interception and transpiration. A change writes C1..C3 with a Latin C, although the
    // captions at program start have a Cyrillic Es there.
    {"TrackBar13", &V::P16_TB, 1, 100, 1,
     "Label21", "Fraction of precip. penetrating soil (not caught by crown) C1 ",
     ShownNumber::slider_variable, "Last changed paramereter is C1", true,
     [](int p) { return p / 100.0; },
     [](const V& v) { return (v.P16_TB.TB + 0.001) * 100; }},
    {"TrackBar14", &V::P14_TB, 1, 401, 1,
     "Label22", "First coefficient for calculation of transpiration C2 ", ShownNumber::slider_variable,
     "Last changed paramereter is C2", true,
     [](int p) { return (p - 1) * 0.0025; },
     [](const V& v) { return ((v.P14_TB.TB + 0.001) / 0.0025) + 1; }},
    {"TrackBar15", &V::P15_TB, 0, 200, 1,
     "Label23", "Second coefficient for calculation of transpiration C3 ", ShownNumber::slider_variable,
     "Last changed paramereter is C3", true,
     [](int p) { return p * 0.005; },
     [](const V& v) { return (v.P15_TB.TB + 0.001) / 0.005; }},
    // Soil thaw.
    {"TrackBar16", &V::P7_TB, 1, 10, 1,
     "Label24", "Sum of temperature for start soil melting Tm ", ShownNumber::slider_variable,
     "Last changed paramereter is Tm", true,
     [](int p) { return static_cast<double>(p * 10); },
     [](const V& v) { return v.P7_TB.TB / 10; }},
    {"TrackBar17", &V::P8_TB, 1, 20, 1,
     "Label25", "First coefficient of soil melting Sm1 ",
     ShownNumber::slider_variable, "Last changed paramereter is Sm1", true,
     [](int p) { return static_cast<double>(p); },
     [](const V& v) { return v.P8_TB.TB; }},
    {"TrackBar18", &V::P9_TB, 1, 38, 1,
     "Label26", "Second coefficient of soil melting Sm2 ", ShownNumber::slider_variable,
     "Last changed paramereter is Sm2", true,
     [](int p) { return (p + 1.0) * 0.0005; },
     [](const V& v) { return (v.P9_TB.TB / 0.0005) - 1; }},
    // Precipitation that saturates the soil, mm per day.
    {"TrackBar19", &V::P11_TB, 20, 100, 20,
     "Label27", "Maximum daily precipitation for saturated soil Pmax ", ShownNumber::position,
     "Last changed paramereter is Pmax", true,
     [](int p) { return static_cast<double>(p); },
     [](const V& v) { return v.P11_TB.TB; }},
    // Root depth in mm, 50 per step; the position is the whole millimetres divided by 50.
    {"TrackBar20", &V::P13_TB, 1, 50, 1,
     "Label28", "Root depth ", ShownNumber::position_times_50,
     "Last changed paramereter is Root depth", true,
     [](int p) { return static_cast<double>(p * 50); },
     [](const V& v) { return std::trunc(std::trunc(v.P13_TB.TB) / 50); }},
    // Days over which the temperature sum that starts growth is taken.
    {"TrackBar21", &V::K9_TB, 5, 15, 5,
     "Label6", "The period of sum temp. to start growth ", ShownNumber::slider_variable,
     "The period of sum temp. to start growth", true,
     [](int p) { return static_cast<double>(p); },
     [](const V& v) { return v.K9_TB.TB + 0.001; }},
    // Solar modification of the day-length factor, 0.6 to 1.
    {"TrackBar25", &V::P31_TB, 0, 40, 40,
     "Label3", "Coefficient for solar modification ",
     ShownNumber::slider_variable, "", false,
     [](int p) { return p * 0.01 + 0.6; },
     [](const V& v) { return ((v.P31_TB.TB - 0.6) * 100) + 0.001; }},
}};
// clang-format on

// In kSliders' order (see model/parameters.h for each slot's meaning and unit).
// clang-format off
constexpr std::array<SliderWords, kSliderCount> kWords{{
    {"T1", " \u00b0C"}, {"T2", " \u00b0C"}, {"T3", " \u00b0C"}, {"T4", " \u00b0C"},
    {"Vcr", ""}, {"Tbeg", " \u00b0C\u00b7d"}, {"W1", ""}, {"W2", ""}, {"W3", ""}, {"W4", ""},
    {"q", " /d"}, {"W0", ""}, {"C1", ""}, {"C2", " mm"}, {"C3", " /\u00b0C"},
    {"Tm", " \u00b0C\u00b7d"}, {"Sm1", " mm/\u00b0C"}, {"Sm2", " /mm"}, {"Pmax", " mm/d"},
    {"Root depth", " mm"}, {"Tsum days", " d"}, {"Solar coef.", ""},
}};
// clang-format on

const SliderWords& slider_words(std::size_t i) {
  return kWords.at(i);
}

int stored_decimals(const SliderSpec& s) {
  switch (binding_of(s).array) {
    case SlotArray::P:
      return 4;
    case SlotArray::PC:
      return 2;
    case SlotArray::K:
      return 0;
  }
  return 4;
}

std::string slider_value_text(std::size_t i, double value, char decimal_separator) {
  std::string text = fmt::format("{:.{}f}", value, stored_decimals(kSliders.at(i)));
  if (text.find('.') != std::string::npos) {
    while (text.back() == '0') text.pop_back();
    if (text.back() == '.') text.pop_back();
  }
  if (text == "-0") text = "0";
  std::replace(text.begin(), text.end(), '.', decimal_separator);
  return text;
}

std::string slider_value_with_unit(std::size_t i, double value, char decimal_separator) {
  return slider_value_text(i, value, decimal_separator) + std::string(kWords.at(i).unit);
}

std::size_t slider_of(const SliderBinding& binding) {
  for (std::size_t i = 0; i < kSliders.size(); ++i) {
    if (kSliders[i].variable == binding.member) return i;
  }
  throw Error(fmt::format("{} has no slider", binding.name));
}

const SliderSpec* find_slider(std::string_view name) {
  const auto it = std::find_if(kSliders.begin(), kSliders.end(),
                               [name](const SliderSpec& s) { return s.name == name; });
  return it == kSliders.end() ? nullptr : &*it;
}

const SliderBinding& binding_of(const SliderSpec& slider) {
  for (const SliderBinding& b : kSliderBindings) {
    if (b.member == slider.variable) return b;
  }
  throw Error(fmt::format("{} moves no parameter slot", slider.name));
}

int position_after_run(const SliderSpec& slider, const SliderValues& values) {
  return clamp_position(slider.position_of(values), slider.range());
}

int nearest_position(const SliderSpec& slider, double value) {
  // Measured against the values the positions themselves give, not by inverting the
  // formulas, so that a value on the grid finds its own position whatever its last bit;
  // a few hundred positions at most.
  int best = slider.min;
  double best_distance = std::fabs(slider.from_position(slider.min) - value);
  for (int p = slider.min + 1; p <= slider.max; ++p) {
    const double distance = std::fabs(slider.from_position(p) - value);
    if (distance < best_distance) {
      best = p;
      best_distance = distance;
    }
  }
  return best;
}

std::string slider_caption(std::size_t i, double value, char decimal_separator) {
  return std::string(kSliders.at(i).caption_text) +
         slider_value_with_unit(i, value, decimal_separator);
}

std::string previous_value_tip(std::size_t i, double previous, char decimal_separator) {
  return fmt::format("The previous run used {} = {}", kWords.at(i).name,
                     slider_value_with_unit(i, previous, decimal_separator));
}

}  // namespace lignara::ui
