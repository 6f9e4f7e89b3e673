// Ensembles of fits: the moving-block resamples, the quantiles, an ensemble of a twin whose
// known values the intervals must hold where the data determine them, the same ensemble on
// any number of threads, and the sizes an ensemble refuses.

#include "fit/ensemble.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <string>

#include "base/error.h"
#include "fit/fit_command.h"
#include "run/recording_view.h"
#include "temp_folder.h"
#include "test_util.h"
#include "twin_site.h"

namespace lignara {
namespace {

namespace fs = std::filesystem;

TEST(BlockBootstrap, ResamplesAreRunsOfConsecutiveCalibrationYears) {
  // n^(1/3) rounded: 26 years in blocks of 3, 8 in blocks of 2, 5 in blocks of 2.
  EXPECT_EQ(bootstrap_block_length(26), 3);
  EXPECT_EQ(bootstrap_block_length(8), 2);
  EXPECT_EQ(bootstrap_block_length(5), 2);
  EXPECT_EQ(bootstrap_block_length(1), 1);
  // 5 years in blocks of 2: 4 possible starts, 3 blocks, 4^3 sequences.
  EXPECT_EQ(distinct_resamples(5, 1000), 64u);
  EXPECT_EQ(distinct_resamples(26, 1000), 1000u);

  const YearSet calibration{4, 29};  // 26 years
  std::set<std::vector<std::int32_t>> seen;
  for (std::uint64_t seed = 1; seed <= 20; ++seed) {
    const std::vector<std::int32_t> years = block_resample(calibration, seed);
    ASSERT_EQ(years.size(), 26u);
    for (std::size_t i = 0; i < years.size(); ++i) {
      EXPECT_GE(years[i], 4);
      EXPECT_LE(years[i], 29);
      // Every block is 3 consecutive years; a block starts at each multiple of 3.
      if (i % 3 != 0) {
        EXPECT_EQ(years[i], years[i - 1] + 1);
      }
    }
    EXPECT_EQ(block_resample(calibration, seed), years);
    seen.insert(years);
  }
  EXPECT_EQ(seen.size(), 20u);
}

TEST(Quantile, InterpolatesBetweenOrderStatistics) {
  // Type 7: h = (n - 1) q, between the floor(h)-th and the next sorted value.
  const std::vector<double> v{4.0, 1.0, 3.0, 2.0, 5.0};
  EXPECT_EQ(quantile(v, 0.5), 3.0);
  EXPECT_EQ(quantile(v, 0.0), 1.0);
  EXPECT_EQ(quantile(v, 1.0), 5.0);
  EXPECT_DOUBLE_EQ(quantile(v, 0.05), 1.2);
  EXPECT_DOUBLE_EQ(quantile(v, 0.95), 4.8);
  EXPECT_EQ(quantile({7.0}, 0.95), 7.0);
  EXPECT_THROW(quantile({}, 0.5), Error);
}

class TwinEnsemble : public ::testing::Test {
 protected:
  void SetUp() override { twin_ = test::make_twin_site(folder_ / "twin", 30); }

  FitInputs inputs() const {
    FitInputs f;
    f.in = {twin_.files.FILENAME_1, twin_.files.PATH, twin_.files.FILENAME_4, "56.0", "1930"};
    // The season's start and the temperature response, which the twin's growth follows
    // closely, beside root depth and drainage, which it hardly shows.
    f.free = {"P1_TB,P2_TB,P22_TB,P13_TB,P21_TB"};
    // Every other slider at its known value, as --set puts it, so that only the free ones
    // are uncertain.
    for (const auto& [name, value] : test::twin_known_values()) {
      if (f.free[0].find(name + ",") != std::string::npos || f.free[0].ends_with(name)) continue;
      SliderValue& v = f.fixed.*(find_slider_binding(name)->member);
      v.TB = value;
      v.L = true;
    }
    f.calibrate = "1901-1920";
    f.evaluations = 4000;
    f.ensemble = 8;
    f.out = folder_ / "fitted.par";
    return f;
  }

