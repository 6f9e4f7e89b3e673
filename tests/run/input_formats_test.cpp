// A site's result files do not depend on the form its data came in: the demo's per-year
// climate files as one GHCN-Daily file or one CSV table, and its chronology as a Tucson
// file or a CSV table, give the same tables byte for byte. And a run may hold any number
// of years.

#include <gtest/gtest.h>

#include <fmt/format.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "base/error.h"
#include "demo_years_site.h"
#include "run/growth.h"
#include "run/recording_view.h"
#include "temp_folder.h"
#include "test_paths.h"
#include "test_util.h"

namespace lignara {
namespace {

namespace fs = std::filesystem;

const fs::path kDemo = fs::path(LIGNARA_EXAMPLES_DIR) / "demo";

// One day of a per-year file: its date and the two readings in tenths, as written.
struct Day {
  int day = 0, month = 0, year = 0;
  std::string prec, temp;
};

std::vector<Day> demo_days() {
  std::vector<Day> days;
  for (int year = 1961; year <= 2005; ++year) {
    std::ifstream in(kDemo / "climate" / fmt::format("demo{}.cli", year));
    Day d;
    while (in >> d.day >> d.month >> d.year >> d.prec >> d.temp) days.push_back(d);
  }
  return days;
}

// Tenths as the text of the unit: "-91" is "-9.1", "5" is "0.5".
std::string from_tenths(const std::string& tenths) {
  const bool negative = tenths.front() == '-';
  std::string digits = negative ? tenths.substr(1) : tenths;
  if (digits.size() < 2) digits.insert(0, 2 - digits.size(), '0');
  return (negative ? "-" : "") + digits.substr(0, digits.size() - 1) + "." + digits.back();
}

// The demo's climate as a GHCN-Daily station file: a PRCP and a TAVG line per month, each
// day a five-column value with blank flags; days a month lacks hold -9999.
std::string demo_as_dly(const std::vector<Day>& days) {
  std::map<std::pair<int, int>, std::vector<const Day*>> months;
  for (const Day& d : days) months[{d.year, d.month}].push_back(&d);
  std::string out;
  for (const auto& [ym, month] : months) {
    for (const char* element : {"PRCP", "TAVG"}) {
      std::string line = fmt::format("XX000000001{:4d}{:02d}{}", ym.first, ym.second, element);
      for (int day = 1; day <= 31; ++day) {
        std::string value = "-9999";
        if (day <= static_cast<int>(month.size())) {
          value = element[0] == 'P' ? month[day - 1]->prec : month[day - 1]->temp;
        }
        line += fmt::format("{:>5}   ", value);
      }
      out += line + "\n";
    }
  }
  return out;
}

// The same as a CSV table in mm and °C, with a date column; missing readings are NA.
std::string demo_as_csv(const std::vector<Day>& days) {
  std::string out = "date,tavg (°C),prcp [mm]\n";
  for (const Day& d : days) {
    const auto unit = [](const std::string& t) { return t == "-9999" ? "NA" : from_tenths(t); };
    out += fmt::format("{:04d}-{:02d}-{:02d},{},{}\n", d.year, d.month, d.day, unit(d.temp),
                       unit(d.prec));
  }
  return out;
}

// The demo chronology (year, index with three decimals, sample depth) as a Tucson
// decadal file with a three-line header and 9990 padding, and as R's write.csv table.
std::string demo_chronology(bool tucson) {
  std::ifstream in(kDemo / "demo.crn");
  std::vector<std::pair<int, std::string>> values;
  int year = 0, depth = 0;
  std::string index;
  while (in >> year >> index >> depth) values.emplace_back(year, index);
  if (!tucson) {
    std::string out = "\"\",\"std\",\"samp.depth\"\n";
    for (const auto& [y, v] : values) out += fmt::format("\"{}\",{},20\n", y, v);
    return out;
  }
  std::string out =
      "DEMO01 1 Demo site                                          PISY\n"
      "DEMO01 2 Nowhere      0000  5600N00000E        19482012\n"
      "DEMO01 3 Lignara demo\n";
  std::string line;
  for (const auto& [y, v] : values) {
    if (line.empty() || y % 10 == 0) {
      if (!line.empty()) out += line + "\n";
      line = fmt::format("DEMO01{:4d}", y);
    }
    const std::string thousandths = std::to_string(std::stoi(v.substr(0, v.find('.'))) * 1000 +
                                                   std::stoi(v.substr(v.find('.') + 1)));
    line += fmt::format("{:>4} 20", thousandths);
  }
  // The last decade is padded to its ten fields.
  for (std::size_t fields = (line.size() - 10) / 7; fields < 10; ++fields) line += "9990  0";
  out += line + "\n";
  return out;
}

struct Tables {
  std::string daily, summary;
  double r = 0.0;
};

Tables run_site(const fs::path& dir, const std::string& climate, const std::string& chronology) {
  fs::create_directories(dir);
  fs::copy_file(kDemo / "demo.par", dir / "demo.par", fs::copy_options::overwrite_existing);
  RunInputs in;
  in.FILENAME_1 = (dir / "demo.par").string();
  in.PATH = climate;
  in.FILENAME_4 = chronology;
  in.LATITUDE = "56.0";
  in.ENDYEAR_STR = "2005";
  ProgramState state;
  test::RecordingView view;
  const RunResult run = GROWTH(in, state, view);
  EXPECT_TRUE(run.daily_written && run.summary_written);
  return {test::read_file(run.daily_file), test::read_file(run.summary_file), state.C_COEF};
}

TEST(InputFormats, TheDemoInEveryFormatGivesTheSameTables) {
  test::TempFolder folder;
  const std::vector<Day> days = demo_days();
  test::write_file(folder / "demo.dly", demo_as_dly(days));
  test::write_file(folder / "demo.csv", demo_as_csv(days));
  test::write_file(folder / "demo.rwl.crn", demo_chronology(true));
  test::write_file(folder / "chronology.csv", demo_chronology(false));

  const Tables per_year = run_site(folder / "per-year", (kDemo / "climate" / "demo1961.cli").string(),
                                   (kDemo / "demo.crn").string());
  const Tables ghcn = run_site(folder / "ghcn", (folder / "demo.dly").string(),
                               (folder / "demo.rwl.crn").string());
  const Tables csv = run_site(folder / "csv", (folder / "demo.csv").string(),
                              (folder / "chronology.csv").string());
  ASSERT_GT(test::count_lines(per_year.daily), 15000u);
  EXPECT_TRUE(per_year.daily == ghcn.daily) << "the GHCN-Daily run's daily table differs";
  EXPECT_TRUE(per_year.summary == ghcn.summary);
  EXPECT_TRUE(per_year.daily == csv.daily) << "the CSV run's daily table differs";
  EXPECT_TRUE(per_year.summary == csv.summary);
  EXPECT_EQ(per_year.r, ghcn.r);
  EXPECT_EQ(per_year.r, csv.r);
}

TEST(InputFormats, AMultiYearFileStartsAtItsFirstYearOrTheOneGiven) {
  test::TempFolder folder;
  std::vector<Day> days = demo_days();
  std::erase_if(days, [](const Day& d) { return d.year < 1965; });
  test::write_file(folder / "station.csv", demo_as_csv(days));
  fs::copy_file(kDemo / "demo.par", folder / "demo.par");
  RunInputs in;
  in.FILENAME_1 = (folder / "demo.par").string();
  in.PATH = (folder / "station.csv").string();
  in.FILENAME_4 = (kDemo / "demo.crn").string();
  in.LATITUDE = "56.0";
  in.ENDYEAR_STR = "1990";
  ProgramState state;
  test::RecordingView view;
  const RunResult from_file = GROWTH(in, state, view);
  EXPECT_EQ(state.BEGYEAR, 1965);
  EXPECT_EQ(state.YEARS_ARRAY[1], 1965);
  EXPECT_EQ(from_file.summary_file.filename(), "station 1965 - 1990.dat");

  in.FIRSTYEAR_STR = "1970";
  const RunResult given = GROWTH(in, state, view);
  EXPECT_EQ(state.YEARS_ARRAY[1], 1970);
  EXPECT_EQ(state.NUM, 1990 - 1970 + 1 - 1);  // 1983 is missing
  EXPECT_EQ(given.daily_file.filename(), "station rate 1970 - 1990.dat");

  in.FIRSTYEAR_STR = "1970.5";
  test::expect_error<ConversionError>([&] { GROWTH(in, state, view); },
                                      "The first year \"1970.5\" is not a whole number");
  in.FIRSTYEAR_STR = "";
  in.ENDYEAR_STR = "1960";
  test::expect_error<ConversionError>(
      [&] { GROWTH(in, state, view); },
      fmt::format("The last year 1960 lies before 1965, the first year of the climate file "
                  "\"{}\"",
                  in.PATH));
}

TEST(InputFormats, RunsOfManyYearsHoldEveryYear) {
  test::TempFolder folder;
  test::make_demo_years_site(folder / "site", 150);
  RunInputs in;
  in.FILENAME_1 = (folder / "site" / "site.par").string();
  in.PATH = (folder / "site" / "climate" / "site1901.cli").string();
  in.FILENAME_4 = (folder / "site" / "site.crn").string();
  in.LATITUDE = "56.0";
  in.ENDYEAR_STR = "2050";
  ProgramState state;
  test::RecordingView view;
  const RunResult run = GROWTH(in, state, view);
  EXPECT_EQ(state.NUM, 150);
  EXPECT_EQ(state.YEARS_ARRAY[150], 2050);
  const std::vector<std::string> summary = test::split_lines(test::read_file(run.summary_file));
  ASSERT_EQ(summary.size(), 2u + 150u);
  EXPECT_EQ(summary.back().substr(0, 6), "  2050");
  // Every year took part in the comparison: the model index is a real series to the end.
  EXPECT_NE(state.ANOTHER_GR_MIDDLE[150], 0.0);
  EXPECT_NE(state.GR_NORM[150], 0.0);
}

}  // namespace
}  // namespace lignara
