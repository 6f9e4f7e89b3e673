#include "charts/index_chart.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "base/error.h"
#include "charts/chart_geometry.h"
#include "charts/chart_calls.h"
#include "run/recording_view.h"
#include "view/canvas.h"

namespace lignara {
namespace {

using test::Call;
using test::RecordingView;
using test::Surface;
using Kind = Call::Kind;

constexpr Surface I1 = Surface::image1;

// What a chart needs of the program's state: the decimal separator in force.
struct ChartState {
  char decimal_separator = '.';
};

// The index chart as a run draws it: the chart window shown first, then Image1.
void show_graf(RecordingView& view, const ChartState& state, std::int32_t N, INTEGER100 YEAR,
               REAL100 KURS1, REAL100 KURS2) {
  view.show_chart_window();
  GRAF(view.image1, N, YEAR, KURS1, KURS2, state.decimal_separator);
}

using test::markers;
using test::series;
using test::texts;
using test::years;

TEST(ChartGeometry, StepIsTheNearestIntegerWithHalvesToEven) {
  struct Case {
    int width;
    std::int32_t N;
    int DX;
  };
  const Case cases[] = {
      {1145, 2, 1105},                  // points at 10 and 1115
      {1145, 3, 552},                   // 552.5 goes to the even 552
      {1145, 34, 33},                   // 33.48...
      {1145, 366, 3},  {1045, 3, 502},  // 502.5 goes to the even 502
      {1047, 3, 504},                   // 503.5 goes to the even 504
  };
  for (const Case& c : cases) {
    EXPECT_EQ(chart_step(c.width, c.N, "test"), c.DX) << c.width << " / " << c.N;
  }
  EXPECT_EQ(chart_x(2, 1105), 1115);
  EXPECT_THROW(chart_step(1145, 1, "test"), ArithmeticError);
}

TEST(ChartGeometry, ScaleTopAndHundredthSteps) {
  EXPECT_EQ(chart_top(0.97, "test"), 100);  // top edge 1.0
  EXPECT_EQ(chart_top(2.0, "test"), 300);   // top edge 3.0
  EXPECT_EQ(chart_top(1.999, "test"), 200);
  EXPECT_EQ(chart_top(-0.5, "test"), 100);
  EXPECT_THROW(chart_top(-1.5, "test"), ArithmeticError);  // a scale of height 0
  EXPECT_THROW(chart_top(1e12, "test"), ArithmeticError);

  const double DY = 721.0 / 200;
  EXPECT_EQ(chart_y(1.019, 721, DY), chart_y(1.011, 721, DY));  // both count as 1.01
  EXPECT_EQ(chart_y(1.019, 721, DY), 356);
  EXPECT_EQ(chart_y(0.0, 721, DY), 721);          // the bottom edge
  EXPECT_EQ(chart_y(2.0, 721, DY), 0);            // the top edge
  EXPECT_EQ(chart_y(-0.015, 721, DY), 724);       // cut to -0.01, below the bottom
  EXPECT_EQ(chart_y(1e300, 721, DY), -16777216);  // far off, yet a whole pixel
}

// One small chart, call by call.
TEST(Graf, CompleteDrawingOfThreeYears) {
  ChartState state;
  RecordingView view;  // 1145 x 721: DX 552, INT_Y 200, DY 3.605, baseline 701
  show_graf(view, state, 3, years(2001, 3), series({1.0, 1.0, 1.234567}), series({0.95, 1.1, 1.019}));
  const std::vector<Call> expected = {
      Call::show(),
      Call::fill(I1, Rgb::white, 0, 0, 1145, 721),
      // model index
      Call::pen(I1, Rgb::navy, 1),
      Call::font(I1, 9),
      Call::text_at(I1, 10, 340, "1"),
      Call::rect(I1, 8, 358, 12, 362),
      Call::rect(I1, 8, 699, 12, 703),
      Call::text_at(I1, -3, 704, "2001"),
      Call::line(I1, 10, 360, 562, 360),
      Call::text_at(I1, 562, 340, "1"),
      Call::rect(I1, 560, 358, 564, 362),
      Call::rect(I1, 560, 699, 564, 703),  // tick, but no label: 2002 repeats 2001's value
      Call::line(I1, 562, 360, 1114, 277),
      Call::text_at(I1, 1114, 257, "1.2346"),
      Call::rect(I1, 1112, 275, 1116, 279),
      Call::rect(I1, 1112, 699, 1116, 703),
      Call::text_at(I1, 1101, 704, "2003"),
      // baseline
      Call::pen(I1, Rgb::black, 1),
      Call::line(I1, 10, 701, 1114, 701),
      // chronology
      Call::pen(I1, Rgb::maroon, 2),
      Call::font(I1, 9),
      Call::text_at(I1, 10, 358, "0.95"),
      Call::rect(I1, 8, 376, 12, 380),
      Call::line(I1, 10, 378, 562, 324),
      Call::text_at(I1, 562, 304, "1.1"),
      Call::rect(I1, 560, 322, 564, 326),
      Call::line(I1, 562, 324, 1114, 356),
      Call::text_at(I1, 1114, 336, "1.019"),
      Call::rect(I1, 1112, 354, 1116, 358),
  };
  EXPECT_EQ(view.calls, expected);
}

TEST(Graf, OneYearIsAnArithmeticErrorAfterShowingTheWindow) {
  ChartState state;
  RecordingView view;
  EXPECT_THROW(show_graf(view, state, 1, years(2001, 1), series({1.0}), series({1.0})), ArithmeticError);
  EXPECT_EQ(view.calls, std::vector<Call>{Call::show()});
}

TEST(Graf, TwoYearsSpanTheWidth) {
  ChartState state;
  RecordingView view;
  show_graf(view, state, 2, years(2001, 2), series({1.0, 0.9}), series({0.9, 1.0}));
  const std::vector<Call> lines = view.of_kind(Kind::line);
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[1], Call::line(I1, 10, 701, 1115, 701));  // the baseline
}

TEST(Graf, YearLabelsAlternateAndSkipRepeatedValues) {
  ChartState state;
  RecordingView view;
  // Years 3 and 4 repeat the value before them; the last year repeats too but is labelled.
  const REAL100 model = series({1.0, 1.1, 1.1, 1.1, 0.9, 0.9});
  show_graf(view, state, 6, years(1961, 6), model, series({1, 1, 1, 1, 1, 1}));
  const int DX = 221;  // 1105 / 5
  std::vector<Call> year_labels;
  for (const Call& c : texts(view.after_pen(Rgb::navy))) {
    if (c.text.size() == 4 && c.text[0] == '1') year_labels.push_back(c);
  }
  const std::vector<Call> expected = {
      Call::text_at(I1, 10 - 13, 704, "1961"),           // odd: below the baseline, H - 17
      Call::text_at(I1, 10 + DX - 13, 686, "1962"),      // even: above it, H - 35
      Call::text_at(I1, 10 + 4 * DX - 13, 704, "1965"),  // 1963 and 1964 left out
      Call::text_at(I1, 10 + 5 * DX - 13, 686, "1966"),  // the last year always
  };
  EXPECT_EQ(year_labels, expected);
  // Every year keeps its tick on the baseline.
  int ticks = 0;
  for (const Call& c : markers(view.after_pen(Rgb::navy))) {
    if (c.y1 == 699 && c.y2 == 703) ++ticks;
  }
  EXPECT_EQ(ticks, 6);
}

TEST(Graf, ScaleFromTheLargestValueOfEitherSeries) {
  struct Case {
    double largest;
    int y_of_half;  // where 0.5 lies on that scale
    int y_of_largest;
  };
  const Case cases[] = {
      {0.97, 360, 21},  // INT_Y 100: the top edge is 1.0
      {2.0, 600, 240},  // INT_Y 300: the top edge is 3.0
      {1.999, 540, 3},  // INT_Y 200
  };
  for (const Case& c : cases) {
    ChartState state;
    RecordingView view;
    show_graf(view, state, 3, years(2001, 3), series({0.5, 0.6, 0.7}), series({0.5, c.largest, 0.5}));
    const std::vector<Call> chronology = markers(view.after_pen(Rgb::maroon));
    ASSERT_EQ(chronology.size(), 3u);
    EXPECT_EQ(chronology[0].y1 + 2, c.y_of_half) << c.largest;
    EXPECT_EQ(chronology[1].y1 + 2, c.y_of_largest) << c.largest;
  }
}

TEST(Graf, ValuesInHundredthsNegativeBelowTheBottomAndDecimalComma) {
  ChartState state;
  state.decimal_separator = ',';
  RecordingView view;
  show_graf(view, state, 3, years(2001, 3), series({1.019, 1.011, -0.015}), series({0.95, 1.0, 1.05}));
  const std::vector<Call> model = view.after_pen(Rgb::navy);
  const std::vector<Call> points = markers(model);
  // marker, tick for each year
  ASSERT_EQ(points.size(), 6u);
  EXPECT_EQ(points[0].y1, points[2].y1);  // 1.019 and 1.011 both at 1.01
  EXPECT_EQ(points[4].y1 + 2, 724);       // -0.015 counts as -0.01: below H = 721
  const std::vector<Call> labels = texts(model);
  EXPECT_EQ(labels[0].text, "1,019");
  EXPECT_EQ(labels[2].text, "1,011");
  EXPECT_EQ(labels[4].text, "-0,015");
  EXPECT_EQ(labels[4].y1, 704);  // the value's label follows it below the image
}

}  // namespace
}  // namespace lignara
