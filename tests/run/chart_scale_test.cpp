// The check that every value of a run finds a place on the index chart, made before the
// chart window draws anything of the run: a run's own values are named with their year,
// what only the chart can name (a single year, the previous curve of a rerun) in the
// chart's own words.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/error.h"
#include "charts/chart_calls.h"
#include "run/program_state.h"
#include "run/recording_view.h"
#include "run/run_completion.h"
#include "test_util.h"

namespace lignara {
namespace {

using test::Call;
using test::RecordingView;
using test::series;
using test::years;

struct Case {
  const char* name;
  std::int32_t N;
  REAL100 model;
  REAL100 chronology;
  const REAL100* previous;  // after a slider rerun
  std::string message;      // empty: the charts can be drawn
};

ProgramState run_of(const Case& c) {
  ProgramState state;
  state.NUM = c.N;
  state.YEARS_ARRAY = years(2001, c.N);
  state.ANOTHER_GR_MIDDLE = c.model;
  state.GR_INI = c.chronology;
  state.inputs.FILENAME_4 = "pine.crn";
  return state;
}

TEST(CheckChartScale, RefusesWhatTheIndexChartCannotPlace) {
  const REAL100 ones = series({1.0, 1.0, 1.0});
  const REAL100 far_off = series({1.0, 5e9, 1.0});
  const Case cases[] = {
      {"a model index too large", 3, series({1.0, 3e9, 1.1}), ones, nullptr,
       "Floating point overflow: the model index 3000000000 of 2002 is too large to compare "
       "with indices around 1 (with mean rates, check the stored mean growth P[24]) (the "
       "index chart)"},
      {"a chronology value too large", 3, ones, series({1.0, 1.0, 4e9}), nullptr,
       "Floating point overflow: the chronology value 4000000000 of 2003 (file \"pine.crn\") is "
       "too large to compare with indices around 1 (check the chronology's scale) (the index "
       "chart)"},
      {"every value below -1", 2, series({-1.5, -1.2}), series({-1.3, -1.4}), nullptr,
       "Every value of the model index and the chronology lies below -1 (the largest is the "
       "model index -1.2 of 2002), which leaves the index chart no scale (the index chart)"},
      {"a single year", 1, series({1.0}), series({1.0}), nullptr,
       "Division by zero in the index chart: a single point leaves no step between points; "
       "at least two are needed"},
      {"a single year below -1", 1, series({-1.5}), series({-1.5}), nullptr,
       "Division by zero in the index chart: the largest value drawn is -1.5, which leaves a "
       "scale of height 0"},
      {"a previous curve too large", 3, ones, ones, &far_off,
       "Floating point overflow in the index chart: the largest value drawn, 5000000000, is "
       "too large for the scale"},
      {"a run that fits", 3, series({0.9, 1.2, 1.0}), series({1.1, 0.8, 1.0}), nullptr, ""},
      {"a rerun that fits", 3, ones, ones, &ones, ""},
      {"no years: nothing is drawn", 0, {}, {}, nullptr, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ProgramState state = run_of(c);
    if (c.message.empty()) {
      EXPECT_NO_THROW(check_chart_scale(state, c.previous));
    } else {
      test::expect_error<ArithmeticError>([&] { check_chart_scale(state, c.previous); },
                                          c.message);
    }
  }
}

// The window comes forward for each chart; a refused run stops after the first.
TEST(ShowRunCharts, ShowsTheWindowAroundTheCheck) {
  RecordingView fits;
  show_run_charts(run_of({"fits", 2, series({1.0, 1.1}), series({0.9, 1.0}), nullptr, ""}), fits);
  EXPECT_EQ(fits.calls, (std::vector<Call>{Call::show(), Call::show()}));

  RecordingView refused;
  EXPECT_THROW(show_run_charts(run_of({"one year", 1, series({1.0}), series({1.0}), nullptr, ""}),
                               refused),
               ArithmeticError);
  EXPECT_EQ(refused.calls, std::vector<Call>{Call::show()});
}

}  // namespace
}  // namespace lignara
