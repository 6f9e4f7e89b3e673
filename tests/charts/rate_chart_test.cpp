#include "charts/rate_chart.h"

#include <gtest/gtest.h>

#include <vector>

#include "base/error.h"
#include "run/recording_view.h"

namespace lignara {
namespace {

using test::Call;
using test::RecordingView;
using test::Surface;
using Kind = Call::Kind;

constexpr Surface I2 = Surface::image2;

// The growth-rate chart as a run draws it: the chart window shown first, then Image2.
void show_graf_rate(RecordingView& view, std::int32_t N, const ARRAY366& KURS1,
                    const ARRAY366& KURS2) {
  view.show_chart_window();
  GRAF_RATE(view.image2, N, KURS1, KURS2);
}

ARRAY366 constant(double v) {
  ARRAY366 a;
  a.fill(v);
  return a;
}

TEST(GrafRate, CompleteDrawingOfThreeDays) {
  RecordingView view;  // 1145 x 721: DX 552, DY 721 / 120
  ARRAY366 grw = constant(0.0);
  ARRAY366 grt = constant(0.0);
  grw[1] = 0.5;    // y 420
  grw[2] = 1.0;    // y 120
  grw[3] = 0.0;    // y 721, the bottom edge
  grt[1] = 1.2;    // y 0, the top edge
  grt[2] = 0.019;  // y 714
  grt[3] = 1.21;   // y -6, above the image
  show_graf_rate(view, 3, grw, grt);
  const std::vector<Call> expected = {
      Call::show(),
      Call::fill(I2, Rgb::white, 0, 0, 1145, 721),
      Call::pen(I2, Rgb::navy, 1),
      Call::rect(I2, 8, 418, 12, 422),
      Call::line(I2, 10, 420, 562, 120),
      Call::rect(I2, 560, 118, 564, 122),
      Call::line(I2, 562, 120, 1114, 721),  // no marker on the last day
      Call::pen(I2, Rgb::maroon, 2),
      Call::rect(I2, 8, -2, 12, 2),
      Call::line(I2, 10, 0, 562, 714),
      Call::rect(I2, 560, 712, 564, 716),
      Call::line(I2, 562, 714, 1114, -6),
      Call::rect(I2, 1112, -8, 1116, -4),
  };
  EXPECT_EQ(view.calls, expected);
}

TEST(GrafRate, FullYearAtDesignSize) {
  RecordingView view;
  ARRAY366 grw = constant(0.011);
  grw[366] = 0.019;  // the same hundredth as 0.011
  show_graf_rate(view, 366, grw, constant(1.2099));

  const std::vector<Call> navy = view.after_pen(Rgb::navy);
  const std::vector<Call> maroon = view.after_pen(Rgb::maroon);
  ASSERT_EQ(navy.size(), 2u * 365);  // marker and segment for days 1..365
  ASSERT_EQ(maroon.size(), 2u * 365 + 1);
  EXPECT_EQ(navy.front(), Call::rect(I2, 8, 712, 12, 716));
  EXPECT_EQ(navy.back(), Call::line(I2, 1102, 714, 1105, 714));            // day 366 at x 1105
  EXPECT_EQ(navy[navy.size() - 2], Call::rect(I2, 1100, 712, 1104, 716));  // day 365
  EXPECT_EQ(maroon.back(), Call::rect(I2, 1103, -2, 1107, 2));             // 1.2099 on the top edge
  for (const Call& c : view.calls) {
    EXPECT_NE(c.kind, Kind::text);
    EXPECT_NE(c.kind, Kind::set_font_size);
  }
}

TEST(GrafRate, OneDayIsAnArithmeticErrorAfterShowingTheWindow) {
  RecordingView view;
  EXPECT_THROW(show_graf_rate(view, 1, constant(0.5), constant(0.5)), ArithmeticError);
  EXPECT_EQ(view.calls, std::vector<Call>{Call::show()});
}

}  // namespace
}  // namespace lignara
