// The start of a fit, shared by lignara-fit and the window's fit panel: both must search
// the same box from the same point, and the panel must be able to tell a refused span of
// calibration years from the refusals of the run before it.

#include "fit/fit_start.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "base/error.h"
#include "fit/periods.h"
#include "io/parameter_set.h"
#include "run/program_state.h"
#include "run/recording_view.h"
#include "run/rerun.h"
#include "temp_folder.h"
#include "test_paths.h"

namespace lignara {
namespace {

namespace fs = std::filesystem;

const fs::path kDemo = fs::path(LIGNARA_EXAMPLES_DIR) / "demo";

// The demo's inputs; a fit's start reads them and writes nothing.
FitInputs demo_inputs() {
  FitInputs f;
  f.in = {(kDemo / "demo.par").string(), (kDemo / "climate" / "demo1961.cli").string(),
          (kDemo / "demo.crn").string(), "56.0", "2005"};
  return f;
}

void expect_same_slider_slots(const ParameterSet& a, const ParameterSet& b) {
  for (const SliderBinding& s : kSliderBindings) {
    EXPECT_EQ(slot_value(a, s), slot_value(b, s)) << s.name;
  }
}

TEST(FitStart, TheWindowStartsFromTheLastRunsSetAsTheCommandLineStartsFromItsSettings) {
  // Moved sliders that the run must put in order (T2 below T1) and one off the grid of its
  // slider, so that neither a slider position nor the file's values could stand in.
  SliderValues moved;
  moved.P1_TB = {9.0, 0.0, true};
  moved.P2_TB = {4.0, 0.0, true};
  moved.P18_TB = {0.3137, 0.0, true};
  FitInputs command_line = demo_inputs();
  command_line.soil_melting = true;
  command_line.fixed = moved;
  test::RecordingView view;
  const std::optional<FitStart> from_options = prepare_fit(command_line, view);
  ASSERT_TRUE(from_options.has_value());

  // The window: a CALCULATION with those sliders (in a folder of its own, as it writes its
  // tables beside the parameter file), then a fit of its result.
  test::TempFolder folder;
  fs::copy_file(kDemo / "demo.par", folder / "demo.par");
  FitInputs window = demo_inputs();
  window.in.FILENAME_1 = (folder / "demo.par").string();
  ProgramState state;
  state.K1 = 1;
  state.sliders = moved;
  ASSERT_EQ(CALCULATION(window.in, state, view).outcome, RunOutcome::completed);
  window.soil_melting = true;
  window.fixed = marked_sliders(slider_slots(state.result));
  const std::optional<FitStart> from_run = prepare_fit(window, view);
  ASSERT_TRUE(from_run.has_value());

  expect_same_slider_slots(from_run->set, from_options->set);
  expect_same_slider_slots(from_run->set, slider_slots(state.result));
  EXPECT_EQ(from_run->set.P[2], 10.0);  // T2 one above T1, as the run put it
  EXPECT_EQ(from_run->set.K[1], 1);     // soil melting
  // The default calibration: the first half of the processed years.
  EXPECT_EQ(from_run->periods.calibration.first, 1);
  EXPECT_EQ(from_run->periods.calibration.last, from_run->site.NUM() / 2);
  EXPECT_EQ(from_run->options.calibration.last, from_run->periods.calibration.last);
}

TEST(FitStart, OnlyARefusedSpanIsACalibrationSpanError) {
  struct Case {
    const char* name;
    std::function<void(FitInputs&)> change;
    bool span_error;
    std::string message;
  };
  const Case cases[] = {
      {"latitude", [](FitInputs& f) { f.in.LATITUDE = "north"; }, false,
       "The latitude \"north\" is not a number (decimal degrees, north positive)"},
      {"last year", [](FitInputs& f) { f.in.ENDYEAR_STR = "20x5"; }, false,
       "The last year \"20x5\" is not a whole number"},
      {"span reversed", [](FitInputs& f) { f.calibrate = "1990-1970"; }, true,
       "--calibrate \"1990-1970\": the first year lies after the last"},
      {"span malformed", [](FitInputs& f) { f.calibrate = "1961"; }, true,
       "--calibrate \"1961\": expected FIRST-LAST, two calendar years such as 1961-1982"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FitInputs f = demo_inputs();
    c.change(f);
    test::RecordingView view;
    try {
      prepare_fit(f, view);
      ADD_FAILURE() << "not refused";
    } catch (const CalibrationSpanError& e) {
      EXPECT_TRUE(c.span_error);
      EXPECT_EQ(std::string(e.what()), c.message);
    } catch (const ConversionError& e) {
      EXPECT_FALSE(c.span_error);
      EXPECT_EQ(std::string(e.what()), c.message);
    }
  }
}

TEST(FitStart, ReadsTheLatitudeWithTheSeparatorInForce) {
  FitInputs f = demo_inputs();
  f.in.LATITUDE = "56,0";
  f.decimal_separator = ',';
  test::RecordingView view;
  EXPECT_TRUE(prepare_fit(f, view).has_value());
  f.decimal_separator = '.';
  EXPECT_THROW(prepare_fit(f, view), ConversionError);
}

TEST(FitStart, AnUnreadableParameterFileIsShownAsARunShowsIt) {
  FitInputs f = demo_inputs();
  f.in.FILENAME_1 = (kDemo / "missing.par").string();
  test::RecordingView view;
  EXPECT_FALSE(prepare_fit(f, view).has_value());
  EXPECT_EQ(view.of_kind(test::Call::Kind::message_box).size(), 1u);
}

}  // namespace
}  // namespace lignara
