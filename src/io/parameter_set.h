#pragma once
// The parameter set of the growth model: six arrays of 101 slots in all, the result set
// that "SAVE RESULT" writes, and the 22 slider-bound values.

#include <array>
#include <cstdint>
#include <string_view>

#include "base/array1.h"
#include "model/parameters.h"

namespace lignara {

// The run's own copy of the six arrays, filled from the parameter file.
struct ParameterSet {
  ARRAY30 P;     // P[1]..P[31], reals
  INTEGER20 K;   // K[1]..K[20], whole numbers
  REAL10 KC;     // KC[1]..KC[10]
  REAL20 PC;     // PC[1]..PC[20]; PC[1] is Vcr
  REAL10 PS;     // PS[1]..PS[10]
  INTEGER10 KS;  // KS[1]..KS[10], whole numbers

  friend bool operator==(const ParameterSet&, const ParameterSet&) = default;
};

// The set that the last run used, as it is saved. KS_RES holds the whole numbers of KS
// as reals.
struct ResultSet {
  ARRAY30 P_RES;
  REAL20 PC_RES;
  INTEGER20 K_RES;
  REAL10 KC_RES;
  REAL10 PS_RES;
  REAL10 KS_RES;

  friend bool operator==(const ResultSet&, const ResultSet&) = default;
};

// One slider-bound parameter: the slider variable (..._TB), its value in the last
// completed run (..._TB_PREV) and its changed flag (..._TB_L). Once set, the flag stays
// set for the program's life and every run uses the slider variable for that slot.
struct SliderValue {
  double TB = 0.0;
  double PREV = 0.0;
  bool L = false;

  friend bool operator==(const SliderValue&, const SliderValue&) = default;
};

struct SliderValues {
  SliderValue P1_TB, P2_TB, P3_TB, P4_TB, P5_TB;
  SliderValue P7_TB, P8_TB, P9_TB, P10_TB, P11_TB;
  SliderValue P13_TB, P14_TB, P15_TB, P16_TB, P17_TB, P18_TB, P19_TB;
  SliderValue P21_TB, P22_TB;
  SliderValue PC1_TB;
  SliderValue P31_TB;  // its flag is the model's SOLARMOD_TB_L
  SliderValue K9_TB;   // a real holding a whole number

