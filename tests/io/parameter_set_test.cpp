#include "io/parameter_set.h"

#include <gtest/gtest.h>

#include <cmath>
#include <iterator>
#include <limits>
#include <string_view>

namespace lignara {
namespace {

// Which slot each slider variable stands for, in the order in which a run applies them.
// Written out here rather than taken from kSliderBindings, so that a wrong or misplaced
// row there fails these tests instead of being taken as the truth.
struct ExpectedBinding {
  std::string_view name;
  SliderValue SliderValues::*member;
  SlotArray array;
  int index;
};

constexpr ExpectedBinding kExpectedBindings[] = {
    {"P1_TB", &SliderValues::P1_TB, SlotArray::P, 1},
    {"P2_TB", &SliderValues::P2_TB, SlotArray::P, 2},
    {"P3_TB", &SliderValues::P3_TB, SlotArray::P, 3},
    {"P4_TB", &SliderValues::P4_TB, SlotArray::P, 4},
    {"P5_TB", &SliderValues::P5_TB, SlotArray::P, 5},
    {"P7_TB", &SliderValues::P7_TB, SlotArray::P, 7},
    {"P8_TB", &SliderValues::P8_TB, SlotArray::P, 8},
    {"P9_TB", &SliderValues::P9_TB, SlotArray::P, 9},
    {"P10_TB", &SliderValues::P10_TB, SlotArray::P, 10},
    {"P11_TB", &SliderValues::P11_TB, SlotArray::P, 11},
    {"P13_TB", &SliderValues::P13_TB, SlotArray::P, 13},
    {"P14_TB", &SliderValues::P14_TB, SlotArray::P, 14},
    {"P15_TB", &SliderValues::P15_TB, SlotArray::P, 15},
    {"P16_TB", &SliderValues::P16_TB, SlotArray::P, 16},
    {"P17_TB", &SliderValues::P17_TB, SlotArray::P, 17},
    {"P18_TB", &SliderValues::P18_TB, SlotArray::P, 18},
    {"P19_TB", &SliderValues::P19_TB, SlotArray::P, 19},
    {"P21_TB", &SliderValues::P21_TB, SlotArray::P, 21},
    {"P22_TB", &SliderValues::P22_TB, SlotArray::P, 22},
    {"PC1_TB", &SliderValues::PC1_TB, SlotArray::PC, 1},
    {"P31_TB", &SliderValues::P31_TB, SlotArray::P, 31},
    {"K9_TB", &SliderValues::K9_TB, SlotArray::K, 9},
};

// The slot a binding names, as a real (K[9] holds a whole number).
double slot(const ParameterSet& set, const ExpectedBinding& b) {
  switch (b.array) {
    case SlotArray::P:
      return set.P[b.index];
    case SlotArray::PC:
      return set.PC[b.index];
    case SlotArray::K:
      return static_cast<double>(set.K[b.index]);
  }
  return 0.0;
}

bool has_slider(SlotArray array, int index) {
  for (const ExpectedBinding& b : kExpectedBindings) {
    if (b.array == array && b.index == index) return true;
  }
  return false;
}

// A set as read from a file: every slot has a value of its own.
ParameterSet file_set() {
  ParameterSet s;
  for (int i = 1; i <= 31; ++i) s.P[i] = 100.0 + i;
  for (int i = 1; i <= 20; ++i) s.K[i] = 200 + i;
  for (int i = 1; i <= 10; ++i) s.KC[i] = 300.0 + i;
  for (int i = 1; i <= 20; ++i) s.PC[i] = 400.0 + i;
  for (int i = 1; i <= 10; ++i) s.PS[i] = 500.0 + i;
  for (int i = 1; i <= 10; ++i) s.KS[i] = 600 + i;
  return s;
}

TEST(RoundHalfEven, NearestWholeNumberHalvesToEven) {
  struct Case {
    double value;
    std::int32_t expected;
  };
  const Case cases[] = {
      {2.5, 2},
      {3.5, 4},
      {-2.5, -2},
      {-3.5, -4},
      {0.5, 0},
      {6.4999, 6},
      {6.5001, 7},
      {7.0, 7},
      {-0.4, 0},
      {1e12, std::numeric_limits<std::int32_t>::max()},
      {-1e12, std::numeric_limits<std::int32_t>::min()},
      {std::nan(""), 0},
  };
  for (const auto& c : cases) EXPECT_EQ(round_half_even(c.value), c.expected) << c.value;
}

TEST(SliderBindings, EachSliderVariableStandsForItsSlotInTheRunsOrder) {
  ASSERT_EQ(kSliderBindings.size(), std::size(kExpectedBindings));
  for (std::size_t n = 0; n < kSliderBindings.size(); ++n) {
    const SliderBinding& got = kSliderBindings[n];
    const ExpectedBinding& want = kExpectedBindings[n];
    SCOPED_TRACE(testing::Message() << "binding " << n << ", expected " << want.name);
    EXPECT_EQ(got.name, want.name);
    EXPECT_TRUE(got.member == want.member) << got.name << " reads another slider variable";
    EXPECT_EQ(got.array, want.array);
    EXPECT_EQ(got.index, want.index);
  }
}

TEST(SliderValues, OnlyFlaggedSlotsTakeTheirSliderThenAllFollowTheRun) {
  // Every other slider is flagged; each slider variable differs from its slot's file value
  // and from every other slider variable.
  SliderValues sliders;
  for (std::size_t n = 0; n < std::size(kExpectedBindings); ++n) {
    SliderValue& s = sliders.*kExpectedBindings[n].member;
    s.TB = 1000.0 + static_cast<double>(n);
    s.L = n % 2 == 0;
    s.PREV = -1.0;
  }
  sliders.K9_TB.TB = 8.5;  // K9_TB (last binding, odd position) is flagged separately
  sliders.K9_TB.L = true;
  const SliderValues before = sliders;

  const ParameterSet from_file = file_set();
  ParameterSet set = from_file;
  apply_slider_values(set, sliders, 0);
  for (const ExpectedBinding& b : kExpectedBindings) {
    if (b.array == SlotArray::K) continue;
    const SliderValue& s = sliders.*b.member;
    EXPECT_EQ(slot(set, b), s.L ? s.TB : slot(from_file, b)) << b.name;
  }
  EXPECT_EQ(set.K[9], 8);  // 8.5 goes to the even 8
  EXPECT_EQ(set.K[1], 0);  // the check box, not the file's 201
  // Slots without a slider are as read.
  EXPECT_EQ(set.P[6], from_file.P[6]);
  EXPECT_EQ(set.P[12], from_file.P[12]);
  EXPECT_EQ(set.PC[2], from_file.PC[2]);
  EXPECT_EQ(set.K[2], from_file.K[2]);
  EXPECT_EQ(set.KS, from_file.KS);
  for (int i = 1; i <= ARRAY30::size(); ++i) {
    if (has_slider(SlotArray::P, i)) continue;
    EXPECT_EQ(set.P[i], from_file.P[i]) << "P[" << i << "]";
  }
  for (int i = 1; i <= REAL20::size(); ++i) {
    if (has_slider(SlotArray::PC, i)) continue;
    EXPECT_EQ(set.PC[i], from_file.PC[i]) << "PC[" << i << "]";
  }
  for (int i = 2; i <= INTEGER20::size(); ++i) {  // K[1] is the check box
    if (has_slider(SlotArray::K, i)) continue;
    EXPECT_EQ(set.K[i], from_file.K[i]) << "K[" << i << "]";
  }
  EXPECT_EQ(set.KC, from_file.KC);
  EXPECT_EQ(set.PS, from_file.PS);

  write_back_slider_values(set, sliders);
  for (const ExpectedBinding& b : kExpectedBindings) {
    const SliderValue& s = sliders.*b.member;
    const SliderValue& old = before.*b.member;
    EXPECT_EQ(s.TB, slot(set, b)) << b.name;
    EXPECT_EQ(s.L, old.L) << b.name;        // flags stay as they are
    EXPECT_EQ(s.PREV, old.PREV) << b.name;  // previous values wait for the run's end
  }
  EXPECT_EQ(sliders.K9_TB.TB, 8.0);
  EXPECT_EQ(sliders.P2_TB.TB, from_file.P[2]);  // unflagged: follows the file
}

TEST(SliderValues, K1AlwaysReplacesTheFileValue) {
  for (std::int32_t K1 : {0, 1}) {
    for (std::int32_t in_file : {0, 1, 7}) {
      ParameterSet set;
      set.K[1] = in_file;
      SliderValues sliders;
      EXPECT_EQ(prepare_run_set(set, sliders, K1).K_RES[1], K1);
      EXPECT_EQ(set.K[1], K1);
    }
  }
}

TEST(OrderTemperatures, OnePassFromT1ToT4) {
  struct Case {
    double in[4];
    double out[4];
  };
  const Case cases[] = {
      {{10, 8, 9, 30}, {10, 11, 12, 30}},
      {{10, 10, 9, 30}, {10, 10, 11, 30}},  // equal values are left alone
      {{5, 9, 9, 9}, {5, 9, 9, 9}},
      {{5, 10, 22, 32}, {5, 10, 22, 32}},
      {{40, 8, 9, 30}, {40, 41, 42, 43}},  // each test sees the value set before it
      {{1, 2, 3, 2.5}, {1, 2, 3, 4}},
      {{-5, -5.5, 0, 0}, {-5, -4, 0, 0}},
  };
  for (const auto& c : cases) {
    ParameterSet set;
    for (int i = 1; i <= 4; ++i) set.P[i] = c.in[i - 1];
    order_temperatures(set);
    for (int i = 1; i <= 4; ++i) EXPECT_EQ(set.P[i], c.out[i - 1]) << "P[" << i << "]";
  }
}

TEST(RunSet, OrderingChangesTheRunButNotTheSliders) {
  // T1 moved by its slider to 10, above the file's T2 = 8 and T3 = 9.
  ParameterSet set;
  set.P[1] = 5;
  set.P[2] = 8;
  set.P[3] = 9;
  set.P[4] = 30;
  SliderValues sliders;
  sliders.P1_TB = {10.0, 0.0, true};
  const ResultSet result = prepare_run_set(set, sliders, 1);
  EXPECT_EQ(set.P[2], 11.0);
  EXPECT_EQ(set.P[3], 12.0);
  EXPECT_EQ(set.P[4], 30.0);
  EXPECT_EQ(result.P_RES[2], 11.0);
  EXPECT_EQ(result.P_RES[3], 12.0);
  EXPECT_EQ(sliders.P1_TB.TB, 10.0);
  EXPECT_EQ(sliders.P2_TB.TB, 8.0);
  EXPECT_EQ(sliders.P3_TB.TB, 9.0);

  record_previous_values(set, sliders);
  EXPECT_EQ(sliders.P2_TB.PREV, 11.0);
  EXPECT_EQ(sliders.P3_TB.PREV, 12.0);
}

TEST(RunSet, ResultSetCopiesTheRunWithPc16FromKc8) {
  ParameterSet set = file_set();
  take_PC16_from_KC8(set);
  SliderValues sliders;
  sliders.PC1_TB = {0.07, 0.0, true};
  const ResultSet r = prepare_run_set(set, sliders, 1);
  EXPECT_EQ(r.PC_RES[16], 308.0);  // KC[8]
  EXPECT_EQ(r.PC_RES[1], 0.07);
  EXPECT_EQ(r.P_RES, set.P);
  EXPECT_EQ(r.PC_RES, set.PC);
  EXPECT_EQ(r.K_RES, set.K);
  EXPECT_EQ(r.KC_RES, set.KC);
  EXPECT_EQ(r.PS_RES, set.PS);
  for (int i = 1; i <= 10; ++i) EXPECT_EQ(r.KS_RES[i], 600.0 + i);
}

TEST(RunSet, PreviousValuesAreTheRunsExceptTheStartingSoilMoisture) {
  ParameterSet set = file_set();
  SliderValues sliders;
  sliders.K9_TB = {6.5, 0.0, true};
  sliders.P31_TB = {0.9, 0.0, true};
  prepare_run_set(set, sliders, 0);
  // The seasons carry soil moisture and snow forward in the run's set.
  set.P[10] = 0.17;
  set.P[23] = 12.0;
  record_previous_values(set, sliders);

  for (const ExpectedBinding& b : kExpectedBindings) {
    if (b.member == &SliderValues::P10_TB) continue;
    EXPECT_EQ((sliders.*b.member).PREV, slot(set, b)) << b.name;
  }
  EXPECT_EQ(sliders.P10_TB.PREV, 110.0);  // the moisture the run started from
  EXPECT_EQ(sliders.K9_TB.PREV, 6.0);
  EXPECT_EQ(sliders.P31_TB.PREV, 0.9);
}

}  // namespace
}  // namespace lignara
