// The previous-run curve of a slider rerun: what DELGRAF remembers and which curve the
// index chart shows after the rerun.

#include "run/rerun.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <vector>

#include "run/program_state.h"
#include "charts/chart_calls.h"
#include "run/recording_view.h"

namespace lignara {
namespace {

using test::Call;
using test::RecordingView;
using test::Surface;
using Kind = Call::Kind;

constexpr Surface I1 = Surface::image1;

using test::markers;
using test::series;
using test::texts;
using test::years;

// The charts after a rerun whose model index is KURS1; only the index chart's calls (and
// the window shown before it) are kept.
void graf2(ProgramState& state, RecordingView& view, std::int32_t N, const INTEGER100& YEAR,
           const REAL100& KURS1, const REAL100& KURS2) {
  state.NUM = N;
  state.YEARS_ARRAY = YEAR;
  state.ANOTHER_GR_MIDDLE = KURS1;
  state.GR_INI = KURS2;
  draw_rerun_charts(state, view);
  const auto first_rate_call =
      std::find_if(view.calls.begin() + 1, view.calls.end(), [](const Call& c) {
        return c.kind == Kind::show_chart_window || c.surface == Surface::image2;
      });
  view.calls.erase(first_rate_call, view.calls.end());
}

TEST(Graf2, DrawsOverEverythingWithThePreviousRunInGreen) {
  ProgramState state;
  state.KURS_OLD = series({0.8, 0.9, 2.5});  // its 2.5 sets the scale: INT_Y 300
  RecordingView view;
  graf2(state, view, 3, years(2001, 3), series({1.0, 1.1, 1.2}), series({0.9, 1.0, 1.1}));

  std::vector<Call> pens = view.of_kind(Kind::set_pen);
  const std::vector<Call> expected_pens = {
      Call::pen(I1, Rgb::navy, 2), Call::pen(I1, Rgb::black, 1), Call::pen(I1, Rgb::maroon, 2),
      Call::pen(I1, Rgb::green, 1)};
  EXPECT_EQ(pens, expected_pens);
  EXPECT_EQ(view.calls[0], Call::show());
  EXPECT_EQ(view.calls[1], Call::fill(I1, Rgb::white, 0, 0, 1145, 721));

  // DY = 721 / 300: 0.8 -> trunc(721 - 80 * DY) = 528, 0.9 -> 504, 2.5 -> 120.
  const std::vector<Call> expected_green = {
      Call::rect(I1, 8, 526, 12, 530),      Call::line(I1, 10, 528, 562, 504),
      Call::rect(I1, 560, 502, 564, 506),   Call::line(I1, 562, 504, 1114, 120),
      Call::rect(I1, 1112, 118, 1116, 122),
  };
  EXPECT_EQ(view.after_pen(Rgb::green), expected_green);
  EXPECT_EQ(state.KURS_OLD, series({0.8, 0.9, 2.5}));  // no year repeats: kept
}

TEST(Graf2, FallsBackToTheOlderRunWhenOneYearRepeats) {
  ProgramState state;
  state.KURS_OLD = series({0.8, 1.1, 0.7});  // equal to the new index in year 2 only
  state.KURS_OLDER = series({0.5, 3.5, 0.6});
  RecordingView view;
  graf2(state, view, 3, years(2001, 3), series({1.0, 1.1, 1.2}), series({0.9, 1.0, 1.1}));
  EXPECT_EQ(state.KURS_OLD, series({0.5, 3.5, 0.6}));
  // Scale from the values on entry (top 2.0), so 3.5 of the older run leaves the image:
  // trunc(721 - 350 * 721 / 200) = -540.
  const std::vector<Call> green = markers(view.after_pen(Rgb::green));
  ASSERT_EQ(green.size(), 3u);
  EXPECT_EQ(green[0].y1 + 2, 540);  // 0.5
  EXPECT_EQ(green[1].y1 + 2, -540);
  EXPECT_EQ(green[2].y1 + 2, 504);  // 0.6
  EXPECT_TRUE(texts(view.after_pen(Rgb::green)).empty());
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
void rerun(ProgramState& state, RecordingView& view, const REAL100& outgoing,
           const REAL100& incoming) {
  DELGRAF(3, outgoing, state, view);
  view.calls.clear();
  graf2(state, view, 3, years(2001, 3), incoming, series({1.0, 1.0, 1.0}));
}

TEST(Graf2, GreenCurveAcrossSliderReleases) {
  const REAL100 a = series({0.9, 1.0, 1.1});
  const REAL100 b = series({1.1, 0.9, 1.0});
  ProgramState state;
  RecordingView view;

  // Right after the start a release that reproduces the index: the older run is all
  // zeros and the green curve lies on the bottom edge.
  rerun(state, view, a, a);
  for (const Call& m : markers(view.after_pen(Rgb::green))) EXPECT_EQ(m.y1 + 2, 721) << m;

  // A release that changes every year shows the run before in green ...
  rerun(state, view, a, b);
  EXPECT_EQ(state.KURS_OLD, a);
  // ... and a following release that changes nothing still shows that run.
  rerun(state, view, b, b);
  EXPECT_EQ(state.KURS_OLD, a);
  const std::vector<Call> green = markers(view.after_pen(Rgb::green));
  ASSERT_EQ(green.size(), 3u);
  EXPECT_EQ(green[0].y1 + 2, 396);  // 0.9 at DY 3.605
}

TEST(DelgrafRate, ShowsTheWindowOnly) {
  RecordingView view;
  DELGRAF_RATE(view);
  EXPECT_EQ(view.calls, std::vector<Call>{Call::show()});
}

TEST(Graf2, DrawsTheGrowthRateChartAfterTheIndexChart) {
  ProgramState state;
  state.NUM = 2;
  state.YEARS_ARRAY = years(2001, 2);
  state.ANOTHER_GR_MIDDLE = series({1.0, 1.1});
  state.GR_INI = series({0.9, 1.0});
  RecordingView view;
  draw_rerun_charts(state, view);
  const auto second_show =
      std::find(view.calls.begin() + 1, view.calls.end(), Call::show()) - view.calls.begin();
  ASSERT_LT(second_show, static_cast<long>(view.calls.size()));
  for (long i = 1; i < second_show; ++i) EXPECT_EQ(view.calls[i].surface, Surface::image1);
  for (auto i = static_cast<std::size_t>(second_show) + 1; i < view.calls.size(); ++i) {
    EXPECT_EQ(view.calls[i].surface, Surface::image2);
  }
}

}  // namespace
}  // namespace lignara
