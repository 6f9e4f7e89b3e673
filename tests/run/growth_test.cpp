#include "run/growth.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "base/error.h"
#include "io/climate_file.h"
#include "io/parameter_file.h"
#include "io/parameter_set.h"
#include "model/daylength.h"
#include "model/rara50.h"
#include "demo_site.h"
#include "run/recording_view.h"
#include "test_util.h"

namespace lignara {
namespace {

namespace fs = std::filesystem;
using test::Call;
using test::RecordingView;

using test::count_lines;

// The demo site in a fresh folder, so that runs may delete climate years and write their
// result folders without touching the source tree.
class GrowthTest : public test::DemoSiteTest {
 protected:
  void SetUp() override {
    DemoSiteTest::SetUp();
    // The chronology as the file has it, to check the pairing independently.
    std::ifstream crn(dir() / "demo.crn");
    int year = 0;
    double value = 0.0;
    std::string rest;
    while (crn >> year >> value) {
      chronology_[year] = value;
      std::getline(crn, rest);
    }
  }

  std::map<int, double> chronology_;
  ProgramState state_;
  RecordingView view_;
};

TEST_F(GrowthTest, MissingYearsAreSkippedAndTheChronologyStaysPaired) {
  // 1983 has no climate file in the demo; remove the first year and one more as well.
  fs::remove(dir() / "climate" / "demo1961.cli");
  fs::remove(dir() / "climate" / "demo1970.cli");
  const RunResult r = GROWTH(inputs(1990), state_, view_);
  ASSERT_EQ(r.outcome, RunOutcome::completed);
  EXPECT_TRUE(r.daily_written);
  EXPECT_TRUE(r.summary_written);

  EXPECT_EQ(state_.BEGYEAR, 1961);  // the year of the name the user gave
  EXPECT_EQ(state_.ENDYEAR, 1990);
  EXPECT_EQ(state_.NUM, 27);
  EXPECT_EQ(state_.JJ1, state_.NUM);
  int k = 0;
  for (int year = 1962; year <= 1990; ++year) {
    if (year == 1970 || year == 1983) continue;
    ++k;
    EXPECT_EQ(state_.YEARS_ARRAY[k], year);
    EXPECT_EQ(state_.GR_INI[k], chronology_.at(year)) << year;
  }
  EXPECT_EQ(k, 27);

  // The daily table: header, then the days of every processed year.
  const std::string daily = test::read_file(r.daily_file);
  EXPECT_EQ(r.daily_file, result_dir() / "demo rate 1961 - 1990.dat");
  int days = 0;
  for (int i = 1; i <= k; ++i) days += L_Y("x" + std::to_string(state_.YEARS_ARRAY[i]) + ".cli");
  EXPECT_EQ(count_lines(daily), 1 + days);

  // The summary: two header lines and one row per processed year, in order.
  const std::string summary = test::read_file(r.summary_file);
  EXPECT_EQ(r.summary_file, result_dir() / "demo 1961 - 1990.dat");
  EXPECT_EQ(count_lines(summary), 2 + 27);
  EXPECT_NE(summary.find("\r\n  1962  "), std::string::npos);
  EXPECT_EQ(summary.find("\r\n  1970  "), std::string::npos);

  // The chart window was shown for both charts and the three labels set.
  EXPECT_EQ(view_.of_kind(Call::Kind::show_chart_window).size(), 2u);
  EXPECT_EQ(view_.of_kind(Call::Kind::set_label).size(), 3u);
}

TEST_F(GrowthTest, MissingLastYearsEndTheRunAtTheEndYear) {
  fs::remove(dir() / "climate" / "demo1964.cli");
  fs::remove(dir() / "climate" / "demo1965.cli");
  GROWTH(inputs(1965), state_, view_);
  EXPECT_EQ(state_.NUM, 3);
  EXPECT_EQ(state_.JJ1, 3);
  EXPECT_EQ(state_.YEARS_ARRAY[3], 1963);
  EXPECT_EQ(count_lines(test::read_file(result_dir() / "demo 1961 - 1965.dat")), 2 + 3);
}

// The year loop carries soil moisture, snow and post-season precipitation from one year
// to the next; computing the same years by hand with that carry-over gives the same
// yearly growth.
TEST_F(GrowthTest, WaterAndSnowCarryOverFromYearToYear) {
  state_.K1 = 1;
  GROWTH(inputs(1964), state_, view_);
  ASSERT_EQ(state_.NUM, 4);

  ParameterSet set;
  std::string filt;
  read_parameter_file((dir() / "demo.par").string(), set, filt);
  set.K[1] = 1;
  ARRAY366 GRW, GRT;
  Rara50Input in;
  Rara50Days days;
  Rara50Result out;
  in.K = set.K;
  in.PC = set.PC;
  in.PC1_TB = set.PC[1];
  double total_prec = 0.0;
  for (int year = 1961; year <= 1964; ++year) {
    const ClimateYear c =
        INPCLI(dir() / "climate" / ("demo" + std::to_string(year) + ".cli"), set.P);
    in.TEM = c.TEMP;
    in.PRE = c.PREC;
    in.NU = c.NU;
    in.M = c.M;
    in.P = set.P;
    in.YEAR = year;
    in.TOTAL_PRECIN = total_prec;
    DAYLENGTH(56.0, c.M, in.DL);
    compute_rara50(in, days, out);
    EXPECT_EQ(state_.GR_MIDDLE[year - 1960], out.GR_MIDDLE) << year;
    set.P[10] = out.PINIM;
    set.P[23] = out.SNOW_LAST;
    total_prec = out.TOTAL_PRECOUT;
  }
  EXPECT_EQ(state_.result.P_RES[23], out.SNOW_LAST);  // the snow left after the last season
  EXPECT_EQ(state_.result.K_RES[1], 1);               // the check box, whatever the file holds
}

TEST_F(GrowthTest, SlidersOverrideTheFileAndTheRunOrdersTemperatures) {
  state_.sliders.P1_TB = {12.0, 0.0, true};  // above T2 = 11 of the file
  state_.sliders.P3_TB = {5.0, 0.0, true};
  state_.sliders.P22_TB = {100.0, 0.0, true};
  GROWTH(inputs(1965), state_, view_);
  const auto& P = state_.result.P_RES;
  EXPECT_EQ(P[1], 12.0);
  EXPECT_EQ(P[2], 13.0);  // put in order for the run ...
  EXPECT_EQ(P[3], 14.0);
  EXPECT_EQ(P[4], 27.0);
  EXPECT_EQ(P[22], 100.0);
  EXPECT_EQ(state_.sliders.P2_TB.TB, 11.0);  // ... while the sliders keep their values
  EXPECT_EQ(state_.sliders.P3_TB.TB, 5.0);
  EXPECT_EQ(state_.sliders.P2_TB.PREV, 13.0);  // and the previous values are the run's
  EXPECT_EQ(state_.sliders.P3_TB.PREV, 14.0);
  EXPECT_EQ(state_.sliders.P10_TB.PREV, 0.3);  // the starting moisture, not the carried one
  EXPECT_EQ(state_.result.PC_RES[16], state_.result.KC_RES[8]);
}

TEST_F(GrowthTest, MeanOfTheRunOrTheStoredMean) {
  state_.MEAN_RATES = 0;
  GROWTH(inputs(1965), state_, view_);
  double sum = 0.0;
  for (int k = 1; k <= 5; ++k) sum += state_.GR_MIDDLE[k];
  EXPECT_EQ(state_.result.P_RES[24], sum / 5);
  EXPECT_EQ(state_.ANOTHER_GR_MIDDLE[2], state_.GR_MIDDLE[2] / (sum / 5));

  state_.MEAN_RATES = 1;
  GROWTH(inputs(1965), state_, view_);
  EXPECT_EQ(state_.result.P_RES[24], 1.0);  // P[24] of the file
  EXPECT_EQ(state_.ANOTHER_GR_MIDDLE[2], state_.GR_MIDDLE[2]);
}

TEST_F(GrowthTest, UnreadableParameterFileShowsItsMessageAndEndsTheRun) {
  state_.result.P_RES[1] = 7.0;
  RunInputs in = inputs(1965);
  in.FILENAME_1 = (dir() / "nothing.par").string();
  const RunResult r = GROWTH(in, state_, view_);
  EXPECT_EQ(r.outcome, RunOutcome::parameter_file_unreadable);
  const auto boxes = view_.of_kind(Call::Kind::message_box);
  ASSERT_EQ(boxes.size(), 1u);
  // The program's own first line, then the cause.
  EXPECT_EQ(boxes[0].text, "Error reading! File of Parametres" + in.FILENAME_1 +
                               " check file please\nthe file does not exist");
  EXPECT_EQ(boxes[0].title, "Внимание");
  EXPECT_EQ(state_.inputs.FILENAME_1, in.FILENAME_1);  // remembered for a slider rerun
  EXPECT_EQ(state_.result.P_RES[1], 7.0);
  EXPECT_EQ(view_.of_kind(Call::Kind::fill_rect).size(), 0u);

  // An empty name is a file that cannot be opened, and leaves no stray result folder in
  // the working directory.
  const fs::path cwd = fs::current_path();
  fs::current_path(dir());
  in.FILENAME_1.clear();
  const RunResult empty = GROWTH(in, state_, view_);
  fs::current_path(cwd);
  EXPECT_EQ(empty.outcome, RunOutcome::parameter_file_unreadable);
  EXPECT_FALSE(fs::exists(dir() / " result"));
}

// A summary that cannot be created does not stop the run, but the result says so: the
// command line must not report a file that is not there.
TEST_F(GrowthTest, SummaryThatCannotBeCreatedIsReportedAndTheRunGoesOn) {
  fs::create_directories(result_dir() / "demo 1961 - 1965.dat");
  const RunResult r = GROWTH(inputs(1965), state_, view_);
  EXPECT_EQ(r.outcome, RunOutcome::completed);
  EXPECT_TRUE(r.daily_written);
  EXPECT_TRUE(fs::is_regular_file(r.daily_file));
  EXPECT_FALSE(r.summary_written);
  EXPECT_EQ(view_.of_kind(Call::Kind::set_label).size(), 3u);
  EXPECT_EQ(state_.NUM, 5);
}

TEST_F(GrowthTest, OneYearCannotBeStandardised) {
  state_.sliders.P1_TB.PREV = 42.0;
  test::expect_error<ArithmeticError>(
      [&] { GROWTH(inputs(1961), state_, view_); },
      "A comparison with the chronology needs at least two processed years; the years 1961 to "
      "1961 have only one with a climate file (1961) (DEVIATION)");
  // Refused before anything was written.
  EXPECT_FALSE(fs::exists(result_dir()));
  EXPECT_EQ(state_.sliders.P1_TB.PREV, 42.0);
  EXPECT_EQ(view_.of_kind(Call::Kind::set_label).size(), 0u);
}

// The line of the demo parameter file that holds P[n] (line 4 + n), replaced by `value`.
void set_parameter_line(const fs::path& par, int n, const std::string& value) {
  std::vector<std::string> lines = test::split_lines(test::read_file(par));
  std::string& line = lines.at(static_cast<std::size_t>(3 + n));
  line = value + line.substr(line.find(' ', line.find_first_not_of(' ')));
  test::write_file(par, test::join_lines(lines));
}

// A run that stops, at whatever point, names its cause and leaves the tables of the run
// before it exactly as they were; no temporary file is left behind.
TEST_F(GrowthTest, RefusedRunsNameTheirCauseAndLeaveThePreviousTablesAsTheyWere) {
  ASSERT_EQ(GROWTH(inputs(1970), state_, view_).outcome, RunOutcome::completed);
  const fs::path daily = result_dir() / "demo rate 1961 - 1970.dat";
  const fs::path summary = result_dir() / "demo 1961 - 1970.dat";
  const std::string daily_before = test::read_file(daily);
  const std::string summary_before = test::read_file(summary);
  const std::string par = test::read_file(dir() / "demo.par");
  const std::string crn = test::read_file(dir() / "demo.crn");

  struct Case {
    const char* name;
    std::function<void(ProgramState&, RunInputs&)> prepare;
    std::string message;
  };
  const Case cases[] = {
      {"latitude out of range", [](ProgramState&, RunInputs& in) { in.LATITUDE = "91"; },
       "The latitude \"91\" lies outside -90 to 90 (decimal degrees, north positive)"},
      {"stored mean of 0 with mean rates",
       [&](ProgramState& st, RunInputs&) {
         st.MEAN_RATES = 1;
         set_parameter_line(dir() / "demo.par", 24, "  0.0000");
       },
       "The stored mean growth P[24] of the parameter file \"" + (dir() / "demo.par").string() +
           "\" is 0, so with mean rates the model index cannot be formed: give P[24] a value, or "
           "run without mean rates (MIDDLE)"},
      {"no growth season in any year",
       [](ProgramState& st, RunInputs&) { st.sliders.P1_TB = {35.0, 0.0, true}; },
       "No year has a growth season, so the model index has no mean: check T1 (35) and Tbeg "
       "(90) against the site's temperatures (MIDDLE)"},
      {"a chronology value far off the scale",
       [&](ProgramState&, RunInputs&) {
         std::string text = crn;
         const std::size_t at = text.find("  1963 ");
         text.replace(at, text.find('\r', at) - at, "  1963 3e10");
         test::write_file(dir() / "demo.crn", text);
       },
       "Floating point overflow: the chronology value 30000000000 of 1963 (file \"" +
           (dir() / "demo.crn").string() +
           "\") is too large to compare with indices around 1 (check the chronology's scale) "
           "(the index chart)"},
      {"a chronology value that overflows its standardisation",
       [&](ProgramState&, RunInputs&) {
         std::string text = crn;
         const std::size_t at = text.find("  1963 ");
         text.replace(at, text.find('\r', at) - at, "  1963 1e200");
         test::write_file(dir() / "demo.crn", text);
       },
       "Floating point overflow: the chronology value 1e+200 of 1963 (file \"" +
           (dir() / "demo.crn").string() + "\") is too large to standardise (DEVIATION)"},
      {"root depth from a slider",
       [](ProgramState& st, RunInputs&) { st.sliders.P13_TB = {0.0, 0.0, true}; },
       "Root depth must be positive: P[13] is 0, set with the root depth slider (P13_TB)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ProgramState state;
    RunInputs in = inputs(1970);
    c.prepare(state, in);
    test::expect_error<Error>([&] { GROWTH(in, state, view_); }, c.message);
    EXPECT_TRUE(test::read_file(daily) == daily_before);
    EXPECT_TRUE(test::read_file(summary) == summary_before);
    for (const auto& entry : fs::directory_iterator(result_dir())) {
      EXPECT_EQ(entry.path().string().find(".tmp"), std::string::npos) << entry.path();
    }
    test::write_file(dir() / "demo.par", par);
    test::write_file(dir() / "demo.crn", crn);
  }
}

// The result folder is made only by a run that gets as far as writing, and is named after
// the parameter file without its extension, whatever that is.
TEST_F(GrowthTest, ResultFolderOnlyForARunThatWritesNamedWithoutTheExtension) {
  RunInputs refused = inputs(1965);
  refused.LATITUDE = "1e20";
  EXPECT_THROW(GROWTH(refused, state_, view_), ConversionError);
  EXPECT_FALSE(fs::exists(result_dir()));

  for (const char* name : {"site", "site.param"}) {
    SCOPED_TRACE(name);
    fs::copy_file(dir() / "demo.par", dir() / name);
    RunInputs in = inputs(1965);
    in.FILENAME_1 = (dir() / name).string();
    const RunResult r = GROWTH(in, state_, view_);
    EXPECT_EQ(r.daily_file, dir() / "site result" / "demo rate 1961 - 1965.dat");
    EXPECT_TRUE(fs::is_regular_file(r.summary_file));
    fs::remove_all(dir() / "site result");
  }
}

TEST_F(GrowthTest, InputsThatCannotMakeARunAreRefusedBeforeAnyFileIsWritten) {
  fs::create_directories(dir() / "empty");
  fs::copy_file(dir() / "climate" / "demo1961.cli", dir() / "climate" / "demoXXXX.cli");
  struct Case {
    const char* name;
    RunInputs in;
    const char* message_part;
  };
  RunInputs late = inputs(1960);
  RunInputs past_chronology = inputs(2061);  // the chronology ends in 2012
  RunInputs no_files = inputs(1965);
  no_files.PATH = (dir() / "empty" / "demo1961.cli").string();
  RunInputs no_year = inputs(1965, "demoXXXX.cli");
  RunInputs bad_latitude = inputs(1965);
  bad_latitude.LATITUDE = "56N";
  RunInputs bad_end = inputs(1965);
  bad_end.ENDYEAR_STR = "1965.0";
  const Case cases[] = {
      {"end before start", late, "1960"},
      {"years the chronology lacks", past_chronology, "2061"},
      {"no climate file", no_files, "No climate file"},
      {"no year in the name", no_year, "demoXXXX.cli"},
      {"latitude", bad_latitude, "\"56N\""},
      {"end year", bad_end, "\"1965.0\""},
  };
  for (const Case& c : cases) {
    ProgramState state;
    RecordingView view;
    SCOPED_TRACE(c.name);
    test::expect_error<Error>([&] { GROWTH(c.in, state, view); },
                              testing::HasSubstr(c.message_part));
    EXPECT_FALSE(fs::exists(result_dir() / "demo rate 1961 - 1965.dat")) << c.name;
    EXPECT_EQ(state.sliders, SliderValues{}) << c.name;
  }
  // Conversion errors in the program's own sense.
  EXPECT_THROW(GROWTH(late, state_, view_), ConversionError);
  EXPECT_THROW(GROWTH(no_year, state_, view_), ConversionError);
}

TEST_F(GrowthTest, DecimalSeparatorOfDisplayedNumbers) {
  state_.decimal_separator = ',';
  RunInputs in = inputs(1965);
  in.LATITUDE = "56,0";
  GROWTH(in, state_, view_);
  EXPECT_EQ(state_.decimal_separator, ',');
  const auto comma_labels = view_.of_kind(Call::Kind::set_label);
  ASSERT_EQ(comma_labels.size(), 3u);
  EXPECT_NE(comma_labels[0].text.find(','), std::string::npos) << comma_labels[0].text;

  in.LATITUDE = "56.0";  // a point makes the point the separator for good
  GROWTH(in, state_, view_);
  EXPECT_EQ(state_.decimal_separator, '.');
  in.LATITUDE = "56,0";
  EXPECT_THROW(GROWTH(in, state_, view_), ConversionError);
  EXPECT_EQ(state_.decimal_separator, '.');
}

}  // namespace
}  // namespace lignara

namespace lignara {
namespace {

namespace fs = std::filesystem;

// Inputs that are no files of data: a device or a FIFO in place of a file is refused with
// its name, never read without end or waited on, and an empty file of all years says it
// is empty.
class NoDataInputs : public test::DemoSiteTest {};

TEST_F(NoDataInputs, DevicesFifosAndEmptyFilesAreRefusedByName) {
  const fs::path fifo = dir() / "pipe";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  test::write_file(dir() / "station.dly", "");
  test::write_file(dir() / "station.csv", "\r\n\r\n");
  struct Case {
    const char* name;
    std::function<void(RunInputs&)> change;
    std::string message;
  };
  const auto device = [](const std::string& file) {
    return "The file \"" + file + "\" is a device or a FIFO, not a file of data: name a regular "
                                  "file";
  };
  const Case cases[] = {
      {"the chronology is /dev/zero", [](RunInputs& in) { in.FILENAME_4 = "/dev/zero"; },
       device("/dev/zero")},
      {"the chronology is a FIFO", [&](RunInputs& in) { in.FILENAME_4 = fifo.string(); },
       device(fifo.string())},
      {"the climate is a FIFO", [&](RunInputs& in) { in.PATH = fifo.string(); },
       device(fifo.string())},
      {"a climate year is a FIFO",
       [&](RunInputs& in) {
         fs::remove(dir() / "climate" / "demo1963.cli");
         ASSERT_EQ(::mkfifo((dir() / "climate" / "demo1963.cli").c_str(), 0600), 0);
         in.ENDYEAR_STR = "1966";
       },
       device((dir() / "climate" / "demo1963.cli").string())},
      {"an empty GHCN-Daily file",
       [&](RunInputs& in) { in.PATH = (dir() / "station.dly").string(); },
       "The climate file \"" + (dir() / "station.dly").string() + "\" holds no day: it is empty"},
      {"a CSV climate file of blank lines",
       [&](RunInputs& in) { in.PATH = (dir() / "station.csv").string(); },
       "The climate file \"" + (dir() / "station.csv").string() + "\" holds no day: it is empty"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RunInputs in = inputs(1970);
    c.change(in);
    ProgramState state;
    test::RecordingView view;
    test::expect_error<FileError>([&] { GROWTH(in, state, view); }, c.message);
    EXPECT_FALSE(fs::exists(result_dir()));
  }

  // The parameter file as a FIFO is the parameter file's own refusal, in its box.
  RunInputs in = inputs(1970);
  in.FILENAME_1 = fifo.string();
  ProgramState state;
  test::RecordingView view;
  EXPECT_EQ(GROWTH(in, state, view).outcome, RunOutcome::parameter_file_unreadable);
  ASSERT_EQ(view.calls.size(), 1u);
  EXPECT_THAT(view.calls[0].text, testing::HasSubstr("it is a device or a FIFO, not a file"));
}

}  // namespace
}  // namespace lignara
