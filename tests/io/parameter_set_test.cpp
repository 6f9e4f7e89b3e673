#include "io/parameter_set.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace lignara {
namespace {

double& slot(ParameterSet& set, const SliderBinding& b) {
  return b.array == SlotArray::P ? set.P[b.index] : set.PC[b.index];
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

TEST(SliderValues, OnlyFlaggedSlotsTakeTheirSliderThenAllFollowTheRun) {
  // Every other slider is flagged; each slider variable differs from its slot's file value.
  SliderValues sliders;
  for (std::size_t n = 0; n < kSliderBindings.size(); ++n) {
    SliderValue& s = sliders.*kSliderBindings[n].member;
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
  for (std::size_t n = 0; n < kSliderBindings.size(); ++n) {
    const SliderBinding& b = kSliderBindings[n];
    if (b.array == SlotArray::K) continue;
    ParameterSet file_copy = from_file;
    const double expected = (sliders.*b.member).L ? (sliders.*b.member).TB : slot(file_copy, b);
    EXPECT_EQ(slot(set, b), expected) << b.name;
  }
  EXPECT_EQ(set.K[9], 8);  // 8.5 goes to the even 8
  EXPECT_EQ(set.K[1], 0);  // the check box, not the file's 201
  // Slots without a slider are as read.
  EXPECT_EQ(set.P[6], from_file.P[6]);
  EXPECT_EQ(set.P[12], from_file.P[12]);
  EXPECT_EQ(set.PC[2], from_file.PC[2]);
  EXPECT_EQ(set.K[2], from_file.K[2]);
  EXPECT_EQ(set.KS, from_file.KS);

  write_back_slider_values(set, sliders);
  for (const SliderBinding& b : kSliderBindings) {
    const SliderValue& s = sliders.*b.member;
    const SliderValue& old = before.*b.member;
    const double in_run = b.array == SlotArray::K ? set.K[b.index] : slot(set, b);
    EXPECT_EQ(s.TB, in_run) << b.name;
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

  for (const SliderBinding& b : kSliderBindings) {
    const double expected = b.array == SlotArray::K    ? set.K[b.index]
                            : b.array == SlotArray::PC ? set.PC[b.index]
                                                       : set.P[b.index];
    if (b.index == 10 && b.array == SlotArray::P) continue;
    EXPECT_EQ((sliders.*b.member).PREV, expected) << b.name;
  }
  EXPECT_EQ(sliders.P10_TB.PREV, 110.0);  // the moisture the run started from
  EXPECT_EQ(sliders.K9_TB.PREV, 6.0);
  EXPECT_EQ(sliders.P31_TB.PREV, 0.9);
}

}  // namespace
}  // namespace lignara
