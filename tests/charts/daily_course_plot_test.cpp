// The daily course of a year (daily_course_plot.h) on a small hand-made year: days at
// their calendar place, the season marked and shaded day by day by its limiting response,
// every day described, and the CSV behind it.

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

#include "charts/chart_calls.h"
#include "charts/daily_course_plot.h"
#include "charts/recording_canvas.h"

namespace lignara {
namespace {

using test::Call;
using test::NotingCanvas;
using test::RecordingCanvas;
using test::Surface;
using test::has_text;
using test::texts;
using Kind = Call::Kind;

constexpr Rgb kTempLimited{255, 225, 225};
constexpr Rgb kMoistureLimited{220, 232, 255};
constexpr Rgb kBothLimited{238, 225, 250};

// Ten days from 11 April (calendar days 101..110), a season from day 3 to day 7 of the
// series limited by temperature, moisture, both, temperature, moisture.
Rara50Days year(std::int32_t BEGDEP, std::int32_t ENDDEP) {
  Rara50Days d;
  d.YEAR = 1975;
  d.NU = 100;
  d.M = 10;
  d.BEGDEP = BEGDEP;
  d.ENDDEP = ENDDEP;
  const LimitFactor cycle[] = {LimitFactor::temp, LimitFactor::prec, LimitFactor::both};
  for (int i = 1; i <= 10; ++i) {
    d.GR_DOUBLE[i] = 0.05 * i;
    d.GRTEMP[i] = 0.5;
    d.SM_DOUBLE[i] = 0.9;
    d.DL[i] = 0.8;
    d.MOISTURE[i] = 0.6;
    d.SNOW[i] = i < 3 ? 20.0 : 0.0;
    d.DEP[i] = 100.0 + 10 * i;
    d.TEM[i] = -2.0 + i;
    d.PRE[i] = i % 2 == 0 ? 4.5 : 0.0;
    d.LIMIT_FACTOR[i] = cycle[(i - 3 + 3) % 3];
  }
  return d;
}

std::vector<Rgb> shades(const std::vector<Call>& calls) {
  std::vector<Rgb> out;
  for (const Call& c : calls) {
    if (c.kind == Kind::fill_rect &&
        (c.colour == kTempLimited || c.colour == kMoistureLimited || c.colour == kBothLimited) &&
        c.y1 == 40) {  // in the top strip, not the key above it
      out.push_back(c.colour);
    }
  }
  return out;
}

TEST(DailyCoursePlot, DaysLieAtTheirCalendarPlace) {
  const DailyCourseLayout l = daily_course_layout(1145, 721);
  EXPECT_EQ(l.x(1), l.left);
  EXPECT_EQ(l.x(366), l.right);
  EXPECT_LT(l.bottom[0], l.top[1]);
  EXPECT_LT(l.bottom[1], l.top[2]);
  EXPECT_LE(l.bottom[2], 721 - 40);

  std::vector<Call> calls;
  NotingCanvas canvas(calls, 1145, 721);
  draw_daily_course_plot(canvas, year(3, 7), '.');
  ASSERT_EQ(canvas.notes.size(), 10u);
  for (int i = 1; i <= 10; ++i) EXPECT_EQ(canvas.notes[i - 1].x, l.x(100 + i)) << i;
}

TEST(DailyCoursePlot, TheSeasonIsMarkedAndShadedByItsLimitingResponse) {
  struct Case {
    const char* what;
    std::int32_t BEGDEP, ENDDEP;
    std::vector<Rgb> shades;
    const char* start;
    const char* end;
  };
  const Case cases[] = {
      {"a season that ended",
       3,
       7,
       {kTempLimited, kMoistureLimited, kBothLimited, kTempLimited, kMoistureLimited},
       "season start, day 103",
       "end, day 107"},
      {"a season still open at the year's end runs to its last day",
       8,
       0,
       {kBothLimited, kTempLimited, kMoistureLimited},
       "season start, day 108",
       "end, day 110"},
      {"no season", 0, 0, {}, nullptr, nullptr},
  };
  for (const Case& c : cases) {
    std::vector<Call> calls;
    NotingCanvas canvas(calls, 1145, 721);
    draw_daily_course_plot(canvas, year(c.BEGDEP, c.ENDDEP), '.');
    EXPECT_EQ(shades(calls), c.shades) << c.what;
    if (c.start != nullptr) {
      EXPECT_TRUE(has_text(calls, c.start)) << c.what;
      EXPECT_TRUE(has_text(calls, c.end)) << c.what;
    }
    // Only the season's days are said to be limited.
    const auto limited = std::count_if(
        canvas.notes.begin(), canvas.notes.end(),
        [](const auto& n) { return n.text.find("limited by") != std::string::npos; });
    EXPECT_EQ(static_cast<std::size_t>(limited), c.shades.size()) << c.what;
  }
}

TEST(DailyCoursePlot, DayDescriptionAndCsv) {
  std::vector<Call> calls;
  NotingCanvas canvas(calls, 1145, 721);
  draw_daily_course_plot(canvas, year(3, 7), ',');
  EXPECT_EQ(canvas.notes[2].text,
            "1975 day 103: growth rate 0,15, temperature response 0,5, soil-moisture response 0,9, "
            "solar factor 0,8, limited by temp; soil moisture 0,6, snow 0 mm, thawed depth 130 mm; "
            "1 \u00b0C, 0 mm");
  const std::string csv = daily_course_csv(year(3, 7));
  EXPECT_EQ(std::count(csv.begin(), csv.end(), '\n'), 11);
  EXPECT_TRUE(csv.starts_with("Year,Day of year,Date,Growth rate,")) << csv;
  EXPECT_NE(
      csv.find("\r\n1975,103,1975-04-13,0.15000000000000002,0.5,0.9,0.8,temp,0.6,0,130,1,0,1\r\n"),
      std::string::npos)
      << csv;
  EXPECT_NE(csv.find("\r\n1975,108,1975-04-18,0.4,0.5,0.9,0.8,both,0.6,0,180,6,4.5,0\r\n"),
            std::string::npos)
      << csv;
}

// A growth year from July: the months, the title and the dates count from 1 July, so that
// day 185 is New Year's Day of the next calendar year.
TEST(DailyCoursePlot, AGrowthYearFromJulyIsDatedFromItsFirstDay) {
  Rara50Days d = year(3, 7);
  d.START_MONTH = 7;
  d.NU = 180;  // days 181..190: 28 December 1975 to 6 January 1976
  std::vector<Call> calls;
  RecordingCanvas canvas(calls, Surface::image1, 1145, 721);
  draw_daily_course_plot(canvas, d, '.');
  std::vector<std::string> months;
  for (const Call& t : texts(calls)) {
    if (t.text.size() == 3 && std::isalpha(static_cast<unsigned char>(t.text[0])) && t.y1 > 640) {
      months.push_back(t.text);
    }
  }
  const std::vector<std::string> expected = {"Jul", "Aug", "Sep", "Oct", "Nov", "Dec",
                                             "Jan", "Feb", "Mar", "Apr", "May", "Jun"};
  EXPECT_EQ(months, expected);
  EXPECT_TRUE(has_text(calls, "Day of growth year 1975 (day 1 = 1 July 1975)"));
  const std::string csv = daily_course_csv(d);
  EXPECT_NE(csv.find("\r\n1975,184,1975-12-31,"), std::string::npos) << csv;
  EXPECT_NE(csv.find("\r\n1975,185,1976-01-01,"), std::string::npos) << csv;
}

// What the daily course must not suggest: a thaw the run did not model, a season in a year
// without one, a precipitation scale set by the released winter store.
TEST(DailyCoursePlot, DrawsOnlyWhatTheModelDid) {
  constexpr Rgb kDepth{140, 90, 40};
  constexpr Rgb kReleased{40, 70, 160};
  const auto colour_used = [](const std::vector<Call>& calls, Rgb colour) {
    return std::any_of(calls.begin(), calls.end(), [colour](const Call& c) {
      return c.colour == colour && (c.kind == Kind::set_pen || c.kind == Kind::fill_rect);
    });
  };
  // Without soil thaw (MM = 0) the whole root depth counts as thawed: no line of it.
  Rara50Days no_thaw = year(3, 7);
  no_thaw.MM = 0;
  std::vector<Call> calls;
  RecordingCanvas plain(calls, Surface::image1, 1145, 721);
  draw_daily_course_plot(plain, no_thaw, '.');
  EXPECT_FALSE(has_text(calls, "Thawed depth (right, mm)"));
  Rara50Days thawing = year(3, 7);
  thawing.MM = 1;
  std::vector<Call> thaw_calls;
  RecordingCanvas with_thaw(thaw_calls, Surface::image1, 1145, 721);
  draw_daily_course_plot(with_thaw, thawing, '.');
  EXPECT_TRUE(has_text(thaw_calls, "Thawed depth (right, mm)"));
  EXPECT_TRUE(colour_used(thaw_calls, kDepth));

  // No season: said in the strip.
  std::vector<Call> none;
  RecordingCanvas no_season(none, Surface::image1, 1145, 721);
  draw_daily_course_plot(no_season, year(0, 0), '.');
  EXPECT_TRUE(has_text(none, "No growth season in 1975: no day's rate counts toward the ring"));

  // The release on the day before the season start: 558 mm beside readings of 4.5 mm. The
  // scale stays that of the readings (a top of 5 mm), the released bar is its own colour
  // and is named.
  Rara50Days released = year(3, 7);
  released.PRE[2] = 558.0;
  EXPECT_EQ(release_day(released), 2);
  EXPECT_EQ(daily_precipitation_max(released), 4.5);
  std::vector<Call> pulse;
  RecordingCanvas with_release(pulse, Surface::image1, 1145, 721);
  draw_daily_course_plot(with_release, released, '.');
  EXPECT_TRUE(has_text(pulse, "winter precipitation released on day 102: 558 mm"));
  EXPECT_TRUE(has_text(pulse, "5"));
  EXPECT_TRUE(colour_used(pulse, kReleased));
}

TEST(DailyCoursePlot, AYearOfFewerThanTwoDaysIsOnlyTheWhiteSurface) {
  Rara50Days d = year(0, 0);
  d.M = 1;
  std::vector<Call> calls;
  RecordingCanvas canvas(calls, Surface::image1, 400, 300);
  draw_daily_course_plot(canvas, d, '.');
  EXPECT_EQ(calls, (std::vector<Call>{Call::fill(Surface::image1, Rgb::white, 0, 0, 400, 300)}));
}

}  // namespace
}  // namespace lignara