  test::TempFolder folder_;
  test::TwinSite twin_;
};

// The flags come from the members whose searches converged, and agree with what a sweep
// at the fitted set shows: a parameter the calibration r barely feels is never called
// determined, and a determined parameter's interval holds the fitted value.
TEST_F(TwinEnsemble, FlagsComeFromConvergedMembersAndAgreeWithTheSweep) {
  test::RecordingView view;
  FitInputs f = inputs();
  f.ensemble_csv = folder_ / "members.csv";
  const FitReport report = run_fit(f, view);
  ASSERT_EQ(report.outcome, RunOutcome::completed);
  ASSERT_TRUE(report.ensemble.has_value());
  const Ensemble& e = *report.ensemble;
  ASSERT_EQ(e.members.size(), 8u);
  std::int32_t converged = 0;
  for (const EnsembleMember& m : e.members) converged += m.converged ? 1 : 0;
  EXPECT_EQ(e.converged_members, converged);
  ASSERT_GE(converged, 2);
  std::int32_t determined = 0;
  std::int32_t undetermined = 0;
  for (std::size_t i = 0; i < e.parameters.size(); ++i) {
    const EnsembleParameter& p = e.parameters[i];
    SCOPED_TRACE(std::string(p.binding->name));
    EXPECT_LE(p.interval.low, p.interval.median);
    EXPECT_LE(p.interval.median, p.interval.high);
    if (p.r_range < kDeterminedRRange) {
      EXPECT_FALSE(p.identifiable);
    }
    if (!p.identifiable) {
      ++undetermined;
      continue;
    }
    ++determined;
    EXPECT_LE(p.interval.low, report.parameters[i].fitted);
    EXPECT_GE(p.interval.high, report.parameters[i].fitted);
  }
  EXPECT_GT(determined, 0);
  EXPECT_GT(undetermined, 0);
  // The band holds the median index, year by year.
  ASSERT_EQ(e.index.size(), 30u);
  for (const EnsembleYear& y : e.index) {
    EXPECT_LE(y.index.low, y.index.median);
    EXPECT_LE(y.index.median, y.index.high);
  }
  // One CSV row per member, after the header.
  const std::string csv = test::read_file(f.ensemble_csv);
  EXPECT_EQ(std::count(csv.begin(), csv.end(), '\n'), 9);
  EXPECT_THAT(csv, testing::StartsWith("member,seed,P1_TB,P2_TB,P22_TB,P13_TB,P21_TB,"));
  EXPECT_THAT(csv, testing::HasSubstr(",resample_score,converged\n"));
}

TEST_F(TwinEnsemble, SameSeedSameEnsembleOnAnyThreads) {
  test::RecordingView view;
  FitInputs f = inputs();
  f.ensemble = 3;
  f.evaluations = 400;
  f.threads = 1;
  const FitReport one = run_fit(f, view);
  f.threads = 3;
  const FitReport three = run_fit(f, view);
  ASSERT_TRUE(one.ensemble && three.ensemble);
  ASSERT_EQ(one.ensemble->members.size(), three.ensemble->members.size());
  for (std::size_t m = 0; m < one.ensemble->members.size(); ++m) {
    EXPECT_EQ(one.ensemble->members[m].seed, three.ensemble->members[m].seed);
    EXPECT_EQ(one.ensemble->members[m].values, three.ensemble->members[m].values);
  }
  EXPECT_EQ(format_fit_json(one).substr(0, 40), format_fit_json(three).substr(0, 40));
}

TEST_F(TwinEnsemble, RefusesWhatItCannotMakeAndWritesNothing) {
  struct Case {
    const char* name;
    std::function<void(FitInputs&)> change;
    std::string message;
  };
  const Case cases[] = {
      {"one member", [](FitInputs& f) { f.ensemble = 1; },
       "--ensemble 1: an ensemble needs at least 2 members"},
      {"more than the resamples",
       [](FitInputs& f) {
         f.free = {"P1_TB"};
         f.calibrate = "1901-1905";
         f.ensemble = 65;
       },
       "--ensemble 65: 5 calibration years in blocks of 2 allow only 64 different resamples"},
      {"CSV over the chronology", [this](FitInputs& f) { f.ensemble_csv = twin_.files.FILENAME_4; },
       "--ensemble-csv \"" + twin_.files.FILENAME_4 + "\" would replace the chronology"},
      {"CSV over the fitted file", [](FitInputs& f) { f.ensemble_csv = f.out; },
       "would replace the fitted parameter file (--out)"},
      {"CSV over the fitted file's run summary",
       [this](FitInputs& f) { f.ensemble_csv = folder_ / "fitted result" / "site 1901 - 1930.dat"; },
       "would replace the run summary of the fitted file's run"},
      {"CSV over the fitted file's result folder",
       [this](FitInputs& f) { f.ensemble_csv = folder_ / "fitted result"; },
       "would replace the result folder of the fitted file"},
      {"CSV over a folder's lock",
       [this](FitInputs& f) { f.ensemble_csv = folder_ / "fitted result" / ".lignara-lock"; },
       "names a file Lignara keeps for itself"},
      {"out over a folder's lock",
       [this](FitInputs& f) { f.out = folder_ / "twin" / "site result" / ".lignara-lock"; },
       "--out \"" + (folder_ / "twin" / "site result" / ".lignara-lock").string() +
           "\" names a file Lignara keeps for itself"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FitInputs f = inputs();
    c.change(f);
    test::RecordingView view;
    test::expect_error<Error>([&] { run_fit(f, view); }, testing::HasSubstr(c.message));
    EXPECT_FALSE(fs::exists(f.out));
    EXPECT_FALSE(fs::exists(folder_ / "fitted result"));
  }
}

}  // namespace
}  // namespace lignara
