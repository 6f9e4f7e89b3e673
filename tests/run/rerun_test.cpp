// The previous-run curve of a slider rerun: what DELGRAF remembers and which curve the
// index chart shows after the rerun.

#include "run/rerun.h"

#include <gtest/gtest.h>

#include <vector>

#include "base/error.h"
#include "charts/chart_calls.h"
#include "run/program_state.h"
#include "run/recording_view.h"
#include "test_util.h"

namespace lignara {
namespace {

using test::Call;
using test::RecordingView;
using test::series;
using test::years;

// The charts after a rerun whose model index is KURS1 over three years.
void after_rerun(ProgramState& state, RecordingView& view, const REAL100& KURS1) {
  state.NUM = 3;
  state.YEARS_ARRAY = years(2001, 3);
  state.ANOTHER_GR_MIDDLE = KURS1;
  state.GR_INI = series({0.9, 1.0, 1.1});
  show_rerun_charts(state, view);
}

TEST(ShowRerunCharts, KeepsThePreviousRunUnlessTheNewIndexRepeatsItInSomeYear) {
  struct Case {
    const char* name;
    REAL100 KURS_OLD;
    REAL100 KURS_OLDER;
    REAL100 shown;  // KURS_OLD afterwards: the curve the chart shows in green
  };
  const Case cases[] = {
      {"no year repeats", series({0.8, 0.9, 2.5}), series({0.5, 3.5, 0.6}),
       series({0.8, 0.9, 2.5})},
      {"year 2 repeats", series({0.8, 1.1, 0.7}), series({0.5, 3.5, 0.6}),
       series({0.5, 3.5, 0.6})},
      // Only the run's years are switched.
      {"beyond the run's years", series({1.0, 0.9, 0.8, 7.0}), series({0.5, 0.5, 0.5, 9.0}),
       series({0.5, 0.5, 0.5, 7.0})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ProgramState state;
    state.KURS_OLD = c.KURS_OLD;
    state.KURS_OLDER = c.KURS_OLDER;
    RecordingView view;
    after_rerun(state, view, series({1.0, 1.1, 1.2}));
    EXPECT_EQ(state.KURS_OLD, c.shown);
    EXPECT_EQ(state.KURS_OLDER, c.KURS_OLDER);
    // The window comes forward for each chart; it draws them itself.
    EXPECT_EQ(view.calls, (std::vector<Call>{Call::show(), Call::show()}));
  }
}

// A previous curve that leaves the index chart no scale is refused before the switch, in
// the chart's own words: it is no run's own series any more.
TEST(ShowRerunCharts, ARefusedScaleLeavesThePreviousCurveAsItWas) {
  ProgramState state;
  state.KURS_OLD = series({1.0, 3e10, 0.7});  // year 1 repeats the new index
  state.KURS_OLDER = series({0.5, 0.5, 0.5});
  RecordingView view;
  test::expect_error<ArithmeticError>(
      [&] { after_rerun(state, view, series({1.0, 1.1, 1.2})); },
      "Floating point overflow in the index chart: the largest value drawn, 30000000000, is "
      "too large for the scale");
  EXPECT_EQ(state.KURS_OLD, series({1.0, 3e10, 0.7}));
  EXPECT_EQ(view.calls, std::vector<Call>{Call::show()});
}

TEST(Delgraf, RemembersTheOutgoingIndexAndShowsTheWindowOnly) {
  ProgramState state;
  state.KURS_OLD = series({0.7, 0.8, 0.9, 4.0});
  state.KURS_OLDER = series({0.1, 0.2, 0.3, 5.0});
  RecordingView view;
  DELGRAF(3, series({1.0, 1.1, 1.2, 6.0}), state, view);
  EXPECT_EQ(state.KURS_OLDER, series({0.7, 0.8, 0.9, 5.0}));  // beyond N as it was
  EXPECT_EQ(state.KURS_OLD, series({1.0, 1.1, 1.2, 4.0}));
  EXPECT_EQ(view.calls, std::vector<Call>{Call::show()});
}

// The slider rerun: DELGRAF before the driver, the charts after it.
void rerun(ProgramState& state, const REAL100& outgoing, const REAL100& incoming) {
  RecordingView view;
  DELGRAF(3, outgoing, state, view);
  after_rerun(state, view, incoming);
}

TEST(ShowRerunCharts, PreviousCurveAcrossSliderReleases) {
  const REAL100 a = series({0.9, 1.0, 1.1});
  const REAL100 b = series({1.1, 0.9, 1.0});
  ProgramState state;

  // Right after the start a release that reproduces the index: the older run is all
  // zeros, and the green curve lies on the baseline.
  rerun(state, a, a);
  EXPECT_EQ(state.KURS_OLD, REAL100{});
  // A release that changes every year shows the run before in green ...
  rerun(state, a, b);
  EXPECT_EQ(state.KURS_OLD, a);
  // ... and a following release that changes nothing still shows that run.
  rerun(state, b, b);
  EXPECT_EQ(state.KURS_OLD, a);
}

TEST(DelgrafRate, ShowsTheWindowOnly) {
  RecordingView view;
  DELGRAF_RATE(view);
  EXPECT_EQ(view.calls, std::vector<Call>{Call::show()});
}

}  // namespace
}  // namespace lignara
