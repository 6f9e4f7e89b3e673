// The engine: a site evaluated in memory gives exactly what the run that writes the files
// gives, and reused working storage never carries one parameter set into the next.

#include "run/evaluation.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <exception>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "base/error.h"
#include "demo_site.h"
#include "io/daily_file.h"
#include "io/parameter_set.h"
#include "model/parameters.h"
#include "run/growth.h"
#include "run/parallel_evaluation.h"
#include "run/recording_view.h"
#include "run/statistics.h"
#include "test_util.h"

namespace lignara {
namespace {

namespace fs = std::filesystem;

// The demo site in a fresh folder, so that years can be removed.
using EvaluationTest = test::DemoSiteTest;

// The set a run uses: the file's values under the given sliders and check box.
ParameterSet run_set(const Site& site, SliderValues sliders, std::int32_t K1) {
  ParameterSet set = site.file_set;
  prepare_run_set(set, sliders, K1);
  return set;
}

TEST_F(EvaluationTest, InMemoryEqualsTheRunThatWritesTheFiles) {
  struct Case {
    const char* name;
    int end_year;
    std::int32_t K1;
    std::int32_t MEAN_RATES;
    std::vector<const char*> removed;  // climate years taken away (1983 is missing anyway)
    SliderValues sliders;
  };
  SliderValues moved;
  moved.P1_TB = {4.0, 0.0, true};
  moved.K9_TB = {7.0, 0.0, true};
  moved.P31_TB = {0.9, 0.0, true};
  moved.P14_TB = {0.5, 0.0, true};
  const Case cases[] = {
      {"the demo site", 2005, 0, 0, {}, {}},
      {"missing years, soil thaw and moved sliders",
       2005,
       1,
       0,
       {"demo1961.cli", "demo1970.cli", "demo2004.cli"},
       moved},
      {"stored mean", 1990, 0, 1, {"demo1962.cli"}, moved},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (const char* year : c.removed) fs::remove(dir() / "climate" / year);

    ProgramState state;
    state.K1 = c.K1;
    state.MEAN_RATES = c.MEAN_RATES;
    state.sliders = c.sliders;
    test::RecordingView view;
    const RunResult run = GROWTH(inputs(c.end_year), state, view);
    ASSERT_EQ(run.outcome, RunOutcome::completed);

    const Site site = load_site(files(c.end_year));
    const ParameterSet set = run_set(site, c.sliders, c.K1);
    Evaluation yearly;
    evaluate(site, set, yearly, Detail::yearly);
    ASSERT_EQ(yearly.NUM(), state.NUM);
    for (std::int32_t k = 1; k <= state.NUM; ++k) {
      const Rara50Result& r = yearly.years[static_cast<std::size_t>(k - 1)];
      EXPECT_EQ(site.YEARS_ARRAY[k], state.YEARS_ARRAY[k]);
      EXPECT_EQ(site.GR_INI[k], state.GR_INI[k]);
      EXPECT_EQ(r.GR_MIDDLE, state.GR_MIDDLE[k]) << state.YEARS_ARRAY[k];
    }

    // The same statistics from the yearly series alone.
    REAL100 index;
    double mean = 0.0;
    MIDDLE(yearly.NUM(), yearly.GR_MIDDLE(), set.P[kMeanGrowth], index, mean, c.MEAN_RATES);
    const YearSet all = YearSet::all(yearly.NUM());
    const Comparison comparison = compare(over(index, all), over(site.GR_INI, all));
    EXPECT_EQ(comparison.C_COEF, state.C_COEF);
    EXPECT_EQ(comparison.SYNCH, state.SYNCH);
    EXPECT_EQ(comparison.RMSE, state.RMSE);

    // Every day kept: the same years, and the daily table the run wrote.
    Evaluation daily;
    evaluate(site, set, daily, Detail::daily);
    for (std::size_t k = 0; k < daily.years.size(); ++k) {
      EXPECT_EQ(daily.years[k].GR_MIDDLE, yearly.years[k].GR_MIDDLE);
      EXPECT_EQ(daily.years[k].GROWTH_RATE, yearly.years[k].GROWTH_RATE);
      EXPECT_EQ(daily.years[k].PINIM, yearly.years[k].PINIM);
      EXPECT_EQ(daily.years[k].SNOW_LAST, yearly.years[k].SNOW_LAST);
      EXPECT_EQ(daily.years[k].TOTAL_PRECOUT, yearly.years[k].TOTAL_PRECOUT);
      EXPECT_EQ(daily.years[k].END_GR1, yearly.years[k].END_GR1);
      EXPECT_EQ(daily.years[k].DAYTMIN, yearly.years[k].DAYTMIN);
    }
    EXPECT_EQ(daily.GRW, state.GRW);
    EXPECT_EQ(daily.GRT, state.GRT);
    const fs::path table = dir() / "from memory.dat";
    write_daily_table(table, daily.days);
    EXPECT_EQ(test::read_file(table), test::read_file(run.daily_file));
  }
}

// The solar factor and the temperature sums are kept between evaluations for one value
// of their parameters; a new value must never meet the old ones.
TEST_F(EvaluationTest, ReusedStorageFollowsEveryParameterChange) {
  const Site site = load_site(files(1975));
  const ParameterSet base = run_set(site, {}, 0);
  struct Change {
    const char* name;
    SlotArray array;
    int slot;
    double value;
  };
  const Change changes[] = {
      {"solar coefficient", SlotArray::P, kSolar, 0.85},
      {"temperature sum period", SlotArray::K, kTempSumDays, 6},
      {"temperature shift", SlotArray::P, kTempShift, 1.5},
      {"Tbeg", SlotArray::P, kTbeg, 70},
      {"back to the file's values", SlotArray::P, kT1, base.P[kT1]},
  };
  Evaluation reused;
  evaluate(site, base, reused);
  ParameterSet set = base;
  for (const Change& c : changes) {
    SCOPED_TRACE(c.name);
    if (c.array == SlotArray::K) {
      set.K[c.slot] = static_cast<std::int32_t>(c.value);
    } else if (c.name == std::string("back to the file's values")) {
      set = base;
    } else {
      set.P[c.slot] = c.value;
    }
    evaluate(site, set, reused);
    Evaluation fresh;
    evaluate(site, set, fresh);
    ASSERT_EQ(reused.NUM(), fresh.NUM());
    for (std::size_t k = 0; k < fresh.years.size(); ++k) {
      EXPECT_EQ(reused.years[k].GR_MIDDLE, fresh.years[k].GR_MIDDLE) << k;
      EXPECT_EQ(reused.years[k].BEG_GR1, fresh.years[k].BEG_GR1) << k;
    }
  }
  // The changes above do change the years, so the comparison could have failed.
  Evaluation original;
  evaluate(site, base, original);
  Evaluation shifted;
  ParameterSet warmer = base;
  warmer.P[kTempShift] = 1.5;
  evaluate(site, warmer, shifted);
  EXPECT_NE(original.years[0].GR_MIDDLE, shifted.years[0].GR_MIDDLE);
}

TEST_F(EvaluationTest, ClimateCorrectionsBelongToTheSite) {
  const Site site = load_site(files(1965));
  ParameterSet set = run_set(site, {}, 0);
  set.P[kPrecScale] = 1.1;
  Evaluation out;
  test::expect_error<Error>(
      [&] { evaluate(site, set, out); },
      testing::HasSubstr("P[28] is 1.1 in the parameter set but 1 in the site's parameter file"));
}

// Values computed once for all years (the temperature sums, the scaled solar factor) that
// overflow are the first model year's arithmetic error, as when the model forms them
// itself, also after storage that holds them for other values.
TEST_F(EvaluationTest, OverflowInSharedValuesIsTheFirstYearsError) {
  const Site site = load_site(files(1965));
  Evaluation out;
  evaluate(site, run_set(site, {}, 0), out);
  for (const auto& [slot, value] : {std::pair{kTempShift, 1e308}, std::pair{kSolar, 1e308}}) {
    ParameterSet set = run_set(site, {}, 0);
    set.P[slot] = value;
    test::expect_error<ArithmeticError>(
        [&] { evaluate(site, set, out); },
        testing::HasSubstr("growth model of the year 1961: check the model parameters"));
  }
}

// The outcome of one set, as evaluate gives it: every yearly result, or the error's type
// and message.
struct Outcome {
  std::vector<Rara50Result> years;
  std::string error;
};

std::string describe(const std::exception_ptr& failure) {
  try {
    std::rethrow_exception(failure);
  } catch (const ArithmeticError& e) {
    return std::string("ArithmeticError: ") + e.what();
  } catch (const Error& e) {
    return std::string("Error: ") + e.what();
  }
}

Outcome one_at_a_time(const Site& site, const ParameterSet& set) {
  Outcome outcome;
  Evaluation out;
  try {
    evaluate(site, set, out);
    outcome.years = out.years;
  } catch (const Error&) {
    outcome.error = describe(std::current_exception());
  }
  return outcome;
}

void expect_same_bits(const Rara50Result& a, const Rara50Result& b) {
  EXPECT_EQ(a.GR_MIDDLE, b.GR_MIDDLE);
  EXPECT_EQ(a.BEG_GR1, b.BEG_GR1);
  EXPECT_EQ(a.END_GR1, b.END_GR1);
  EXPECT_EQ(a.PINIM, b.PINIM);
  EXPECT_EQ(a.GROWTH_RATE, b.GROWTH_RATE);
  EXPECT_EQ(a.TOTAL_PRECOUT, b.TOTAL_PRECOUT);
  EXPECT_EQ(a.TEMTMIN, b.TEMTMIN);
  EXPECT_EQ(a.TEMTBEG, b.TEMTBEG);
  EXPECT_EQ(a.DAYTMIN, b.DAYTMIN);
  EXPECT_EQ(a.SNOW_LAST, b.SNOW_LAST);
}

// Sets advanced together in lanes give, to the bit, what each gives alone, failures
// included, whatever the lane width and wherever a failing set stands among them.
// Every set of a batch, in lanes of every width and both vector forms, against the same
// set evaluated alone.
void expect_lanes_give_each_set_its_own_bits(const Site& site) {
  for (const std::int32_t K1 : {0, 1}) {
    SCOPED_TRACE(K1 == 1 ? "soil thaw" : "no thaw");
    std::vector<ParameterSet> sets;
    sets.push_back(run_set(site, {}, K1));
    // Every slider moved, to a different place of its range in each set.
    for (const double at : {0.15, 0.4, 0.55, 0.8}) {
      SliderValues sliders;
      for (const SliderBinding& b : kSliderBindings) {
        (sliders.*b.member) = {b.min + at * (b.max - b.min), 0.0, true};
      }
      sets.push_back(run_set(site, sliders, K1));
    }
    // Failures: before the first year (a climate correction that is not the site's), in
    // the first year's checks (no root depth) and inside the years' arithmetic (an
    // exponent that overflows once a season grows).
    ParameterSet foreign = sets[0];
    foreign.P[kPrecScale] = 1.1;
    ParameterSet rootless = sets[1];
    rootless.P[kRootDepth] = 0;
    ParameterSet overflowing = sets[2];
    overflowing.P[kC3] = 1e5;
    sets.insert(sets.begin() + 2, overflowing);
    sets.insert(sets.begin() + 4, rootless);
    sets.push_back(foreign);
    sets.push_back(sets[1]);

    std::vector<Outcome> expected;
    for (const ParameterSet& set : sets) expected.push_back(one_at_a_time(site, set));
    ASSERT_NE(expected[2].error, "");
    ASSERT_NE(expected[4].error, "");
    ASSERT_NE(expected[7].error, "");

    const auto expect_outcome = [&](std::size_t i, const std::exception_ptr& failure,
                                    const Evaluation& evaluation) {
      SCOPED_TRACE(i);
      if (!expected[i].error.empty()) {
        ASSERT_TRUE(failure);
        EXPECT_EQ(describe(failure), expected[i].error);
        return;
      }
      ASSERT_FALSE(failure) << describe(failure);
      const std::vector<Rara50Result>& years = evaluation.years;
      ASSERT_EQ(years.size(), expected[i].years.size());
      for (std::size_t k = 0; k < years.size(); ++k) expect_same_bits(years[k], expected[i].years[k]);
    };
    EvaluationBatch batch;  // reused across widths, as a search reuses it
    for (const bool portable : {false, true}) {
      SCOPED_TRACE(portable ? "portable vectors" : "this processor's vectors");
      use_portable_lanes(portable);
      for (const std::size_t width : {std::size_t{1}, std::size_t{2}, std::size_t{3},
                                      std::size_t{5}, lane_width(), kMaxRara50Lanes}) {
        SCOPED_TRACE(width);
        evaluate_batch(site, sets, batch, width);
        ASSERT_EQ(batch.failures.size(), sets.size());
        for (std::size_t i = 0; i < sets.size(); ++i) {
          expect_outcome(i, batch.failures[i], batch.evaluations[i]);
        }
      }
    }
    use_portable_lanes(false);
    // A generation split over threads, the sets reordered by their seasons: each set still
    // gets its own result, at its own place. Four threads leave one without a share.
    for (const int threads : {1, 2, 3, 4}) {
      SCOPED_TRACE(fmt::format("{} threads", threads));
      ThreadedBatch threaded({}, threads);
      for (int twice = 0; twice < 2; ++twice) {  // the storage is reused
        threaded.evaluate(site, sets);
        for (std::size_t i = 0; i < sets.size(); ++i) {
          expect_outcome(i, threaded.failure(i), threaded.evaluation(i));
        }
      }
    }
  }
}

// The demo with missing years, and a southern site whose growth years start in July.
TEST_F(EvaluationTest, LanesGiveEachSetItsOwnBits) {
  for (const char* year : {"demo1961.cli", "demo1970.cli", "demo2004.cli"}) {
    fs::remove(dir() / "climate" / year);
  }
  {
    SCOPED_TRACE("demo");
    expect_lanes_give_each_set_its_own_bits(load_site(files(2005)));
  }
  SCOPED_TRACE("southern growth years");
  const fs::path south = fs::path(LIGNARA_EXAMPLES_DIR) / "southern";
  SiteFiles southern{(south / "southern.par").string(), (south / "southern.csv").string(),
                     (south / "southern.crn").string(), -56.0, 2005};
  southern.growth_year_start = 7;
  expect_lanes_give_each_set_its_own_bits(load_site(southern));
}

}  // namespace
}  // namespace lignara
