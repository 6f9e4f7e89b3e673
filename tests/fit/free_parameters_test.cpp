/*
 * Checks the path from the text of --free to a parameter set a run can use. Parsing turns the
 * items into a list of parameters with bounds, or refuses them with an exact message; without
 * items, a default list is used that leaves out sliders already fixed. A ParameterSpace then joins
 * such a list with a base set of fixed values, tightens the bounds against fixed neighbours and
 * maps points of its box to sets whose thresholds are in order. The tests take these stages in
 * turn and end with bounds that no ordered set can meet.
 */
#include "fit/free_parameters.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "base/error.h"
#include "model/parameters.h"
#include "test_util.h"

namespace lignara {
namespace {

// The order of the list is kept, so comparisons with this result check the order of the parameters
// as well as their presence.
std::vector<std::string> names(const std::vector<FreeParameter>& free) {
  std::vector<std::string> v;
  for (const auto& p : free) v.emplace_back(p.binding->name);
  return v;
}

// Marks sliders as given with --set by raising their L flag; their values stay at the default. The
// binding found is dereferenced at once, so each name must be a known slider.
SliderValues fixed(std::initializer_list<const char*> set_names) {
  SliderValues sliders;
  for (const char* n : set_names) (sliders.*(find_slider_binding(n)->member)).L = true;
  return sliders;
}

TEST(FreeParameters, DefaultsAreTheSlidersTheRunUses) {
  const std::vector<std::string> without{"P1_TB",  "P2_TB",  "P3_TB",  "P4_TB",  "P5_TB",
                                         "P10_TB", "P11_TB", "P13_TB", "P14_TB", "P15_TB",
                                         "P16_TB", "P17_TB", "P18_TB", "P19_TB", "P21_TB",
                                         "P22_TB", "PC1_TB", "K9_TB"};
  EXPECT_EQ(names(default_free_parameters(false, {})), without);
  // The flag adds four names to the eighteen above: P7_TB, P8_TB, P9_TB and P31_TB.
  EXPECT_EQ(default_free_parameters(true, {}).size(), 22u);
  // A value given with --set stays where it was put.
  const auto some = names(default_free_parameters(true, fixed({"P1_TB", "P31_TB"})));
  // 22 less the two fixed ones. P31_TB is in the list only with the flag set, so its absence here
  // is due to the fixing.
  EXPECT_EQ(some.size(), 20u);
  EXPECT_EQ(std::count(some.begin(), some.end(), "P1_TB"), 0);
  EXPECT_EQ(std::count(some.begin(), some.end(), "P31_TB"), 0);
  for (const auto& p : default_free_parameters(true, {})) {
    EXPECT_EQ(p.lo, p.binding->min) << p.binding->name;
    EXPECT_EQ(p.hi, p.binding->max) << p.binding->name;
  }
}

TEST(FreeParameters, ParsesNamesAndNarrowedBounds) {
  // Items may be split by commas within one value or spread over several values; the result runs
  // through them in the order written.
  const auto free = parse_free_parameters({"P1_TB=2:8,P22_TB", "K9_TB=6.5:12.2"}, {});
  ASSERT_EQ(names(free), (std::vector<std::string>{"P1_TB", "P22_TB", "K9_TB"}));
  EXPECT_EQ(free[0].lo, 2.0);
  EXPECT_EQ(free[0].hi, 8.0);
  // An item without bounds gets the slider's whole range.
  EXPECT_EQ(free[1].lo, 40.0);
  EXPECT_EQ(free[1].hi, 200.0);
  // A whole number's bounds are the whole numbers inside them.
  EXPECT_TRUE(free[2].whole());
  // The lower bound is rounded up and the upper one down, 6.5 to 7 and 12.2 to 12, so rounding
  // never leaves the interval asked for.
  EXPECT_EQ(free[2].lo, 7.0);
  EXPECT_EQ(free[2].hi, 12.0);
  // The slider's own ends are inside its range.
  EXPECT_NO_THROW(parse_free_parameters({"P5_TB=0.3:1.2", "P9_TB=0.001:0.0195"}, {}));
}

TEST(FreeParameters, RefusesBadItemsWithTheirMessage) {
  struct Case {
    std::vector<std::string> values;
    const char* set;  // a name fixed with --set, or nullptr
    std::string message;
  };
  const std::string all_names =
      "P1_TB, P2_TB, P3_TB, P4_TB, P5_TB, P7_TB, P8_TB, P9_TB, P10_TB, P11_TB, P13_TB, P14_TB, "
      "P15_TB, P16_TB, P17_TB, P18_TB, P19_TB, P21_TB, P22_TB, PC1_TB, P31_TB, K9_TB";
  // Each message quotes the single item at fault, not the whole value it came in. K9_TB=7.2:7.8
  // fails because rounding inwards gives 8 as the lower and 7 as the upper bound. The repeated
  // P1_TB is caught although its two mentions stand in different values.
  const Case cases[] = {
      {{"P1_TB,T2"}, nullptr, "--free \"T2\": unknown name \"T2\"; the names are " + all_names},
      {{"P1_TB,"}, nullptr, "--free \"\": unknown name \"\"; the names are " + all_names},
      {{"p1_tb"}, nullptr, "--free \"p1_tb\": unknown name \"p1_tb\"; the names are " + all_names},
      {{"P1_TB=5"}, nullptr, "--free \"P1_TB=5\": expected NAME=LO:HI, for example P1_TB=2:8"},
      {{"P1_TB=a:5"}, nullptr, "--free \"P1_TB=a:5\": \"a\" is not a number"},
      // A decimal comma ends the item: what follows is read as the next name.
      {{"P1_TB=2:5,5"}, nullptr, "--free \"5\": unknown name \"5\"; the names are " + all_names},
      {{"P1_TB=0:10"}, nullptr,
       "--free \"P1_TB=0:10\": 0 lies outside the range of the slider, 1 to 35"},
      {{"P5_TB=0.5:1.5"}, nullptr,
       "--free \"P5_TB=0.5:1.5\": 1.5 lies outside the range of the slider, 0.3 to 1.2"},
      {{"P1_TB=10:5"}, nullptr,
       "--free \"P1_TB=10:5\": the lower bound 10 lies above the upper bound 5"},
      {{"K9_TB=7.2:7.8"}, nullptr,
       "--free \"K9_TB=7.2:7.8\": K9_TB is a whole number, and none lies between 7.2 and 7.8"},
      {{"P1_TB", "P2_TB,P1_TB=2:3"}, nullptr, "--free \"P1_TB=2:3\": P1_TB is named twice"},
      {{"P2_TB,P1_TB"}, "P1_TB",
       "--free \"P1_TB\": P1_TB is fixed with --set; free it or fix it, not both"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    const SliderValues set = c.set != nullptr ? fixed({c.set}) : SliderValues{};
    test::expect_error<ConversionError>([&] { parse_free_parameters(c.values, set); }, c.message);
  }
}

// The demo's thresholds: T 5, 11, 20, 27; W1..W4 0.05, 0.2, 0.5, 0.8.
ParameterSet base_set() {
  ParameterSet set;
  set.P[kT1] = 5;
  set.P[kT2] = 11;
  set.P[kT3] = 20;
  set.P[kT4] = 27;
  set.P[kW1] = 0.05;
  set.P[kW2] = 0.2;
  set.P[kW3] = 0.5;
  set.P[kW4] = 0.8;
  set.P[kTbeg] = 90;
  set.K[kTempSumDays] = 10;
  return set;
}

TEST(ParameterSpace, MapsEveryPointToAnOrderedSetInsideItsBounds) {
  const ParameterSpace space(base_set(), default_free_parameters(false, {}));
  const auto lo = space.lower();
  const auto hi = space.upper();
  // Points all over the box, most of them out of order: a fixed linear congruential
  // sequence, so that a failure repeats.
  std::uint64_t state = 12345;
  const auto uniform = [&] {
    // The unsigned product wraps modulo 2^64, which the generator relies on. The top 53 bits
    // divided by 2^53 then give a double from 0 up to but not including 1.
    state = state * 6364136223846793005ULL + 1442695040888963407ULL;
    return static_cast<double>(state >> 11) / 9007199254740992.0;
  };
  int unordered = 0;
  for (int n = 0; n < 2000; ++n) {
    std::vector<double> x(space.dimension());
    for (std::size_t i = 0; i < x.size(); ++i) x[i] = lo[i] + uniform() * (hi[i] - lo[i]);
    // raw takes the same point without any mapping. Counting how often its order is broken shows
    // that the points really put the mapping to work.
    ParameterSet raw = base_set();
    for (std::size_t i = 0; i < x.size(); ++i) {
      set_slot_value(raw, *space.parameters()[i].binding, x[i]);
    }
    unordered += responses_ordered(raw) ? 0 : 1;

    ParameterSet set;
    space.to_set(x, set);
    ASSERT_TRUE(responses_ordered(set)) << "point " << n;
    // Two pairs of limits are checked: the slider's range and the space's own bounds, which may be
    // narrower.
    for (const FreeParameter& p : space.parameters()) {
      const double v = slot_value(set, *p.binding);
      ASSERT_GE(v, p.binding->min) << p.binding->name;
      ASSERT_LE(v, p.binding->max) << p.binding->name;
      ASSERT_GE(v, p.lo) << p.binding->name;
      ASSERT_LE(v, p.hi) << p.binding->name;
    }
  }
  EXPECT_GT(unordered, 1000);  // the mapping, not luck, kept them ordered
}

TEST(ParameterSpace, SortsChainsAndRoundsWholeNumbers) {
  const ParameterSpace space(base_set(),
                             parse_free_parameters({"P1_TB,P3_TB,P4_TB,P19_TB,K9_TB"}, {}));
  // T2 = 11 is fixed: T1 may not go above it, T3 and T4 not below it.
  const auto& p = space.parameters();
  // The indices follow the order of the items: T1, T3, T4, W3, then K9_TB.
  EXPECT_EQ(p[0].hi, 11.0);
  EXPECT_EQ(p[1].lo, 11.0);
  EXPECT_EQ(p[2].lo, 11.0);
  EXPECT_EQ(p[3].lo, 0.2);  // W3 above the fixed W2
  EXPECT_EQ(p[3].hi, 0.8);  // and below the fixed W4
  // x is a raw point and feasible what it must become, both in the order of the free parameters.
  // In the second row T1 = 20 is cut to the fixed T2 = 11, and 12.5 rounds to the even 12. In the
  // third, 4.5 would round to 4, but the lower bound lifts it to 5.
  struct Case {
    std::vector<double> x;
    std::vector<double> feasible;
  };
  const Case cases[] = {
      {{4, 30, 14, 0.6, 7.4}, {4, 14, 30, 0.6, 7}},       // T3 > T4 swapped
      {{20, 12, 12, 0.9, 12.5}, {11, 12, 12, 0.8, 12}},   // clamped; a half to even
      {{3, 36, 38, 0.1, 4.5}, {3, 36, 38, 0.2, 5}},       // the box's edges
      {{3, 20, 25, 0.3, 13.5}, {3, 20, 25, 0.3, 14}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(space.feasible(c.x), c.feasible);
    ParameterSet set;
    space.to_set(c.x, set);
    EXPECT_TRUE(responses_ordered(set));
    EXPECT_EQ(set.K[kTempSumDays], static_cast<std::int32_t>(c.feasible[4]));
  }
  // Whole numbers get cells of equal width: the box reaches half a unit beyond.
  EXPECT_EQ(space.lower()[4], 4.5);
  EXPECT_LT(space.upper()[4], 15.5);
  EXPECT_EQ(space.feasible(std::vector<double>{5, 15, 25, 0.3, space.upper()[4]})[4], 15.0);
}

TEST(ParameterSpace, RefusesBoundsThatAllowNoOrder) {
  // Parsing accepts 12 to 20, as it knows only the slider's range. The constructor sees the fixed
  // T2 = 11, which lowers T1's upper bound to 11, below its lower bound of 12.
  test::expect_error<Error>(
      [] { ParameterSpace(base_set(), parse_free_parameters({"P1_TB=12:20"}, {})); },
      "The bounds and the fixed values allow no T1 <= T2 <= T3 <= T4: T1 would have to lie "
      "between 12 and 11");
  // Neither W2 nor W3 is free here, so the order of the fixed values is checked even in a chain
  // without free members.
  ParameterSet w = base_set();
  w.P[kW2] = 0.6;  // above the fixed W3
  test::expect_error<Error>(
      [&] { ParameterSpace(w, parse_free_parameters({"P1_TB"}, {})); },
      "The bounds and the fixed values allow no W1 <= W2 <= W3 <= W4: W2 would have to lie "
      "between 0.6 and 0.5");
}

}  // namespace
}  // namespace lignara
