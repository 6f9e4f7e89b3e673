// Growth years that start after January, as southern sites need: the calendar of a growth
// year, a southern site that mirrors the demo, and the dating and naming of its results.

#include "io/growth_year.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "base/error.h"
#include "io/parameter_set.h"
#include "run/evaluation.h"
#include "run/growth.h"
#include "run/recording_view.h"
#include "run/site.h"
#include "run/statistics.h"
#include "temp_folder.h"
#include "test_paths.h"
#include "test_util.h"

namespace lignara {
namespace {

namespace fs = std::filesystem;

const fs::path kExamples = fs::path(LIGNARA_EXAMPLES_DIR);

TEST(GrowthYear, CountsItsDaysAcrossTheTurnOfTheYear) {
  struct Case {
    std::int32_t year, start_month;
    std::int32_t days;  // 366 when it holds a 29 February
    std::int32_t day;
    CalendarDate date;
  };
  const Case cases[] = {
      {1961, 1, 365, 365, {1961, 12, 31}},  // a calendar year
      {1964, 1, 366, 60, {1964, 2, 29}},
      {1963, 7, 366, 1, {1963, 7, 1}},      // July 1963 to June 1964 holds 29.2.1964
      {1963, 7, 366, 184, {1963, 12, 31}},
      {1963, 7, 366, 185, {1964, 1, 1}},
      {1963, 7, 366, 366, {1964, 6, 30}},
      {1964, 7, 365, 365, {1965, 6, 30}},
      {1964, 2, 366, 29, {1964, 2, 29}},    // from February of a leap year
      {1964, 3, 365, 365, {1965, 2, 28}},   // from March: the next February counts
      {1999, 12, 366, 32, {2000, 1, 1}},   // December 1999 to November 2000
      {2000, 12, 365, 365, {2001, 11, 30}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.year << " from month " << c.start_month);
    const GrowthYear g = growth_year(c.year, c.start_month);
    EXPECT_EQ(g.days, c.days);
    EXPECT_EQ(g.date(c.day), c.date);
    EXPECT_EQ(g.calendar_day(c.day), day_of_year(c.date.year, c.date.month, c.date.day));
  }
}

Site demo_site() {
  const fs::path demo = kExamples / "demo";
  return load_site({(demo / "demo.par").string(), (demo / "climate" / "demo1961.cli").string(),
                    (demo / "demo.crn").string(), 56.0, 2005});
}

Site southern_site(const fs::path& climate, std::int32_t end_year = 2005) {
  const fs::path south = kExamples / "southern";
  SiteFiles files{(south / "southern.par").string(), climate.string(),
                  (south / "southern.crn").string(), -56.0, end_year};
  files.growth_year_start = 7;
  return load_site(files);
}

std::vector<double> model_index(const Site& site) {
  ParameterSet set = site.file_set;
  SliderValues sliders;
  prepare_run_set(set, sliders, 0);
  Evaluation out;
  evaluate(site, set, out);
  std::vector<double> growth;
  for (const Rara50Result& r : out.years) growth.push_back(r.GR_MIDDLE);
  return growth;
}

// The demo's climate moved by half a year, run at the negated latitude with growth years
// from July and the same parameters, grows as the demo does. Not exactly: a growth year
// of 366 days misses its last day, a northern leap year its 366th, and the mirrored days
// take the sun of calendar days half a year on, whose declination is not quite the
// mirror of the northern day's (the year is not two halves of 182.5 days).
TEST(SouthernSite, MirroredDemoGrowsAsTheDemo) {
  const Site north = demo_site();
  const Site south = southern_site(kExamples / "southern" / "southern.csv");
  ASSERT_EQ(south.NUM(), north.NUM());
  for (std::int32_t k = 1; k <= north.NUM(); ++k) {
    EXPECT_EQ(south.YEARS_ARRAY[k], north.YEARS_ARRAY[k]);
  }
  const std::vector<double> a = model_index(north);
  const std::vector<double> b = model_index(south);
  REAL100 x(north.NUM());
  REAL100 y(north.NUM());
  for (std::int32_t k = 1; k <= north.NUM(); ++k) {
    x[k] = a[static_cast<std::size_t>(k - 1)];
    y[k] = b[static_cast<std::size_t>(k - 1)];
  }
  const YearSet all = YearSet::all(north.NUM());
  const double r = CORRELATION(over(x, all), over(y, all));
  EXPECT_GE(r, 0.98);
  EXPECT_LT(r, 1.0);  // the solar factor of mirrored dates differs a little
}

// A southern run dates each ring by the year its growth year starts in, names its files so,
// and gives each day of the daily table its growth-year day and its calendar date.
TEST(SouthernSite, RunIsDatedByTheYearGrowthStarts) {
  test::TempFolder dir;
  for (const char* name : {"southern.par", "southern.csv", "southern.crn"}) {
    fs::copy_file(kExamples / "southern" / name, dir.path() / name);
  }
  RunInputs in;
  in.FILENAME_1 = (dir.path() / "southern.par").string();
  in.PATH = (dir.path() / "southern.csv").string();
  in.FILENAME_4 = (dir.path() / "southern.crn").string();
  in.LATITUDE = "-56";
  in.ENDYEAR_STR = "2005";
  in.growth_year_start = 7;
  ProgramState state;
  test::RecordingView view;
  const RunResult run = GROWTH(in, state, view);
  ASSERT_EQ(run.outcome, RunOutcome::completed);
  EXPECT_EQ(run.daily_file.filename(), "southern rate 1961 - 2005.dat");
  EXPECT_EQ(run.summary_file.filename(), "southern 1961 - 2005.dat");
  EXPECT_EQ(state.YEARS_ARRAY[1], 1961);

  const std::vector<std::string> lines = test::split_lines(test::read_file(run.daily_file));
  ASSERT_GT(lines.size(), 190u);
  EXPECT_TRUE(lines[0].ends_with("limit factor  date"));
  EXPECT_TRUE(lines[1].starts_with("1961   1 "));
  EXPECT_TRUE(lines[1].ends_with("1961-07-01"));
  EXPECT_TRUE(lines[185].starts_with("1961 185 "));
  EXPECT_TRUE(lines[185].ends_with("1962-01-01"));
  // No notice: the growth year already starts in July.
  for (const std::string& w : view.warnings) EXPECT_EQ(w.find("southern hemisphere"), std::string::npos);

  // The same site in calendar years gets the notice, and still runs.
  in.growth_year_start = 1;
  test::RecordingView calendar_view;
  ProgramState calendar_state;
  EXPECT_EQ(GROWTH(in, calendar_state, calendar_view).outcome, RunOutcome::completed);
  ASSERT_FALSE(calendar_view.warnings.empty());
  EXPECT_NE(calendar_view.warnings.front().find("southern hemisphere"), std::string::npos);
}

// Climate that ends inside a growth year: the run ends with the last complete one, and one
// that starts inside the records' first growth year begins with the next. (The growth year
// 2003 lacks its last day, 30 June 2004, in the mirrored climate, and is complete.)
TEST(SouthernSite, RunSpansTheCompleteGrowthYears) {
  test::TempFolder dir;
  const std::vector<std::string> rows =
      test::split_lines(test::read_file(kExamples / "southern" / "southern.csv"), "\n");
  std::string cut;
  for (const std::string& row : rows) {
    // From 2 August 1961 to 31 March 2005.
    if (row.empty() || (row[0] != 'd' && (row < "1961-08-02" || row > "2005-03-31~"))) continue;
    cut += row + "\n";
  }
  const fs::path climate = dir.path() / "cut.csv";
  test::write_file(climate, cut);
  const Site site = southern_site(climate, 2005);
  EXPECT_EQ(site.BEGYEAR, 1962);
  EXPECT_EQ(site.ENDYEAR, 2003);
  EXPECT_EQ(site.YEARS_ARRAY[1], 1962);
  EXPECT_EQ(site.YEARS_ARRAY[site.NUM()], 2003);
  EXPECT_EQ(site.daily_file.filename(), "cut rate 1962 - 2003.dat");

  test::expect_error<FileError>([&] { southern_site(climate, 1961); },
                                testing::HasSubstr("no complete growth year"));
}

}  // namespace
}  // namespace lignara