  friend bool operator==(const SliderValues&, const SliderValues&) = default;
};

enum class SlotArray { P, PC, K };

// Which slot a slider variable stands for, and the range of values its slider covers
// (the values at the slider's two ends, in the slot's unit).
struct SliderBinding {
  SliderValue SliderValues::*member;
  SlotArray array;
  int index;
  std::string_view name;  // the slider variable's name, e.g. "P1_TB"
  double min;
  double max;
};

// In the order in which a run applies them.
inline constexpr std::array<SliderBinding, 22> kSliderBindings{{
    {&SliderValues::P1_TB, SlotArray::P, kT1, "P1_TB", 1, 35},
    {&SliderValues::P2_TB, SlotArray::P, kT2, "P2_TB", 1, 36},
    {&SliderValues::P3_TB, SlotArray::P, kT3, "P3_TB", 1, 37},
    {&SliderValues::P4_TB, SlotArray::P, kT4, "P4_TB", 1, 38},
    {&SliderValues::P5_TB, SlotArray::P, kW4, "P5_TB", 0 / 1000.0 + 0.3, 900 / 1000.0 + 0.3},
    {&SliderValues::P7_TB, SlotArray::P, kTm, "P7_TB", 10, 100},
    {&SliderValues::P8_TB, SlotArray::P, kSm1, "P8_TB", 1, 20},
    {&SliderValues::P9_TB, SlotArray::P, kSm2, "P9_TB", 2.0 * 0.0005, 39.0 * 0.0005},
    {&SliderValues::P10_TB, SlotArray::P, kW0, "P10_TB", 2.0 * 0.025, 40.0 * 0.025},
    {&SliderValues::P11_TB, SlotArray::P, kPmax, "P11_TB", 20, 100},
    {&SliderValues::P13_TB, SlotArray::P, kRootDepth, "P13_TB", 50, 2500},
    {&SliderValues::P14_TB, SlotArray::P, kC2, "P14_TB", 0 * 0.0025, 400 * 0.0025},
    {&SliderValues::P15_TB, SlotArray::P, kC3, "P15_TB", 0 * 0.005, 200 * 0.005},
    {&SliderValues::P16_TB, SlotArray::P, kC1, "P16_TB", 1 / 100.0, 100 / 100.0},
    {&SliderValues::P17_TB, SlotArray::P, kW1, "P17_TB", 0 * 0.0025, 80 * 0.0025},
    {&SliderValues::P18_TB, SlotArray::P, kW2, "P18_TB", 4 * 0.025, 40 * 0.025},
    {&SliderValues::P19_TB, SlotArray::P, kW3, "P19_TB", 100 / 1000.0, 1000 / 1000.0},
    {&SliderValues::P21_TB, SlotArray::P, kCd, "P21_TB", 0 / 1000.0, 10 / 1000.0},
    {&SliderValues::P22_TB, SlotArray::P, kTbeg, "P22_TB", 40, 200},
    {&SliderValues::PC1_TB, SlotArray::PC, kVcr, "PC1_TB", 1 / 100.0, 20 / 100.0},
    {&SliderValues::P31_TB, SlotArray::P, kSolar, "P31_TB", 0 * 0.01 + 0.6, 40 * 0.01 + 0.6},
    {&SliderValues::K9_TB, SlotArray::K, kTempSumDays, "K9_TB", 5, 15},
}};

// The binding of a slider variable name such as "P1_TB"; nullptr for any other name.
const SliderBinding* find_slider_binding(std::string_view name);

// The slot a slider stands for, as a real (K[9] is a whole number).
double slot_value(const ParameterSet& set, const SliderBinding& binding);
// Sets the slot a slider stands for; K[9] takes the value rounded half to even.
void set_slot_value(ParameterSet& set, const SliderBinding& binding, double value);

// The steps that turn the set read from a parameter file into the set a run uses. A run
// calls them in this order: take_PC16_from_KC8 right after reading the file, then (after
// the chronology has been read) apply_slider_values, write_back_slider_values,
// order_temperatures and make_result_set (or prepare_run_set, which does those four), and
// record_previous_values once the run has completed.

// PC[16] always carries KC[8], so the saved PC[16] equals KC[8].
void take_PC16_from_KC8(ParameterSet& set);

// Every slot whose slider has been moved takes the slider variable; K[9] takes K9_TB
// rounded to the nearest whole number, halves to even. Then K[1] := K1, the soil-melting
// check box, whatever the file held.
void apply_slider_values(ParameterSet& set, const SliderValues& sliders, std::int32_t K1);

// Every slider variable takes its slot's current value (K9_TB takes K[9] as a real): an
// untouched slider follows the file, a moved one keeps its own value.
void write_back_slider_values(const ParameterSet& set, SliderValues& sliders);

// Keeps the four cardinal temperatures of the growth response rising: a threshold below
// the one before is lifted to that one + 1 degree, in one pass from T1 to T4. Equal
// values are left alone. Done after the write-back, so the sliders keep what the user set.
void order_temperatures(ParameterSet& set);

// The result set of a run: a copy of its set, with KS as reals.
ResultSet make_result_set(const ParameterSet& set);

// apply_slider_values, write_back_slider_values, order_temperatures and make_result_set,
// in that order; returns the result set.
ResultSet prepare_run_set(ParameterSet& set, SliderValues& sliders, std::int32_t K1);

// At the end of a completed run, every previous value takes the value its slot had in the
// run (`set` is the run's set). P10_TB_PREV takes P10_TB instead: the run's P[10] holds the
// soil moisture carried from season to season, while the slider stands for the starting
// moisture.
void record_previous_values(const ParameterSet& set, SliderValues& sliders);

// A real rounded to the nearest whole number, halves to the even one, independent of the
// floating-point rounding mode; saturates at the limits of a 32-bit integer (NaN gives 0).
std::int32_t round_half_even(double value);

}  // namespace lignara
