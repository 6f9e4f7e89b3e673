// The sensitivity sweep: at the current value it reports exactly what the run reported, it
// sweeps only values the sliders can take and only the sliders the model reads, a value at
// which the run fails is a failed point and not the end of the sweep, the table reads back
// from its CSV to the same doubles, and a stop ends it early.

#include "run/sensitivity.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <charconv>
#include <cmath>
#include <filesystem>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"
#include "io/parameter_set.h"
#include "model/parameters.h"
#include "run/growth.h"
#include "run/recording_view.h"
#include "run/rerun.h"
#include "run/statistics.h"
#include "demo_site.h"
#include "test_util.h"

namespace lignara {
namespace {

namespace fs = std::filesystem;

// The demo site in a fresh folder, so that runs may write their tables.
class SensitivityTest : public test::DemoSiteTest {
 protected:
  // The site and the run set, as a run prepares them with these check boxes and sliders.
  struct Prepared {
    Site site;
    ParameterSet set;
  };
  Prepared prepare(std::int32_t K1, std::int32_t MEAN_RATES = 0, SliderValues sliders = {},
                   int end_year = 2005) const {
    ProgramState state;
    state.K1 = K1;
    state.MEAN_RATES = MEAN_RATES;
    state.sliders = sliders;
    test::RecordingView view;
    ParameterSet set;
    std::optional<Site> site = prepare_run(inputs(end_year), state, set, view);
    if (!site) throw Error("the demo's parameter file could not be read");
    return {std::move(*site), set};
  }
};

const SensitivityParameter* find(const SensitivityTable& table, std::string_view name) {
  for (const SensitivityParameter& p : table.parameters) {
    if (p.name() == name) return &p;
  }
  return nullptr;
}

std::vector<std::string> names(const SensitivityTable& table) {
  std::vector<std::string> out;
  for (const SensitivityParameter& p : table.parameters) out.emplace_back(p.name());
  return out;
}

TEST_F(SensitivityTest, AtTheCurrentValueEveryParameterReportsTheRunItself) {
  SliderValues moved;
  moved.P1_TB = {4.0, 0.0, true};
  moved.K9_TB = {7.0, 0.0, true};
  moved.P31_TB = {0.9, 0.0, true};
  moved.P16_TB = {0.555, 0.0, true};  // between two positions of its slider
  struct Case {
    const char* name;
    std::int32_t K1;
    std::int32_t MEAN_RATES;
    int end_year;
    SliderValues sliders;
    YearSet years;  // empty: all years
  };
  const Case cases[] = {
      {"the demo as it is", 0, 0, 2005, {}, {}},
      {"soil thaw and moved sliders", 1, 0, 2005, moved, {}},
      {"stored mean", 0, 1, 1990, moved, {}},
      {"the first 15 years compared", 0, 0, 2005, moved, {1, 15}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ProgramState state;
    state.K1 = c.K1;
    state.MEAN_RATES = c.MEAN_RATES;
    state.sliders = c.sliders;
    test::RecordingView view;
    ASSERT_EQ(CALCULATION(inputs(c.end_year), state, view).outcome, RunOutcome::completed);
    const YearSet years = c.years.count() == 0 ? YearSet::all(state.NUM) : c.years;
    // What the run reports over those years: its labels for all of them.
    const Comparison run = compare(over(state.ANOTHER_GR_MIDDLE, years), over(state.GR_INI, years));
    if (c.years.count() == 0) {
      EXPECT_EQ(run, (Comparison{state.C_COEF, state.SYNCH, state.RMSE}));
    }

    const Prepared demo = prepare(c.K1, c.MEAN_RATES, c.sliders, c.end_year);
    SensitivityOptions options;
    options.points = 6;
    options.threads = 2;
    const SensitivityTable table =
        compute_sensitivity(demo.site, demo.set, c.MEAN_RATES, years, options);
    ASSERT_TRUE(table.complete);
    ASSERT_FALSE(table.parameters.empty());
    for (const SensitivityParameter& p : table.parameters) {
      SCOPED_TRACE(std::string(p.name()));
      ASSERT_LT(p.current_point, p.points.size());
      const SensitivityPoint& at = p.points[p.current_point];
      EXPECT_EQ(at.value, p.current);
      EXPECT_EQ(p.current, slot_value(demo.set, *p.binding));
      ASSERT_FALSE(at.failed()) << at.failure;
      EXPECT_EQ(*at.comparison, run);
    }
    // A moved slider's value is where its curve is marked.
    if (c.sliders.P16_TB.L) {
      EXPECT_EQ(find(table, "P16_TB")->current, 0.555);
    }
  }
}

// A point is what a run reports once its slider is moved there (as a click on the curve
// moves it): T1 above T2 lifts the warmer thresholds as a run does, K9 counts whole days.
TEST_F(SensitivityTest, APointIsTheRunWithItsSliderMovedThere) {
  const Prepared demo = prepare(0);
  const SensitivityTable table =
      compute_sensitivity(demo.site, demo.set, 0, YearSet::all(demo.site.NUM()));
  struct Case {
    const char* name;
    std::size_t point;
  };
  const Case cases[] = {{"P1_TB", 14}, {"K9_TB", 8}, {"P13_TB", 19}, {"P31_TB", 10}, {"P5_TB", 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const SensitivityPoint& point = find(table, c.name)->points.at(c.point);
    ASSERT_FALSE(point.failed()) << point.failure;
    ProgramState state;
    SliderValue& slider = state.sliders.*(find_slider_binding(c.name)->member);
    slider = {point.value, 0.0, true};
    test::RecordingView view;
    ASSERT_EQ(CALCULATION(inputs(), state, view).outcome, RunOutcome::completed);
    EXPECT_EQ(*point.comparison, (Comparison{state.C_COEF, state.SYNCH, state.RMSE}))
        << point.value;
  }
  EXPECT_EQ(find(table, "P1_TB")->points[14].value, 15.0);  // above the demo's T2 of 11
}

TEST_F(SensitivityTest, SweepsOnlyTheSlidersTheModelReads) {
  const Prepared frozen_never = prepare(0);
  const Prepared thawing = prepare(1);
  SensitivityOptions options;
  options.points = 2;
  const SensitivityTable without = compute_sensitivity(
      frozen_never.site, frozen_never.set, 0, YearSet::all(frozen_never.site.NUM()), options);
  const SensitivityTable with =
      compute_sensitivity(thawing.site, thawing.set, 0, YearSet::all(thawing.site.NUM()), options);

  std::vector<std::string> all;
  for (const SliderBinding& b : kSliderBindings) all.emplace_back(b.name);
  std::vector<std::string> no_thaw;
  for (const std::string& name : all) {
    if (name != "P7_TB" && name != "P8_TB" && name != "P9_TB") no_thaw.push_back(name);
  }
  EXPECT_EQ(names(with), all);
  EXPECT_EQ(names(without), no_thaw);

  // Why: without soil thaw no year reads Tm, Sm1 or Sm2, while the solar coefficient still
  // scales every day's growth.
  Evaluation base;
  evaluate(frozen_never.site, frozen_never.set, base);
  struct Change {
    const char* name;
    int slot;
    double value;
    bool changes_years;
  };
  const Change changes[] = {
      {"Tm", kTm, 100.0, false},
      {"Sm1", kSm1, 20.0, false},
      {"Sm2", kSm2, 0.0195, false},
      {"solar coefficient", kSolar, 0.7, true},
  };
  for (const Change& c : changes) {
    SCOPED_TRACE(c.name);
    ParameterSet set = frozen_never.set;
    set.P[c.slot] = c.value;
    Evaluation changed;
    evaluate(frozen_never.site, set, changed);
    bool same = true;
    for (std::size_t k = 0; k < base.years.size(); ++k) {
      same = same && changed.years[k].GR_MIDDLE == base.years[k].GR_MIDDLE;
    }
    EXPECT_EQ(same, !c.changes_years);
  }
  EXPECT_GT(find(without, "P31_TB")->r_range, 0.0);
}

TEST(SensitivitySweep, TakesOnlyValuesTheSliderCanBeMovedTo) {
  // K9_TB counts days: whole values only, every one of its 11 positions.
  const SliderBinding& K9 = *find_slider_binding("K9_TB");
  EXPECT_EQ(sweep_values(K9, 10.0), (std::vector<double>{5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}));
  // Four evenly spaced positions, and the current value between them as a point of its own.
  EXPECT_EQ(sweep_values(K9, 10.0, 4), (std::vector<double>{5, 8, 10, 12, 15}));

  struct Case {
    const char* name;
    double step;     // between two positions of the slider
    int points;      // the sweep's values, the current one not counted
    double current;  // on the grid unless `extra`
    bool extra;
  };
  const Case cases[] = {
      {"P1_TB", 1.0, 35, 5.0, false},  // fewer positions than points: all of them
      {"P31_TB", 0.01, 41, 0.6, false},   {"P21_TB", 0.001, 11, 0.004, false},
      {"P14_TB", 0.0025, 50, 0.0, false},  // 401 positions, 50 of them
      {"P22_TB", 1.0, 50, 200.0, false},   // 161 positions
      {"P16_TB", 0.01, 50, 0.555, true},   // between two positions
      {"P13_TB", 50.0, 50, 3000.0, true},  // beyond the slider's end
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const SliderBinding& b = *find_slider_binding(c.name);
    const std::vector<double> values = sweep_values(b, c.current);
    ASSERT_EQ(values.size(), static_cast<std::size_t>(c.points + (c.extra ? 1 : 0)));
    EXPECT_TRUE(std::is_sorted(values.begin(), values.end()));
    EXPECT_EQ(std::adjacent_find(values.begin(), values.end()), values.end());
    EXPECT_EQ(std::count(values.begin(), values.end(), c.current), 1);
    std::vector<double> grid;
    for (const double v : values) {
      if (c.extra && v == c.current) continue;
      grid.push_back(v);
      const double positions = (v - b.min) / c.step;
      EXPECT_NEAR(positions, std::round(positions), 1e-6) << v;
    }
    EXPECT_EQ(grid.front(), b.min);
    EXPECT_EQ(grid.back(), b.max);
    // Evenly spaced: neighbouring gaps differ by at most one position.
    for (std::size_t i = 2; i < grid.size(); ++i) {
      const double a = std::round((grid[i - 1] - grid[i - 2]) / c.step);
      const double d = std::round((grid[i] - grid[i - 1]) / c.step);
      EXPECT_LE(std::fabs(a - d), 1.0) << grid[i];
    }
  }
}

TEST_F(SensitivityTest, QuantisedK9SweepGivesWholeDaysToTheModel) {
  const Prepared demo = prepare(0);
  std::vector<std::int32_t> seen;
  SensitivityOptions options;
  options.points = 11;
  options.evaluator = [&](const Site& site, const ParameterSet& set, Evaluation& out) {
    if (set.K[kTempSumDays] != demo.set.K[kTempSumDays]) seen.push_back(set.K[kTempSumDays]);
    evaluate(site, set, out);
  };
  const SensitivityTable table =
      compute_sensitivity(demo.site, demo.set, 0, YearSet::all(demo.site.NUM()), options);
  std::sort(seen.begin(), seen.end());
  EXPECT_EQ(seen, (std::vector<std::int32_t>{5, 6, 7, 8, 9, 11, 12, 13, 14, 15}));
  const SensitivityParameter& K9 = *find(table, "K9_TB");
  EXPECT_EQ(K9.points.size(), 11U);
  EXPECT_EQ(K9.current, 10.0);
  EXPECT_EQ(K9.points[K9.current_point].value, 10.0);
}

TEST_F(SensitivityTest, RankedByHowMuchRCanChange) {
  const Prepared demo = prepare(0);
  SensitivityOptions options;
  options.points = 12;
  const SensitivityTable table =
      compute_sensitivity(demo.site, demo.set, 0, YearSet::all(demo.site.NUM()), options);
  for (const SensitivityParameter& p : table.parameters) {
    SCOPED_TRACE(std::string(p.name()));
    std::vector<double> r;
    for (const SensitivityPoint& point : p.points) {
      if (!point.failed()) r.push_back(point.comparison->C_COEF);
    }
    ASSERT_FALSE(r.empty());
    EXPECT_EQ(p.r_range,
              *std::max_element(r.begin(), r.end()) - *std::min_element(r.begin(), r.end()));
  }
  const std::vector<const SensitivityParameter*> ranked = ranked_by_r_range(table);
  ASSERT_EQ(ranked.size(), table.parameters.size());
  for (std::size_t i = 1; i < ranked.size(); ++i) {
    EXPECT_GE(ranked[i - 1]->r_range, ranked[i]->r_range);
  }
  // The demo's sliders move r by different amounts, so the ranking is not their own order.
  std::vector<std::string> ranked_names;
  for (const SensitivityParameter* p : ranked) ranked_names.emplace_back(p->name());
  EXPECT_NE(ranked_names, names(table));
  EXPECT_GT(ranked.front()->r_range, ranked.back()->r_range);

  // Equal ranges keep the sliders' order; a range made only of failed points is 0.
  SensitivityTable hand;
  const double ranges[] = {0.1, 0.3, 0.0, 0.1, 0.3};
  for (std::size_t i = 0; i < std::size(ranges); ++i) {
    SensitivityParameter& p = hand.parameters.emplace_back();
    p.binding = &kSliderBindings[i];
    p.r_range = ranges[i];
  }
  std::vector<std::string_view> order;
  for (const SensitivityParameter* p : ranked_by_r_range(hand)) order.push_back(p->name());
  EXPECT_EQ(order, (std::vector<std::string_view>{"P2_TB", "P5_TB", "P1_TB", "P4_TB", "P3_TB"}));
}

TEST_F(SensitivityTest, AFailingValueIsAFailedPointNotTheEnd) {
  const Prepared demo = prepare(0);
  const YearSet all = YearSet::all(demo.site.NUM());

  // The model itself: with T1 at the top of its slider no day of the demo is warm enough to
  // grow, every year's growth is 0, and the model index has no mean to divide by.
  SensitivityOptions options;
  options.points = 2;
  const SensitivityTable table = compute_sensitivity(demo.site, demo.set, 0, all, options);
  const SensitivityParameter& T1 = *find(table, "P1_TB");
  ASSERT_EQ(T1.points.back().value, 35.0);
  EXPECT_TRUE(T1.points.back().failed());
  EXPECT_THAT(T1.points.back().failure, testing::HasSubstr("(MIDDLE)"));
  EXPECT_FALSE(T1.points.front().failed());
  EXPECT_FALSE(T1.points[T1.current_point].failed());

  // One chosen value that overflows; its neighbours are computed as usual.
  options.points = 5;
  options.evaluator = [](const Site& site, const ParameterSet& set, Evaluation& out) {
    if (set.P[kTbeg] == 80.0) throw ArithmeticError("Floating point overflow in the test");
    evaluate(site, set, out);
  };
  options.threads = 2;
  const SensitivityTable injected = compute_sensitivity(demo.site, demo.set, 0, all, options);
  const SensitivityParameter& Tbeg = *find(injected, "P22_TB");
  ASSERT_EQ(Tbeg.points.size(), 6U);  // 40, 80, 120, 160, 200 and the current 90
  int failed = 0;
  for (const SensitivityPoint& p : Tbeg.points) {
    EXPECT_EQ(p.failed(), p.value == 80.0) << p.value;
    if (p.failed()) {
      EXPECT_EQ(p.failure, "Floating point overflow in the test");
      ++failed;
    }
  }
  EXPECT_EQ(failed, 1);

  // Anything but an arithmetic failure is the caller's and ends the sweep.
  options.evaluator = [](const Site& site, const ParameterSet& set, Evaluation& out) {
    if (set.P[kTbeg] == 80.0) throw Error("not a model failure");
    evaluate(site, set, out);
  };
  test::expect_error<Error>([&] { compute_sensitivity(demo.site, demo.set, 0, all, options); },
                            "not a model failure");
  test::expect_error<Error>(
      [&] {
        compute_sensitivity(demo.site, demo.set, 0, {30, demo.site.NUM() + 1});
      },
      testing::HasSubstr("do not lie within the 44 processed years"));
}

// Splits one CSV line at its commas; the fields hold no commas.
std::vector<std::string> fields(const std::string& line) {
  std::vector<std::string> out;
  std::size_t begin = 0;
  while (true) {
    const std::size_t comma = line.find(',', begin);
    out.push_back(line.substr(begin, comma - begin));
    if (comma == std::string::npos) return out;
    begin = comma + 1;
  }
}

double parse(const std::string& text) {
  double value = 0.0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  EXPECT_TRUE(ec == std::errc() && end == text.data() + text.size()) << "\"" << text << "\"";
  return value;
}

TEST_F(SensitivityTest, CsvReadsBackToTheSameDoubles) {
  const Prepared demo = prepare(1);
  SensitivityOptions options;
  options.points = 7;
  options.evaluator = [](const Site& site, const ParameterSet& set, Evaluation& out) {
    if (set.P[kSm2] == 0.001) throw ArithmeticError("Invalid floating point operation");
    evaluate(site, set, out);
  };
  const SensitivityTable table =
      compute_sensitivity(demo.site, demo.set, 0, YearSet::all(demo.site.NUM()), options);

  const fs::path file = dir() / "sensitivity.csv";
  test::write_file(file, "an earlier table");
  write_sensitivity_csv(file, table);
  const std::string text = test::read_file(file);
  ASSERT_EQ(text.substr(text.size() - 2), "\r\n");
  const std::vector<std::string> lines = test::split_lines(text);
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines[0], "parameter,value,r,sync,rmse");

  std::size_t row = 1;
  int injected = 0;
  for (const SensitivityParameter& p : table.parameters) {
    for (const SensitivityPoint& point : p.points) {
      ASSERT_LT(row, lines.size());
      const std::vector<std::string> f = fields(lines[row++]);
      ASSERT_EQ(f.size(), 5U) << lines[row - 1];
      EXPECT_EQ(f[0], p.name());
      EXPECT_EQ(parse(f[1]), point.value);
      if (point.failed()) {
        EXPECT_EQ(f[2] + f[3] + f[4], "") << lines[row - 1];
        if (point.failure == "Invalid floating point operation") ++injected;
        continue;
      }
      EXPECT_EQ(parse(f[2]), point.comparison->C_COEF);
      EXPECT_EQ(parse(f[3]), point.comparison->SYNCH);
      EXPECT_EQ(parse(f[4]), point.comparison->RMSE);
    }
  }
  EXPECT_EQ(row, lines.size());
  EXPECT_EQ(injected, 1);
  // The point, not the locale's separator, and no field wider than the number needs.
  EXPECT_NE(text.find("\r\nK9_TB,5,"), std::string::npos);
  EXPECT_NE(text.find("\r\nP9_TB,0.001,,,\r\n"), std::string::npos);
}

TEST_F(SensitivityTest, SameNumbersOnAnyNumberOfThreadsWithProgressForEveryPoint) {
  const Prepared demo = prepare(1);
  const YearSet all = YearSet::all(demo.site.NUM());
  SensitivityOptions options;
  options.points = 8;
  const SensitivityTable one = compute_sensitivity(demo.site, demo.set, 0, all, options);

  options.threads = 3;
  std::vector<std::int64_t> done;
  std::int64_t total = 0;
  std::vector<std::string> parameters;
  options.on_point = [&](std::int64_t d, std::int64_t t) {
    done.push_back(d);
    total = t;
  };
  options.on_parameter = [&](const SensitivityParameter& p) {
    // Complete when reported: every point has its numbers or its failure.
    for (const SensitivityPoint& point : p.points) {
      EXPECT_TRUE(!point.failed() || !point.failure.empty()) << p.name() << " " << point.value;
    }
    parameters.emplace_back(p.name());
  };
  const SensitivityTable three = compute_sensitivity(demo.site, demo.set, 0, all, options);

  ASSERT_EQ(three.parameters.size(), one.parameters.size());
  std::int64_t points = 0;
  for (std::size_t i = 0; i < one.parameters.size(); ++i) {
    const SensitivityParameter& a = one.parameters[i];
    const SensitivityParameter& b = three.parameters[i];
    EXPECT_EQ(a.name(), b.name());
    EXPECT_EQ(a.r_range, b.r_range);
    ASSERT_EQ(a.points.size(), b.points.size());
    for (std::size_t k = 0; k < a.points.size(); ++k) {
      EXPECT_EQ(a.points[k].value, b.points[k].value);
      EXPECT_EQ(a.points[k].comparison, b.points[k].comparison) << a.name() << " " << k;
    }
    points += static_cast<std::int64_t>(a.points.size());
  }
  EXPECT_EQ(total, points);
  ASSERT_EQ(done.size(), static_cast<std::size_t>(points));
  for (std::size_t i = 0; i < done.size(); ++i)
    EXPECT_EQ(done[i], static_cast<std::int64_t>(i + 1));
  std::sort(parameters.begin(), parameters.end());
  std::vector<std::string> expected = names(one);
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(parameters, expected);
}

TEST_F(SensitivityTest, AStopEndsTheSweepEarly) {
  const Prepared demo = prepare(0);
  const YearSet all = YearSet::all(demo.site.NUM());
  const SensitivityTable whole = compute_sensitivity(demo.site, demo.set, 0, all, {});
  ASSERT_TRUE(whole.complete);
  ASSERT_GT(whole.parameters.size(), 2U);
  for (const int threads : {1, 2}) {
    SCOPED_TRACE(threads);
    std::stop_source stop;
    std::atomic<int> evaluations{0};
    SensitivityOptions options;
    options.threads = threads;
    options.stop = stop.get_token();
    options.evaluator = [&](const Site& site, const ParameterSet& set, Evaluation& out) {
      ++evaluations;
      evaluate(site, set, out);
    };
    // Stopped as the first parameter is done, as a newer run would stop it.
    std::vector<std::string> reported;
    options.on_parameter = [&](const SensitivityParameter& p) {
      reported.emplace_back(p.name());
      stop.request_stop();
    };
    const SensitivityTable table = compute_sensitivity(demo.site, demo.set, 0, all, options);
    EXPECT_FALSE(table.complete);
    // Only what was finished is kept, each parameter whole (on two threads the parameters
    // may finish in either order; the table keeps the sweep's order).
    std::sort(reported.begin(), reported.end());
    std::vector<std::string> kept = names(table);
    std::sort(kept.begin(), kept.end());
    EXPECT_EQ(kept, reported);
    ASSERT_GE(table.parameters.size(), 1U);
    EXPECT_LE(table.parameters.size(), 2U);
    for (const SensitivityParameter& p : table.parameters) {
      EXPECT_EQ(p.points.size(), sweep_values(*p.binding, p.current).size());
    }
    // The stop comes once the first parameter is done, by the time the second is at the
    // latest (one thread may run on while the other finishes the first); then only the
    // chunks under way finish, one per thread, and the one that finished a parameter.
    // P1_TB has 35 points; a whole sweep of the demo has well over 500.
    const std::size_t first_two =
        whole.parameters[0].points.size() + whole.parameters[1].points.size();
    EXPECT_LE(static_cast<std::size_t>(evaluations.load()),
              first_two + static_cast<std::size_t>(threads + 1) * lane_width());
  }

  // Stopped before it starts: nothing is evaluated.
  std::stop_source stopped;
  stopped.request_stop();
  SensitivityOptions options;
  options.stop = stopped.get_token();
  int evaluations = 0;
  options.evaluator = [&](const Site& site, const ParameterSet& set, Evaluation& out) {
    ++evaluations;
    evaluate(site, set, out);
  };
  const SensitivityTable none = compute_sensitivity(demo.site, demo.set, 0, all, options);
  EXPECT_FALSE(none.complete);
  EXPECT_TRUE(none.parameters.empty());
  EXPECT_EQ(evaluations, 0);
}

}  // namespace
}  // namespace lignara
