// The sensitivity chart (sensitivity_plot.h): which point of a sweep is the best one, where
// the small plots and their best points land, gaps for failed points, the shared r scale,
// and which best point a click finds.

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "charts/chart_calls.h"
#include "charts/plot_geometry.h"
#include "charts/sensitivity_plot.h"
#include "charts/recording_canvas.h"

namespace lignara {
namespace {

using test::Call;
using test::NotingCanvas;
using test::RecordingCanvas;
using test::Surface;
using test::texts;
using Kind = Call::Kind;

SweepCurve curve(std::vector<double> values, std::vector<std::optional<double>> r,
                 std::size_t current) {
  SweepCurve c;
  c.values = std::move(values);
  c.r = std::move(r);
  c.current = current;
  return c;
}

TEST(SensitivityPlot, BestPointIsTheHighestRNearestTheCurrentValueAmongEquals) {
  const std::optional<double> none;
  struct Case {
    const char* what;
    SweepCurve c;
    std::optional<std::size_t> best;
  };
  const Case cases[] = {
      {"highest r", curve({1, 2, 3}, {0.1, 0.4, 0.2}, 0), 1},
      {"a failed point is never best", curve({1, 2, 3}, {0.1, none, 0.2}, 1), 2},
      {"equal r: the one nearest the current value", curve({1, 2, 3, 4}, {0.5, 0.1, 0.5, 0.5}, 3),
       3},
      {"equal r below and above: the nearer", curve({1, 2, 5}, {0.5, 0.1, 0.5}, 1), 0},
      {"every point failed", curve({1, 2}, {none, none}, 0), std::nullopt},
      {"no points", curve({}, {}, 0), std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(best_point(c.c), c.best) << c.what;
}

// Two sweeps on a 400 x 300 canvas: two plots side by side, each 148 x 228 pixels
// (frames x 40..188 and 240..388, y 48..276), one r scale from -0.2 to 0.5.
class TwoSweeps : public ::testing::Test {
 protected:
  void SetUp() override {
    SweepCurve a = curve({1, 2, 3, 4, 5}, {0.1, 0.5, std::nullopt, 0.3, 0.2}, 0);
    a.name = "P1_TB";
    a.caption = "T1";
    a.unit = " \u00b0C";
    a.r_range = 0.4;
    SweepCurve b = curve({0, 10}, {-0.2, 0.2}, 1);
    b.name = "K9_TB";
    b.r_range = 0.4;
    curves = {a, b};
    targets = draw_sensitivity_plot(canvas, curves, ',');
  }
  std::vector<Call> calls;
  NotingCanvas canvas{calls, 400, 300};
  std::vector<SweepCurve> curves;
  std::vector<SweepTarget> targets;
};

TEST_F(TwoSweeps, PlotsStandInTheGivenOrderWithRankNameAndRangeOfR) {
  std::vector<std::string> titles;
  for (const Call& t : texts(calls)) {
    if (t.text.find("\u0394r") != std::string::npos) titles.push_back(t.text);
  }
  EXPECT_EQ(titles, (std::vector<std::string>{"1. T1  \u0394r 0,4", "2. K9_TB  \u0394r 0,4"}));
  // Both plots write the same scale, with the decimal separator in force.
  int low = 0, high = 0;
  for (const Call& t : texts(calls)) {
    low += t.text == "-0,2";
    high += t.text == "0,5";
  }
  EXPECT_EQ(low, 2);
  EXPECT_EQ(high, 2);
}

TEST_F(TwoSweeps, BestPointsAreReturnedWhereTheyAreDrawn) {
  ASSERT_EQ(targets.size(), 2u);
  EXPECT_EQ(targets[0].curve, 0u);
  EXPECT_EQ(targets[0].point, 1u);
  EXPECT_EQ(targets[0].value, 2.0);
  EXPECT_EQ(targets[0].x, 77);  // 40 + 148 / 4, rounded
  // The title takes four lines at 400 pixels, 42 pixels more than one.
  EXPECT_EQ(targets[0].y, 90);  // r 0.5, the top of the scale
  EXPECT_EQ(targets[1].value, 10.0);
  EXPECT_EQ(targets[1].x, 388);
  EXPECT_EQ(targets[1].y, 276 - 106);  // 0.4 of 0.7 of 186 pixels above the bottom
  // Each best point is a filled square around its target.
  for (const SweepTarget& t : targets) {
    const Call square =
        Call::fill(Surface::image1, Rgb{0, 150, 0}, t.x - 3, t.y - 3, t.x + 4, t.y + 4);
    EXPECT_NE(std::find(calls.begin(), calls.end(), square), calls.end()) << t.x;
  }
}

TEST_F(TwoSweeps, AFailedPointIsAGapAndHasNoNote) {
  const int x_failed = 40 + 74;  // value 3 of 1..5
  for (const Call& c : calls) {
    if (c.kind != Kind::line) continue;
    EXPECT_FALSE(c.x1 == x_failed || c.x2 == x_failed) << c;
  }
  // The curve's two pieces: 1-2 and 4-5.
  int pieces = 0;
  for (const Call& c : calls) pieces += c.kind == Kind::line && c.x1 == 40 && c.x2 == 77;
  EXPECT_EQ(pieces, 1);
  for (const NotingCanvas::Note& n : canvas.notes) EXPECT_NE(n.x, x_failed) << n.text;
  EXPECT_EQ(canvas.notes.size(), 4u + 2u);
  const auto best = std::find_if(canvas.notes.begin(), canvas.notes.end(),
                                 [](const auto& n) { return n.x == 77; });
  ASSERT_NE(best, canvas.notes.end());
  // The slider's own name and unit, and r with four decimals at every point.
  EXPECT_EQ(best->text, "T1 2 \u00b0C: r 0,5000 (best; click to move the slider here)");
}

TEST_F(TwoSweeps, AClickFindsTheNearestBestPointWithinReach) {
  struct Case {
    int x, y;
    std::optional<double> value;
  };
  const Case cases[] = {{77, 90, 2.0},
                        {82, 85, 2.0},
                        {84, 90, std::nullopt},
                        {386, 174, 10.0},
                        {200, 174, std::nullopt}};
  for (const Case& c : cases) {
    const std::optional<SweepTarget> t = target_at(targets, c.x, c.y);
    EXPECT_EQ(t ? std::optional<double>(t->value) : std::nullopt, c.value) << c.x << ',' << c.y;
  }
}

// The title wraps at the surface's width, so that a docked chart window shows all of it;
// its lines stand one under another and no plot starts before the last has ended.
TEST_F(TwoSweeps, TheTitleWrapsWithinTheSurface) {
  std::vector<Call> title;
  for (const Call& t : texts(calls)) {
    if (t.x1 == 10 && t.y1 < 70) title.push_back(t);
  }
  ASSERT_EQ(title.size(), 4u);
  std::string joined;
  for (std::size_t i = 0; i < title.size(); ++i) {
    EXPECT_LE(10 + chart_text_width(title[i].text), 400 - 10) << title[i].text;
    EXPECT_EQ(title[i].y1, 6 + 14 * static_cast<int>(i));
    joined += (i == 0 ? "" : " ") + title[i].text;
  }
  EXPECT_EQ(joined,
            "r as each slider sweeps its range, the others held; ranked by how much r can "
            "change. Maroon: current value. Green: best value, click it to move the slider "
            "there and run again.");
  for (const SweepTarget& t : targets) EXPECT_GT(t.y - 3, title.back().y1 + 14);
}

TEST(PlotGeometry, WrappedLinesBreakAtBlanksWithinTheWidth) {
  EXPECT_EQ(wrapped_lines("one two three", 7 * 7), (std::vector<std::string>{"one two", "three"}));
  EXPECT_EQ(wrapped_lines("one two three", 100 * 7), (std::vector<std::string>{"one two three"}));
  EXPECT_EQ(wrapped_lines("unbreakable word", 3 * 7), (std::vector<std::string>{"unbreakable", "word"}));
  EXPECT_TRUE(wrapped_lines("", 70).empty());
}

TEST(SensitivityPlot, NoSweepsDrawsANoteAndNoTargets) {
  std::vector<Call> calls;
  RecordingCanvas canvas(calls, Surface::image1, 300, 200);
  EXPECT_TRUE(draw_sensitivity_plot(canvas, {}, '.').empty());
  ASSERT_EQ(texts(calls).size(), 1u);
  EXPECT_EQ(calls.front(), Call::fill(Surface::image1, Rgb::white, 0, 0, 300, 200));
}

TEST(SensitivityPlot, ManySweepsFillAGridThatStaysOnTheCanvas) {
  std::vector<SweepCurve> curves;
  for (int k = 0; k < 22; ++k) {
    SweepCurve c = curve({0, 1, 2}, {0.1 * k / 22, 0.2, 0.3}, 1);
    c.name = "P" + std::to_string(k);
    curves.push_back(c);
  }
  std::vector<Call> calls;
  RecordingCanvas canvas(calls, Surface::image1, 1145, 721);
  const std::vector<SweepTarget> targets = draw_sensitivity_plot(canvas, curves, '.');
  ASSERT_EQ(targets.size(), 22u);
  for (const Call& c : calls) {
    if (c.kind != Kind::line && c.kind != Kind::rect_outline) continue;
    EXPECT_GE(std::min(c.x1, c.x2), 0) << c;
    EXPECT_LE(std::max(c.x1, c.x2), 1145) << c;
    EXPECT_LE(std::max(c.y1, c.y2), 721) << c;
  }
  // Six plots a row, four rows: the 7th plot starts the second row.
  EXPECT_EQ(targets[6].x, targets[0].x);
  EXPECT_GT(targets[6].y, targets[0].y + 100);
}

}  // namespace
}  // namespace lignara
