// The fit on the demo site: a twin experiment (a chronology made by the model itself is
// found again), reproducibility of the result and of the written file, the order of the
// responses in every evaluation, and the refusals of lignara-fit's own options.

#include "fit/fit_command.h"

#include <fmt/format.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <atomic>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>

#include "base/error.h"
#include "fit/free_parameters.h"
#include "io/parameter_file.h"
#include "model/parameters.h"
#include "run/evaluation.h"
#include "run/program_state.h"
#include "run/recording_view.h"
#include "run/rerun.h"
#include "run/site.h"
#include "temp_folder.h"
#include "test_paths.h"
#include "test_util.h"

namespace lignara {
namespace {

namespace fs = std::filesystem;

// Runs whole fits on the demo site through run_fit and checks what they report, write, refuse and
// warn about. Each fit test takes a temporary folder, fills a FitInputs from demo_inputs, changes
// the fields under test, and compares the FitReport with the files left in that folder. Refused
// fits must also leave no fitted file behind. The last test works without a site: it hands made-up
// assessments straight to fit_warnings and search_warning. Processed years are counted from 1
// throughout, so position k in a REAL100 belongs to site.YEARS_ARRAY[k].
const fs::path kDemo = fs::path(LIGNARA_EXAMPLES_DIR) / "demo";
const std::string kClimate = (kDemo / "climate" / "demo1961.cli").string();

// The demo's inputs with its parameter file copied into `folder`, so that every file a fit
// writes lands there.
FitInputs demo_inputs(const test::TempFolder& folder) {
  // Some tests call this again for the same folder, once per refused case for example. Without
  // overwrite_existing the second copy would throw because demo.par is already there.
  fs::copy_file(kDemo / "demo.par", folder / "demo.par", fs::copy_options::overwrite_existing);
  FitInputs f;
  // The climate file and the chronology are read in place from the examples folder. The parameter
  // file has to be a copy because a run puts its tables in a folder beside it.
  f.in = {(folder / "demo.par").string(), kClimate, (kDemo / "demo.crn").string(), "56.0", "2005"};
  f.out = folder / "fitted.par";
  return f;
}

// Makes a chronology from known parameter values plus noise, fits the model to it from the demo's
// own values, and asks for a high correlation on years the search did not use. It judges the
// fitted index and not the parameter values, as different sets can give nearly the same growth.
TEST(Fit, TwinChronologyIsFoundAgain) {
  test::TempFolder folder;
  FitInputs f = demo_inputs(folder);

  // The truth: the demo with three sliders moved.
  const Site site = load_site({f.in.FILENAME_1, kClimate, f.in.FILENAME_4, 56.0, 2005});
  // A copy, so that moving the three sliders leaves the site's own set as the file gave it.
  ParameterSet truth = site.file_set;
  SliderValues moved;
  moved.P1_TB = {7.0, 0.0, true};
  moved.P18_TB = {0.3, 0.0, true};
  moved.P22_TB = {120.0, 0.0, true};
  prepare_run_set(truth, moved, 0);
  Evaluation evaluation;
  evaluate(site, truth, evaluation);
  const REAL100 growth = evaluation.GR_MIDDLE();
  const std::int32_t N = site.NUM();
  double mean = 0.0;
  // Every term is divided by N as it is added, so the sum is the mean itself and needs no division
  // afterwards.
  for (std::int32_t k = 1; k <= N; ++k) mean += growth[k] / N;
  double variance = 0.0;
  // The variance is that of growth divided by its mean, the same scale as index below, so noise
  // can be sized against it directly.
  for (std::int32_t k = 1; k <= N; ++k) variance += std::pow(growth[k] / mean - 1.0, 2) / (N - 1);

  // Deterministic noise (a fixed sine sequence with no period among the years) scaled so
  // that the chronology correlates with the true index at about 0.95.
  REAL100 index;
  REAL100 noise;
  double noise_variance = 0.0;
  for (std::int32_t k = 1; k <= N; ++k) {
    index[k] = growth[k] / mean;
    // A formula in place of a random generator gives the same noise on every platform and run, up
    // to rounding in the sine.
    noise[k] = std::sin(12.9898 * k + 78.233 * std::sin(0.5 * k));
    noise_variance += noise[k] * noise[k] / N;
  }
  // For noise unrelated to the signal, r squared is V / (V + W), with V the variance of the index
  // and W that of the noise. Solved for W at r = 0.95 this gives V * (1 / 0.9025 - 1), about 0.108
  // V. The square root turns the ratio of variances into a factor for the noise values.
  const double scale = std::sqrt(variance * (1.0 / (0.95 * 0.95) - 1.0) / noise_variance);
  std::string chronology;
  // Two counters run side by side: year covers the calendar and k the processed years. The test k
  // <= N comes first so that YEARS_ARRAY is not read beyond the last processed year.
  for (std::int32_t year = 1961, k = 1; year <= 2005; ++year) {
    // A year without climate needs a line, but is not compared.
    const bool processed = k <= N && site.YEARS_ARRAY[k] == year;
    chronology += fmt::format("{} {:.6f}\n", year,
                              processed ? index[k] + scale * noise[k] : 1.0);
    // k waits at a year without climate. If it moved on there, every later index value would be
    // written one year too early.
    if (processed) ++k;
  }
  test::write_file(folder / "twin.crn", chronology);
  REAL100 observed;
  // The same values as in the file but before rounding to six decimals, which is far too small a
  // difference to matter for the tolerance below.
  for (std::int32_t k = 1; k <= N; ++k) observed[k] = index[k] + scale * noise[k];
  const double truth_r = CORRELATION(over(index, YearSet::all(N)), over(observed, YearSet::all(N)));
  // The noise is not exactly uncorrelated with the growth over so few years, so 0.95 is met only
  // roughly. Stopping here keeps a badly made chronology from being mistaken for a poor fit.
  ASSERT_NEAR(truth_r, 0.95, 0.02);

  // Fit every slider the run uses, from the demo file, on the first half. 4000 evaluations
  // take about a second on two threads and leave a clear margin on both limits.
  f.in.FILENAME_4 = (folder / "twin.crn").string();
  f.evaluations = 4000;
  test::RecordingView view;
  const FitReport report = run_fit(f, view);
  ASSERT_EQ(report.outcome, RunOutcome::completed);
  ASSERT_TRUE(report.verification.has_value());
  EXPECT_EQ(report.calibration.first_year, 1961);
  EXPECT_EQ(report.calibration.last_year, 1982);
  // Verification starts in 1984 although calibration ends in 1982: the split counts processed
  // years, and 1983 is not one of them.
  EXPECT_EQ(report.verification->first_year, 1984);
  // Stores the two correlations in the test report, so that a shrinking margin can be seen while
  // the limits below still hold.
  RecordProperty("verification_r", std::to_string(report.verification->comparison.C_COEF));
  RecordProperty("all_r", std::to_string(report.all.comparison.C_COEF));
  // Even the true parameters reach only about 0.95 against this noisy chronology, so the limits
  // lie below that and not near 1.
  EXPECT_GE(report.verification->comparison.C_COEF, 0.85);
  EXPECT_GE(report.all.comparison.C_COEF, 0.9);
  EXPECT_LE(report.evaluations, 4000);
}

// Guards against a report computed from values finer than the file can store: the written file is
// run again by itself and must give the same statistics to the last bit.
TEST(Fit, WrittenFileRunsToExactlyTheReportedStatistics) {
  test::TempFolder folder;
  FitInputs f = demo_inputs(folder);
  f.evaluations = 300;
  test::RecordingView view;
  const FitReport report = run_fit(f, view);
  ASSERT_EQ(report.outcome, RunOutcome::completed);
  EXPECT_TRUE(report.run.daily_written);
  EXPECT_TRUE(report.run.summary_written);
  // The tables go to a folder named after the fitted file, its stem followed by " result", and so
  // stay apart from those of the input file.
  EXPECT_EQ(report.run.summary_file.parent_path(), folder / "fitted result");

  // A fresh run of the written file, as lignara-run would make it.
  ProgramState state;
  test::RecordingView again;
  const RunResult run = CALCULATION(
      {f.out.string(), kClimate, f.in.FILENAME_4, "56.0", "2005"}, state, again);
  ASSERT_EQ(run.outcome, RunOutcome::completed);
  // Compared without a tolerance on purpose. A small difference would mean that the reported set
  // and the stored set are not the same.
  EXPECT_EQ(state.C_COEF, report.all.comparison.C_COEF);
  EXPECT_EQ(state.SYNCH, report.all.comparison.SYNCH);
  EXPECT_EQ(state.RMSE, report.all.comparison.RMSE);

  // The file holds what the report names, at the file's precision, with the input's
  // carried labels and line 3.
  ParameterSet stored;
  std::string FILT;
  read_parameter_file(f.out.string(), stored, FILT);
  ParameterSet input;
  std::string input_FILT;
  read_parameter_file(f.in.FILENAME_1, input, input_FILT);
  EXPECT_EQ(FILT, input_FILT);
  // Written again from what it holds, with the input's labels, the file comes out the
  // same: its labels are the input's and its values are already at the file's precision.
  EXPECT_EQ(test::read_file(f.out),
            format_parameter_file(make_result_set(stored), input_FILT,
                                  read_carried_labels(f.in.FILENAME_1)));
  for (const FittedParameter& p : report.parameters) {
    const double v = slot_value(stored, *p.binding);
    EXPECT_EQ(v, p.fitted) << p.binding->name;
    // Despite its name this is a scale factor: P slots are stored with 4 decimals and the others
    // with 2. A stored 0.3137 becomes 3137, a whole number. The tolerance of 1e-6 covers the
    // binary rounding of the product.
    const double decimals = p.binding->array == SlotArray::P ? 1e4 : 1e2;
    EXPECT_NEAR(v * decimals, std::round(v * decimals), 1e-6) << p.binding->name;
  }
  // Not moved by the fit: the starting snow and stored mean stay the input's.
  EXPECT_EQ(stored.P[kSnow0], input.P[kSnow0]);
  EXPECT_EQ(stored.P[kMeanGrowth], input.P[kMeanGrowth]);
}

TEST(Fit, SameSeedSameResult) {
  test::TempFolder folder;
  FitInputs f = demo_inputs(folder);
  f.evaluations = 600;
  f.seed = 7;
  test::RecordingView view;
  const FitReport first = run_fit(f, view);
  // Read before the next fit, which writes to the same path and replaces the file.
  const std::string first_file = test::read_file(f.out);
  const FitReport second = run_fit(f, view);
  EXPECT_EQ(test::read_file(f.out), first_file);
  EXPECT_EQ(second.all.comparison, first.all.comparison);
  EXPECT_EQ(second.evaluations, first.evaluations);

  // The islands and their migrations are fixed by the seed: the threads only share the
  // work out, so one, two or three of them write the same file.
  for (const int threads : {1, 3}) {
    f.threads = threads;
    const FitReport other = run_fit(f, view);
    EXPECT_EQ(test::read_file(f.out), first_file) << threads << " threads";
    EXPECT_EQ(other.evaluations, first.evaluations) << threads << " threads";
  }

  // The counterpart of the checks above: if the seed did not reach the search, all the equal files
  // would prove nothing. The thread count may differ here because it has just been shown not to
  // change the file.
  f.threads = 2;
  f.seed = 8;
  run_fit(f, view);
  EXPECT_NE(test::read_file(f.out), first_file);
}

// Puts a checking function in place of the fit's evaluator. It looks at each parameter set, then
// passes it on to the real evaluate so that the search proceeds on true scores.
TEST(Fit, NoEvaluationSeesResponsesOutOfOrder) {
  test::TempFolder folder;
  FitInputs f = demo_inputs(folder);
  f.evaluations = 1500;
  // Atomic because the fit may call the evaluator from several threads at once. The results are
  // tallied here and checked after run_fit returns.
  std::atomic<int> evaluations{0};
  std::atomic<int> out_of_order{0};
  f.evaluator = [&](const Site& site, const ParameterSet& set, Evaluation& out) {
    ++evaluations;
    if (!responses_ordered(set)) ++out_of_order;
    evaluate(site, set, out, Detail::yearly);
  };
  test::RecordingView view;
  const FitReport report = run_fit(f, view);
  EXPECT_EQ(out_of_order.load(), 0);
  // The report must count exactly the calls that went through the evaluator, neither more nor
  // fewer.
  EXPECT_EQ(evaluations.load(), report.evaluations);
  // A search that stopped after a few evaluations would pass the order check almost for nothing,
  // so a lower limit is set as well.
  EXPECT_GT(report.evaluations, 1000);
  EXPECT_LE(report.evaluations, 1500);
}

// Each case makes one kind of change to fresh inputs and expects a ConversionError whose text
// contains the given part. Several cases sit one step beyond a limit: 159 evaluations where 160
// are needed (4 * 20 * 2), 99 draws where 100 are, 19 years where 18 + 2 are.
TEST(Fit, RefusesItsOwnOptionsWithTheirMessage) {
  test::TempFolder folder;
  struct Case {
    const char* name;
    std::function<void(FitInputs&)> change;
    std::string message;
  };
  const Case cases[] = {
      {"unknown name", [](FitInputs& f) { f.free = {"P1_TB,P6_TB"}; },
       "--free \"P6_TB\": unknown name \"P6_TB\"; the names are"},
      {"bound outside the slider", [](FitInputs& f) { f.free = {"P22_TB=30:90"}; },
       "--free \"P22_TB=30:90\": 30 lies outside the range of the slider, 40 to 200"},
      {"bounds reversed", [](FitInputs& f) { f.free = {"P22_TB=90:60"}; },
       "--free \"P22_TB=90:60\": the lower bound 90 lies above the upper bound 60"},
      {"span outside", [](FitInputs& f) { f.calibrate = "1955-1980"; },
       "--calibrate \"1955-1980\": the years lie outside the processed years 1961 to 2005"},
      {"span too short", [](FitInputs& f) { f.calibrate = "1990-1993"; },
       "--calibrate \"1990-1993\": 4 processed years; a calibration needs at least 5"},
      {"one verification year", [](FitInputs& f) { f.calibrate = "1961-2004"; },
       "--calibrate \"1961-2004\": leaves one verification year, 2005"},
      {"range no file can hold", [](FitInputs& f) { f.free = {"P21_TB=0.00101:0.00109"}; },
       "--free \"P21_TB=0.00101:0.00109\": no value between 0.00101 and 0.00109 can be kept in "
       "a parameter file, which stores P21_TB with 4 decimals; widen the range"},
      {"budget below the swarms", [](FitInputs& f) { f.evaluations = 159; },
       "--evaluations 159 is too small: the search of 18 free parameters needs at least 160 "
       "evaluations (4 islands of 20 members, each scored at least twice)"},
      {"cross-validation without verification years",
       [](FitInputs& f) {
         // One free parameter can be searched with the 100 evaluations set in the loop below, so
         // the budget does not get in the way of the refusal under test.
         f.free = {"P1_TB"};
         f.calibrate = "1961-2005";
         f.cross_validate = true;
       },
       "--cross-validate needs verification years: calibrate on part of the years with "
       "--calibrate"},
      {"cross-validation on fewer verification years than the swapped fit needs",
       [](FitInputs& f) {
         // With all 18 parameters free the loop's 100 evaluations would be below the required 160.
         // Cases whose refusal must not be hidden by that one raise the budget to 1000.
         f.evaluations = 1000;
         // Leaves the 10 years 1996 to 2005 for verification. The swapped fit would calibrate on
         // those, and 18 free parameters ask for 20.
         f.calibrate = "1961-1995";
         f.cross_validate = true;
       },
       "--cross-validate: 18 free parameters cannot be fitted on the 10 verification years "
       "(1996-2005): the swapped fit needs at least 2 more years than free parameters (20)"},
      {"posterior of too few draws",
       [](FitInputs& f) {
         f.evaluations = 1000;
         f.posterior = true;
         f.posterior_samples = 99;
       },
       "--posterior-samples 99: a posterior needs at least 100 draws for its intervals and "
       "diagnostics"},
      {"unknown prior family",
       [](FitInputs& f) {
         f.evaluations = 1000;
         f.posterior = true;
         f.priors = {"P1_TB=beta:1:2"};
       },
       "--prior \"P1_TB=beta:1:2\": unknown prior family \"beta\"; the families are "
       "normal:MEAN:SD and uniform:LO:HI"},
      {"prior on a parameter that is not free",
       [](FitInputs& f) {
         f.posterior = true;
         f.free = {"P1_TB,P2_TB"};
         f.priors = {"P3_TB=normal:20:2"};
       },
       "--prior \"P3_TB=normal:20:2\": \"P3_TB\" is not a free parameter of this fit; the free "
       "parameters are P1_TB, P2_TB"},
      {"normal prior without spread",
       [](FitInputs& f) {
         f.evaluations = 1000;
         f.posterior = true;
         f.priors = {"P1_TB=normal:5:0"};
       },
       "--prior \"P1_TB=normal:5:0\": the standard deviation 0 must be above 0"},
      {"uniform prior outside the slider",
       [](FitInputs& f) {
         f.evaluations = 1000;
         f.posterior = true;
         // The first prior is valid and the second is not, so the message has to name the entry at
         // fault and not simply the first in the list.
         f.priors = {"P1_TB=normal:5:1", "P22_TB=uniform:30:90"};
       },
       "--prior \"P22_TB=uniform:30:90\": 30 lies outside the range of the slider, 40 to 200"},
      {"prior without a posterior",
       [](FitInputs& f) {
         f.evaluations = 1000;
         f.priors = {"P1_TB=normal:5:1"};
       },
       "--prior needs --posterior"},
      {"draws file without a posterior",
       [](FitInputs& f) {
         f.evaluations = 1000;
         f.posterior_csv = "draws.csv";
       },
       "--posterior-csv needs --posterior"},
      {"more free parameters than the years carry",
       [](FitInputs& f) {
         f.evaluations = 1000;
         // All 19 years from 1961 to 1979 are processed, one short of the 20 that 18 free
         // parameters need.
         f.calibrate = "1961-1979";
       },
       "18 free parameters cannot be fitted on 19 calibration years (1961-1979): a fit needs "
       "at least 2 more calibration years than free parameters (20); free fewer parameters "
       "with --free or calibrate on more years with --calibrate"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FitInputs f = demo_inputs(folder);
    // Set before the case's change, so that a case can raise it. Cases that keep both 100
    // evaluations and all 18 parameters also show that their refusal comes before the one for the
    // budget.
    f.evaluations = 100;
    c.change(f);
    test::RecordingView view;
    test::expect_error<ConversionError>([&] { run_fit(f, view); },
                                        testing::HasSubstr(c.message));
    // The folder is shared by all cases, so a file written by one of them would also fail every
    // case after it.
    EXPECT_FALSE(fs::exists(folder / "fitted.par"));
  }
}

// --out replaces neither an input nor a table of the input's run, and a
// fit whose run fails leaves the previous fitted file and its tables as they were.
TEST(Fit, OutReplacesOnlyItsOwnFileTogetherWithItsTables) {
  test::TempFolder folder;
  FitInputs f = demo_inputs(folder);
  f.evaluations = 100;
  f.free = {"P1_TB"};
  test::RecordingView view;
  // A first, successful fit leaves a fitted file and its tables, which the failing fit at the end
  // must not touch.
  run_fit(f, view);
  const fs::path fitted_tables = folder / "fitted result";
  const fs::path fitted_summary = fitted_tables / "demo 1961 - 2005.dat";
  fs::create_directories(folder / "demo result");
  // Stands for the summary that a run of demo.par itself would leave. The fits here write to
  // "fitted result", so this file has to be made by hand.
  test::write_file(folder / "demo result" / "demo 1961 - 2005.dat", "a run summary\r\n");

  // The first path reaches demo.par through an extra "." and so differs in spelling from
  // FILENAME_1. It must still be recognised as the same file, and the message quotes the input as
  // the user gave it.
  const std::pair<fs::path, std::string> clashes[] = {
      {folder / "." / "demo.par",
       fmt::format("the parameter file of the run (\"{}\")", f.in.FILENAME_1)},
      {kDemo / "demo.crn", fmt::format("the chronology of the run (\"{}\")", f.in.FILENAME_4)},
      {folder / "demo result" / "demo 1961 - 2005.dat",
       fmt::format("the run summary of the run (\"{}\")",
                   (folder / "demo result" / "demo 1961 - 2005.dat").string())},
  };
  for (const auto& [out, clash] : clashes) {
    SCOPED_TRACE(out.string());
    FitInputs c = f;
    c.out = out;
    test::expect_error<FileError>(
        [&] { run_fit(c, view); },
        fmt::format("--out \"{}\" would replace {}; name another file", out.string(), clash));
  }
  // A folder where the fitted run's daily table goes: the run fails, nothing is replaced.
  const std::string fitted_before = test::read_file(f.out);
  const std::string summary_before = test::read_file(fitted_summary);
  const fs::path daily = fitted_tables / "demo rate 1961 - 2005.dat";
  fs::remove(daily);
  // A folder of that name stops the table from being written whatever rights the user has, which a
  // write-protected file would not do for an administrator.
  fs::create_directory(daily);
  // Another free parameter, so that this fit would be expected to write a different file.
  // Unchanged contents afterwards then mean that nothing was replaced.
  f.free = {"P2_TB"};
  EXPECT_THROW(run_fit(f, view), FileError);
  EXPECT_EQ(test::read_file(f.out), fitted_before);
  EXPECT_EQ(test::read_file(fitted_summary), summary_before);
  // Files written under a temporary name must be gone too after the failure, not left beside the
  // fitted file.
  for (const auto& entry : fs::directory_iterator(folder.path())) {
    EXPECT_EQ(entry.path().string().find(".tmp-lignara"), std::string::npos) << entry.path();
  }
}

// The draws file is an output like every other: it may name no input, no table of a run
// and not the ensemble's file, and a refused name writes nothing.
TEST(Fit, PosteriorCsvIsCheckedAsEveryOutputIs) {
  test::TempFolder folder;
  FitInputs f = demo_inputs(folder);
  f.evaluations = 100;
  f.free = {"P1_TB"};
  f.posterior = true;
  // Two members is the smallest ensemble accepted. It is needed here so that the --ensemble-csv
  // file counts as an output that the draws file can clash with.
  f.ensemble = 2;
  f.ensemble_csv = folder / "members.csv";
  // Neither the members file nor the fitted run's summary exists at this point, so the clash must
  // be found from the names the fit is going to write and not from files on disk.
  const std::pair<fs::path, std::string> clashes[] = {
      {kDemo / "demo.crn", fmt::format("the chronology of the run (\"{}\")", f.in.FILENAME_4)},
      {folder / "members.csv",
       fmt::format("the --ensemble-csv file (\"{}\")", (folder / "members.csv").string())},
      {folder / "fitted result" / "demo 1961 - 2005.dat", "the run summary of the fitted file"},
  };
  for (const auto& [csv, clash] : clashes) {
    SCOPED_TRACE(csv.string());
    f.posterior_csv = csv;
    test::RecordingView view;
    test::expect_error<FileError>([&] { run_fit(f, view); },
                                  testing::HasSubstr(fmt::format("--posterior-csv \"{}\" would replace {}",
                                                                 csv.string(), clash)));
    EXPECT_FALSE(fs::exists(f.out));
    // The ensemble's own file is valid in each case, yet it must not appear either: the names are
    // checked before any output is written.
    EXPECT_FALSE(fs::exists(folder / "members.csv"));
  }
}

TEST(Fit, RefusesInputsAsARunDoes) {
  test::TempFolder folder;
  FitInputs f = demo_inputs(folder);
  // The text begins like a number, but the letter after it makes the whole refused.
  f.in.LATITUDE = "56,0x";
  test::RecordingView view;
  test::expect_error<ConversionError>(
      [&] { run_fit(f, view); },
      "The latitude \"56,0x\" is not a number (decimal degrees, north positive)");
  // Starts again from good inputs, so that the latitude above cannot be the reason for the next
  // refusal.
  f = demo_inputs(folder);
  f.in.FILENAME_1 = (folder / "missing.par").string();
  // Unlike a malformed option, an unreadable parameter file is not thrown: it comes back as the
  // outcome of the report.
  EXPECT_EQ(run_fit(f, view).outcome, RunOutcome::parameter_file_unreadable);
}

TEST(Fit, JsonCarriesEveryPeriodAndOmitsAMissingVerification) {
  test::TempFolder folder;
  FitInputs f = demo_inputs(folder);
  f.evaluations = 100;
  // One real and one whole-number parameter, as the two are written to JSON differently.
  f.free = {"P1_TB,K9_TB"};
  // Calibrating on the whole span leaves no year for verification, which is what the missing
  // entries and the warning below rest on.
  f.calibrate = "1961-2005";
  test::RecordingView view;
  const FitReport report = run_fit(f, view);
  const auto j = nlohmann::json::parse(format_fit_json(report));
  EXPECT_EQ(j["evaluations"], report.evaluations);
  EXPECT_EQ(j["seed"], 1);
  EXPECT_EQ(j["parameters"].size(), 2u);
  EXPECT_TRUE(j["parameters"]["K9_TB"].is_number_integer());
  // Exact equality requires the JSON text to carry enough digits to give back the same double.
  EXPECT_EQ(j["all"]["r"].get<double>(), report.all.comparison.C_COEF);
  EXPECT_EQ(j["all"]["first"], 1961);
  EXPECT_EQ(j["all"]["last"], 2005);
  EXPECT_FALSE(j.contains("verification"));
  // Every period carries its tests; a fit without verification years says it cannot be
  // judged, in the array and in the one text earlier readers look for.
  for (const char* key : {"p", "n_effective", "glk", "glk_p", "rmse_estimate"}) {
    EXPECT_TRUE(j["calibration"].contains(key)) << key;
    EXPECT_TRUE(j["all"].contains(key)) << key;
  }
  EXPECT_EQ(j["all"]["p"].get<double>(), *report.all.p);
  ASSERT_TRUE(report.baseline.has_value());
  EXPECT_EQ(j["baseline"]["predictor"], report.baseline->predictor);
  EXPECT_EQ(j["baseline"]["all"]["r"].get<double>(), report.baseline->all.comparison.C_COEF);
  ASSERT_FALSE(j["warnings"].empty());
  EXPECT_EQ(j["warnings"][0]["code"], "no_verification");
  EXPECT_THAT(j["warning"].get<std::string>(),
              testing::HasSubstr(j["warnings"][0]["message"].get<std::string>()));
  const std::string table = format_fit_table(report);
  EXPECT_THAT(table, testing::HasSubstr("all           1961-2005"));
  // The word must be missing from the whole table and not just as the name of a row, so any note
  // printed there has to do without it.
  EXPECT_THAT(table, testing::Not(testing::HasSubstr("verification")));
}

// The warnings of a fit, each from the smallest change to a fit that deserves none.
TEST(FitWarnings, EachCauseGivesItsCode) {
  const SliderBinding& t1 = *find_slider_binding("P1_TB");
  const SliderBinding& k9 = *find_slider_binding("K9_TB");
  // Holds everything that fit_warnings and search_warning take, so that a case can change any one
  // input and leave the others sound.
  struct Fit {
    FitAssessment a;
    REAL100 index;
    std::int32_t years = 20;
    std::vector<FittedValue> fitted;
    SearchSummary search;
  };
  // A sound fit: 10 calibration years for 2 parameters inside their ranges, a significant
  // verification that beats the baseline, growth in every year.
  const auto sound = [&] {
    // Each value keeps clear of its limit: p 0.005 is below 0.05, CE 0.25 is above the baseline's
    // 0.2, and 10 years for 2 parameters give 5 each, where the case with 5 years gives 2.5 and
    // warns.
    Fit f;
    f.a.calibration.n_years = 10;
    PeriodStatistics v;
    v.comparison.C_COEF = 0.6;
    v.p = 0.005;
    v.RE = 0.3;
    v.CE = 0.25;
    f.a.verification = v;
    Baseline b;
    b.predictor = "mean temperature May-June";
    PeriodStatistics bv;
    bv.CE = 0.2;
    b.verification = bv;
    f.a.baseline = b;
    // The index rises from 0.55 to 1.5, so it is neither flat nor zero in any year.
    for (std::int32_t k = 1; k <= f.years; ++k) f.index[k] = 0.5 + 0.05 * k;
    // 14 lies one whole step from the upper bound of 15 and must not count as being on it.
    f.fitted = {{{&t1, 1.0, 35.0}, 12.0}, {{&k9, 5.0, 15.0}, 14.0}};
    f.search.restarts = 4;
    f.search.agreeing = 2;
    return f;
  };
  struct Case {
    const char* name;
    std::function<void(Fit&)> change;
    std::vector<std::string> codes;
    std::string message;  // a part of the last warning's message
  };
  // The pairs of cases mark where a warning begins. P1_TB ranges from 1 to 35, so 1 % of its width
  // is 0.34: 1.3 lies within that of the bound and warns, 1.35 does not. A p of exactly 0.05 and
  // an RE of exactly 0 already warn. Three years in 20 without growth warn, two do not.
  const Case cases[] = {
      {"sound", [](Fit&) {}, {}, ""},
      {"no verification", [](Fit& f) { f.a.verification.reset(); }, {"no_verification"},
       "no year judges the fit"},
      {"verification not significant", [](Fit& f) { f.a.verification->p = 0.05; },
       {"verification_not_significant"}, "is not significant at 5 % (p 0.050"},
      {"verification untestable", [](Fit& f) { f.a.verification->p.reset(); },
       {"verification_not_significant"}, "no test possible"},
      {"RE zero", [](Fit& f) { f.a.verification->RE = 0.0; }, {"verification_re_not_positive"},
       "RE 0.000 <= 0"},
      {"CE below the baseline", [](Fit& f) { f.a.verification->CE = 0.19; },
       {"ce_below_baseline"}, "regression on the mean temperature May-June"},
      {"CE zero with RE positive",
       [](Fit& f) {
         f.a.verification->CE = 0.0;
         // The baseline is lowered as well, otherwise a CE of 0 would fall below its 0.2 and add
         // ce_below_baseline to the codes.
         f.a.baseline->verification->CE = -0.5;
       },
       {"verification_ce_not_positive"}, "CE 0.000 <= 0: the fit forecasts the verification "
       "years no better than their own mean, though RE is positive"},
      {"CE and RE below zero",
       [](Fit& f) {
         f.a.verification->RE = -0.1;
         f.a.verification->CE = -0.3;
         // Again kept under the fit's CE of -0.3, so that just the two sign warnings remain. Their
         // order matters, since the message checked is that of the last one.
         f.a.baseline->verification->CE = -0.5;
       },
       {"verification_re_not_positive", "verification_ce_not_positive"}, "than their own mean"},
      {"one search alone reached the best", [](Fit& f) { f.search.agreeing = 1; },
       {"search_not_converged"},
       "only 1 of 4 searches reached the best calibration score to within 0.002"},
      {"no baseline verification", [](Fit& f) { f.a.baseline->verification.reset(); }, {}, ""},
      {"few years per parameter", [](Fit& f) { f.a.calibration.n_years = 5; },
       {"few_calibration_years"}, "5 calibration years for 2 free parameters"},
      {"value within 1 % of a bound", [](Fit& f) { f.fitted[0].value = 1.3; },
       {"parameters_at_bound"}, "1 of 2 fitted values lie on a bound of their range (P1_TB)"},
      {"value just inside", [](Fit& f) { f.fitted[0].value = 1.35; }, {}, ""},
      {"whole number on its bound", [](Fit& f) { f.fitted[1].value = 15.0; },
       {"parameters_at_bound"}, "(K9_TB)"},
      {"no growth in 3 of 20 years",
       [](Fit& f) { f.index[2] = f.index[5] = f.index[9] = 0.0; }, {"degenerate_index"},
       "no growth in 3 of 20 years"},
      {"no growth in 2 of 20 years", [](Fit& f) { f.index[2] = f.index[5] = 0.0; }, {}, ""},
      {"flat index",
       [](Fit& f) {
         // A constant of 1 and not 0, so the warning must come from the lack of variation and not
         // from years without growth.
         for (std::int32_t k = 1; k <= f.years; ++k) f.index[k] = 1.0;
       },
       {"degenerate_index"}, "the same value in every year"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Fit f = sound();
    c.change(f);
    std::vector<FitWarning> warnings = fit_warnings(f.a, f.index, f.years, f.fitted);
    // The search's warning comes from a function of its own and is added last, so for that case it
    // is the one whose message is checked.
    if (const std::optional<FitWarning> w = search_warning(f.search)) warnings.push_back(*w);
    std::vector<std::string> codes;
    for (const FitWarning& w : warnings) codes.push_back(w.code);
    // Compares the full list in order, so an additional warning fails a case just as a missing one
    // does.
    EXPECT_EQ(codes, c.codes);
    // Cases that expect no warning have no last element, and calling back() on an empty vector is
    // undefined.
    if (!warnings.empty()) {
      EXPECT_THAT(warnings.back().message, testing::HasSubstr(c.message));
    }
  }
}

}  // namespace
}  // namespace lignara
