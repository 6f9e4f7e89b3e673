// The scatter of the model against the chronology (scatter_plot.h): one square scale for
// both axes, the 1:1 line corner to corner, the regression line cut at the plot's edges,
// and a description of every year's point.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "charts/chart_calls.h"
#include "charts/scatter_plot.h"
#include "charts/recording_canvas.h"

namespace lignara {
namespace {

using test::Call;
using test::markers;
using test::NotingCanvas;
using test::RecordingCanvas;
using test::series;
using test::Surface;
using test::texts;
using test::years;
using Kind = Call::Kind;

// The line calls drawn right after a pen of `colour`.
std::vector<Call> lines_after_pen(const std::vector<Call>& calls, Rgb colour) {
  std::vector<Call> out;
  bool inside = false;
  for (const Call& c : calls) {
    if (c.kind == Kind::set_pen) inside = c.colour == colour;
    if (inside && c.kind == Kind::line) out.push_back(c);
  }
  return out;
}

TEST(ScatterPlot, BothAxesShareOneSquareScaleCentredInThePlot) {
  // The plot frame of 1145 x 721 is 1061 x 635: a square of 635 pixels, 213 in.
  const ScatterFrame s = scatter_frame(1145, 721, 2);
  EXPECT_EQ(s.left, 277);
  EXPECT_EQ(s.top, 40);
  EXPECT_EQ(s.side, 635);
  struct Case {
    double v;
    int x, y;
  };
  const Case cases[] = {{-2, 277, 675}, {0, 595, 357}, {2, 912, 40}, {1, 753, 199}};
  for (const Case& c : cases) {
    EXPECT_EQ(s.x(c.v), c.x) << c.v;
    EXPECT_EQ(s.y(c.v), c.y) << c.v;
  }
}

TEST(ScatterPlot, PointsLinesAndLegend) {
  std::vector<Call> calls;
  NotingCanvas canvas(calls, 1145, 721);
  const REAL100 model = series({-1.5, 0.0, 1.5});
  const REAL100 chron = series({-1.0, 0.5, 0.5});
  // Slope 2 through 0 leaves the square of -2..2 at x = -1 and x = 1.
  draw_scatter_plot(canvas, 3, years(1961, 3), model, chron, ScatterLine{2.0, 0.0, 0.75}, ',');
  const ScatterFrame s = scatter_frame(1145, 721, 2);

  const std::vector<Call> identity = lines_after_pen(calls, Rgb{128, 128, 128});
  ASSERT_GE(identity.size(), 1u);  // then the legend's piece of it
  EXPECT_EQ(identity[0], Call::line(Surface::image1, s.x(-2), s.y(-2), s.x(2), s.y(2)));
  const std::vector<Call> fit = lines_after_pen(calls, Rgb::maroon);
  ASSERT_GE(fit.size(), 1u);
  EXPECT_EQ(fit[0], Call::line(Surface::image1, s.x(-1), s.y(-2), s.x(1), s.y(2)));

  EXPECT_EQ(canvas.notes, (std::vector<NotingCanvas::Note>{
                              {s.x(-1.5), s.y(-1), "1961: model -1,500, chronology -1,000"},
                              {s.x(0), s.y(0.5), "1962: model 0,000, chronology 0,500"},
                              {s.x(1.5), s.y(0.5), "1963: model 1,500, chronology 0,500"}}));
  bool r2 = false;
  for (const Call& t : texts(calls)) r2 |= t.text == "Regression line, r\u00b2 = 0,75";
  EXPECT_TRUE(r2);
}

TEST(ScatterPlot, ScaleTakesInThePointFarthestOut) {
  struct Case {
    double farthest;
    int L;
  };
  const Case cases[] = {{0.3, 1}, {1.0, 1}, {1.01, 2}, {-2.5, 3}};
  for (const Case& c : cases) {
    std::vector<Call> calls;
    RecordingCanvas canvas(calls, Surface::image1, 600, 500);
    draw_scatter_plot(canvas, 2, years(2000, 2), series({0.1, c.farthest}), series({0.2, 0.0}),
                      std::nullopt, '.');
    // Labels from -L to L along each axis.
    int labels = 0;
    for (const Call& t : texts(calls))
      labels += t.text == std::to_string(c.L) || t.text == std::to_string(-c.L);
    EXPECT_EQ(labels, 4) << c.farthest;
    // No regression: no maroon line.
    EXPECT_TRUE(lines_after_pen(calls, Rgb::maroon).empty());
  }
}

}  // namespace
}  // namespace lignara

namespace lignara {
namespace {

// After a fit, the calibration years keep their squares and the verification years get
// crosses of their own colour, each period named with its years in a box of the plot.
TEST(ScatterPlot, CalibrationAndVerificationYearsAreToldApart) {
  std::vector<Call> log;
  RecordingCanvas canvas(log, Surface::image1, 1145, 721);
  const REAL100 model = series({-1.0, 0.0, 1.0, -0.5, 0.5, 1.5});
  const REAL100 chronology = series({-1.2, 0.1, 0.9, 0.5, -0.5, 1.0});
  const FitPeriods periods{1, 3, 4, 6};
  draw_scatter_plot(canvas, 6, years(1961, 6), model, chronology, std::nullopt, '.', &periods);

  const ScatterFrame s = scatter_frame(1145, 721, 2);
  // Squares at the three calibration points, after the period box's legend square; none
  // at the others, and none on the 1:1 line's legend entry, a line without markers.
  std::vector<Call> squares;
  for (const Call& c : markers(log)) {
    if (c.x2 - c.x1 == 7 && c.y2 - c.y1 == 7) squares.push_back(c);
  }
  ASSERT_EQ(squares.size(), 4u);
  squares = std::vector<Call>(squares.begin() + 1, squares.begin() + 4);
  std::vector<Call> expected;
  for (int i = 1; i <= 3; ++i) {
    const int x = s.x(model[i]);
    const int y = s.y(chronology[i]);
    expected.push_back(Call::rect(Surface::image1, x - 3, y - 3, x + 4, y + 4));
  }
  EXPECT_EQ(squares, expected);
  // A cross through each verification point, in a colour the calibration years do not use.
  // The legend's cross comes first.
  std::vector<Call> crosses = lines_after_pen(log, kVerificationColour);
  ASSERT_EQ(crosses.size(), 8u);
  crosses.erase(crosses.begin(), crosses.begin() + 2);
  for (int i = 4; i <= 6; ++i) {
    const int x = s.x(model[i]);
    const int y = s.y(chronology[i]);
    EXPECT_EQ(crosses[static_cast<std::size_t>(2 * (i - 4))],
              Call::line(Surface::image1, x - 3, y - 3, x + 4, y + 4));
  }
  EXPECT_NE(kVerificationColour, Rgb::navy);
  EXPECT_NE(kVerificationColour, Rgb::maroon);
  // The legend names both periods instead of the count of years.
  std::vector<std::string> names;
  for (const Call& c : texts(log)) names.push_back(c.text);
  for (const char* name : {"calibration years 1961-1963", "verification years 1964-1966"}) {
    EXPECT_NE(std::find(names.begin(), names.end(), name), names.end()) << name;
  }
  EXPECT_EQ(std::find(names.begin(), names.end(), "6 years"), names.end());
}

}  // namespace
}  // namespace lignara
