#include "run/site.h"

#include <fmt/format.h>

#include "base/error.h"
#include "base/utf8.h"
#include "io/chronology_formats.h"
#include "io/climate_file.h"
#include "io/climate_formats.h"
#include "io/growth_year.h"
#include "io/parameter_file.h"
#include "io/text_reader.h"
#include "model/daylength.h"

namespace lignara {

namespace fs = std::filesystem;

namespace {

// The names of a climate year's file: folder, site name and the extension of the file the
// user chose.
struct ClimateNames {
  std::string PATHCLI;
  std::string AREANAME;
  std::string extension;

  std::string file(std::int32_t year) const {
    return PATHCLI + AREANAME + std::to_string(year) + extension;
  }
};

ClimateNames climate_names(const std::string& PATH) {
  const ClimatePathParts parts = NOOF(PATH);
  return {parts.PATHCLI, drop_last_characters(parts.FILECLI, 4),
          PATH.substr(parts.PATHCLI.size() + parts.FILECLI.size())};
}

// The year the name of the first of a series of per-year files gives. An empty file of
// another name (a .dly or CSV of every year with nothing in it) is told as empty, not as
// a name without a year.
std::int32_t year_of_first_file(const std::string& PATH, const std::optional<std::string>& text) {
  try {
    return climate_file_year(PATH);
  } catch (const ConversionError&) {
    if (text && !TextReader(*text, PATH).next_token().found) {
      throw FileError(fmt::format("The climate file \"{}\" holds no day: it is empty", PATH));
    }
    throw;
  }
}

}  // namespace

std::string result_folder(const std::string& FILENAME_1, const std::string& chosen) {
  if (!chosen.empty()) {
    std::string folder = chosen;
    const char separator = static_cast<char>(fs::path::preferred_separator);
    if (folder.back() != separator && folder.back() != '/') folder += separator;
    return folder;
  }
  // Named after the file without its extension, whatever its length: "demo.par" and
  // "demo" both give "demo result".
  return fs::path(FILENAME_1).replace_extension().string() + " result" +
         static_cast<char>(fs::path::preferred_separator);
}

namespace {

// The climate of the range from one file per year: the text of each year's file.
bool read_yearly_texts(Site& site, const ClimateNames& names) {
  bool any_climate = false;
  site.climate_texts.reserve(static_cast<std::size_t>(site.ENDYEAR - site.BEGYEAR + 1));
  for (std::int32_t year = site.BEGYEAR; year <= site.ENDYEAR; ++year) {
    // A year whose file cannot be opened is a missing year. Its name belongs to the site
    // all the same: a file written under it would be read by the next run.
    site.climate_files.emplace_back(names.file(year));
    if (is_device_or_fifo(names.file(year))) refuse_device_or_fifo(names.file(year));
    try {
      site.climate_texts.emplace_back(read_file(names.file(year)));
      any_climate = true;
    } catch (const FileError&) {
      site.climate_texts.emplace_back(std::nullopt);
    }
  }
  return any_climate;
}

// The climate of the range from a file holding many years: the readings of each year it
// holds; a year it lacks is a missing year.
bool take_series_years(Site& site, const ClimateSeries& series) {
  bool any_climate = false;
  auto next = series.years.begin();
  for (std::int32_t year = site.BEGYEAR; year <= site.ENDYEAR; ++year) {
    while (next != series.years.end() && next->year < year) ++next;
    if (next != series.years.end() && next->year == year) {
      site.climate_readings.emplace_back(next->readings);
      any_climate = true;
    } else {
      site.climate_readings.emplace_back(std::nullopt);
    }
  }
  return any_climate;
}

bool has_climate(const Site& site, std::int32_t year) {
  const auto i = static_cast<std::size_t>(year - site.BEGYEAR);
  return site.climate_in_one_file || site.growth_year_start != 1
             ? site.climate_readings[i].has_value()
             : site.climate_texts[i].has_value();
}

// Where a growth year's climate comes from, as messages name it.
std::string growth_year_source(const Site& site, const ClimateNames& names, std::int32_t year) {
  const std::string years = fmt::format("growth year {}/{}", year, year + 1);
  if (site.climate_in_one_file) return fmt::format("{} ({})", site.files.PATH, years);
  return fmt::format("{} and {} ({})", names.file(year), names.file(year + 1), years);
}

// Days at either end of a growth year that may lack records in a complete one.
constexpr std::int32_t kEdgeDays = 11;

// Growth years that start after January: the readings of every calendar year they touch,
// from either kind of climate, joined into growth years; then the range narrowed to the
// complete growth years the climate holds, so that a run neither starts nor ends with a
// growth year that the records cover only in part. Throws FileError when no
// complete growth year remains.
void take_growth_years(Site& site, const std::optional<ClimateSeries>& series,
                       const ClimateNames& names) {
  const std::int32_t start = site.growth_year_start;
  std::vector<std::optional<DailyReadings>> calendar;
  auto next = series ? series->years.begin() : std::vector<ClimateSeriesYear>::const_iterator{};
  for (std::int32_t year = site.BEGYEAR; year <= site.ENDYEAR + 1; ++year) {
    if (series) {
      while (next != series->years.end() && next->year < year) ++next;
      calendar.emplace_back(next != series->years.end() && next->year == year
                                ? std::optional<DailyReadings>(next->readings)
                                : std::nullopt);
      continue;
    }
    // A year whose file cannot be opened is a missing year; its name belongs to the site.
    site.climate_files.emplace_back(names.file(year));
    std::optional<std::string> text;
    if (is_device_or_fifo(names.file(year))) refuse_device_or_fifo(names.file(year));
    try {
      text = read_file(names.file(year));
    } catch (const FileError&) {
    }
    if (!text) {
      calendar.emplace_back(std::nullopt);
      continue;
    }
    TextReader reader(*text, names.file(year));
    calendar.emplace_back(read_daily_readings(reader, L_Y(names.file(year))));
  }
  const auto at = [&](std::int32_t year) {
    const auto& c = calendar[static_cast<std::size_t>(year - site.BEGYEAR)];
    return c ? &*c : nullptr;
  };
  std::vector<std::optional<DailyReadings>> growth;
  for (std::int32_t year = site.BEGYEAR; year <= site.ENDYEAR; ++year) {
    const DailyReadings* first = at(year);
    const DailyReadings* second = at(year + 1);
    const GrowthYear g = growth_year(year, start);
    std::optional<DailyReadings> readings;
    if (first != nullptr || second != nullptr) readings = growth_year_readings(g, first, second);
    // A growth year of which the climate holds no day is a missing year.
    bool any = false;
    for (std::int32_t day = 1; readings && day <= g.days && !any; ++day) {
      any = holds_day(*readings, day);
    }
    growth.emplace_back(any ? std::move(readings) : std::nullopt);
  }
  // A growth year is complete at an end of the records when they reach into its first (or
  // last) 11 days: a shorter stretch of days without records is bridged as a short gap at
  // the end of a year is, so the year keeps its whole season.
  const auto held_within = [&](std::size_t i, std::int32_t from, std::int32_t to) {
    if (!growth[i]) return false;
    for (std::int32_t day = from; day <= to; ++day) {
      if (holds_day(*growth[i], day)) return true;
    }
    return false;
  };
  const auto complete_start = [&](std::size_t i) { return held_within(i, 1, kEdgeDays); };
  const auto complete_end = [&](std::size_t i) {
    const std::int32_t days =
        growth_year(site.BEGYEAR + static_cast<std::int32_t>(i), start).days;
    return held_within(i, days - kEdgeDays + 1, days);
  };
  std::size_t first = 0;
  std::size_t last = growth.size();  // one past
  while (first < last && !complete_start(first)) ++first;
  while (last > first && !complete_end(last - 1)) --last;
  if (first == last) {
    throw FileError(fmt::format(
        "The climate holds no complete growth year from {} {} of one year to the end of {} of "
        "the next between {} and {}",
        month_name(start), site.BEGYEAR, month_name(start == 1 ? 12 : start - 1), site.BEGYEAR,
        site.ENDYEAR + 1));
  }
  site.climate_readings.assign(std::make_move_iterator(growth.begin() + static_cast<std::ptrdiff_t>(first)),
                               std::make_move_iterator(growth.begin() + static_cast<std::ptrdiff_t>(last)));
  site.ENDYEAR = site.BEGYEAR + static_cast<std::int32_t>(last) - 1;
  site.BEGYEAR += static_cast<std::int32_t>(first);
}

}  // namespace

Site open_site(const SiteFiles& files, ParameterSet file_set, std::string FILT) {
  Site site;
  site.files = files;
  site.file_set = std::move(file_set);
  site.FILT = std::move(FILT);

  // A file holding many years is known by its content; a file that cannot be read is taken
  // for the first of a series of per-year files, which its year then names.
  std::optional<std::string> climate_text;
  if (is_device_or_fifo(files.PATH)) refuse_device_or_fifo(files.PATH);
  try {
    climate_text = read_file(files.PATH);
  } catch (const FileError&) {
  }
  site.climate_in_one_file =
      climate_text && detect_climate_format(*climate_text) != ClimateFormat::per_year;

  std::optional<ClimateSeries> series;
  ClimateNames names;
  if (site.climate_in_one_file) {
    TextReader reader(*climate_text, files.PATH);
    series = read_climate_series(reader);
    site.climate_files.emplace_back(files.PATH);
    climate_text.reset();
    names.AREANAME = fs::path(files.PATH).stem().string();
    site.BEGYEAR = files.FIRSTYEAR.value_or(series->years.front().year);
  } else {
    names = climate_names(files.PATH);
    site.BEGYEAR = files.FIRSTYEAR.value_or(year_of_first_file(files.PATH, climate_text));
  }
  site.ENDYEAR = files.ENDYEAR;
  if (site.ENDYEAR < site.BEGYEAR) {
    const std::int32_t BEGYEAR = site.BEGYEAR;
    const std::int32_t ENDYEAR = site.ENDYEAR;
    const std::string first =
        files.FIRSTYEAR ? fmt::format("the first year {}", BEGYEAR)
        : site.climate_in_one_file
            ? fmt::format("{}, the first year of the climate file \"{}\"", BEGYEAR, files.PATH)
            : fmt::format("{}, the year of the first climate file \"{}\"", BEGYEAR, files.PATH);
    throw ConversionError(fmt::format("The last year {} lies before {}", ENDYEAR, first));
  }

  site.growth_year_start = files.growth_year_start;
  if (site.growth_year_start != 1) take_growth_years(site, series, names);
  const std::int32_t BEGYEAR = site.BEGYEAR;
  const std::int32_t ENDYEAR = site.ENDYEAR;

  INTEGER100 YEARS_INI;
  site.chronology = read_chronology_file(files.FILENAME_4, BEGYEAR, ENDYEAR, files.SERIES,
                                         YEARS_INI, site.GR_INI);

  if (site.growth_year_start != 1) {
    // Read above.
  } else if (site.climate_in_one_file) {
    if (!take_series_years(site, *series)) {
      throw FileError(fmt::format(
          "The climate file \"{}\" holds no day of the years {} to {}; it holds {} to {}",
          files.PATH, BEGYEAR, ENDYEAR, series->years.front().year, series->years.back().year));
    }
  } else if (!read_yearly_texts(site, names)) {
    throw FileError(fmt::format("No climate file of the years {} to {} was found (looked for {})",
                                BEGYEAR, ENDYEAR, names.file(BEGYEAR)));
  }

  // A missing year's chronology value is dropped, so that model and chronology stay
  // paired year by year: the values after it move up one place.
  std::int32_t JJ1 = ENDYEAR - BEGYEAR + 1;
  std::int32_t position = 1;
  for (std::int32_t year = BEGYEAR; year <= ENDYEAR; ++year) {
    if (has_climate(site, year)) {
      site.YEARS_ARRAY[position] = year;
      ++position;
      continue;
    }
    site.chronology_without_model.push_back({year, site.GR_INI[position]});
    JJ1 -= 1;
    if (year >= ENDYEAR) break;
    for (std::int32_t p = position; p <= JJ1; ++p) site.GR_INI[p] = site.GR_INI[p + 1];
  }

  const std::string folder = result_folder(files.FILENAME_1, files.RESULT_FOLDER);
  site.daily_file =
      folder + names.AREANAME + fmt::format(" rate {} - {}.dat", BEGYEAR, ENDYEAR);
  site.summary_file = folder + names.AREANAME + fmt::format(" {} - {}.dat", BEGYEAR, ENDYEAR);
  return site;
}

namespace {

// The solar factor of a series of M days whose day 1 takes the sun of calendar day
// FIRST_DAY of a year of YEAR_DAYS days; calendar years use (1, 366), whatever NU is.
std::size_t solar_factor_for(Site& site, std::int32_t M, std::int32_t FIRST_DAY = 1,
                             std::int32_t YEAR_DAYS = kMaxDays) {
  const std::pair<std::int32_t, std::int32_t> start{FIRST_DAY, YEAR_DAYS};
  for (std::size_t i = 0; i < site.solar_factors.size(); ++i) {
    if (site.solar_factors[i].first == M && site.solar_starts[i] == start) return i;
  }
  ARRAY366 DL;
  DAYLENGTH(site.files.LAT, M, DL, FIRST_DAY, YEAR_DAYS);
  site.solar_factors.emplace_back(M, DL);
  site.solar_starts.push_back(start);
  return site.solar_factors.size() - 1;
}

}  // namespace

void read_site_climate(Site& site) {
  const ClimateNames names =
      site.climate_in_one_file ? ClimateNames{} : climate_names(site.files.PATH);
  site.years.clear();
  // A year is several kilobytes: reserved once, so that a long run never moves them.
  site.years.reserve(static_cast<std::size_t>(site.ENDYEAR - site.BEGYEAR + 1));
  for (std::int32_t year = site.BEGYEAR; year <= site.ENDYEAR; ++year) {
    if (!has_climate(site, year)) continue;
    const auto i = static_cast<std::size_t>(year - site.BEGYEAR);
    ClimateYear climate;
    std::size_t solar = 0;
    if (site.growth_year_start != 1) {
      const GrowthYear g = growth_year(year, site.growth_year_start);
      climate = climate_year_from_readings(*site.climate_readings[i], g.days, site.file_set.P,
                                           growth_year_source(site, names, year));
      // Each day takes the sun of its own calendar day.
      const std::int32_t first = climate.NU + 1;
      const bool in_next = first > g.days_in_first_year();
      solar = solar_factor_for(site, climate.M, g.calendar_day(first),
                               days_in_year(in_next ? year + 1 : year));
    } else if (site.climate_in_one_file) {
      climate = climate_year_from_readings(*site.climate_readings[i], days_in_year(year),
                                           site.file_set.P,
                                           fmt::format("{} ({})", site.files.PATH, year));
    } else {
      const std::string CLIMFILE = names.file(year);
      TextReader reader(*site.climate_texts[i], CLIMFILE);
      climate = read_climate_year(reader, L_Y(CLIMFILE), site.file_set.P);
    }
    SiteYear& y = site.years.emplace_back();
    y.climate.TEM = climate.TEMP;
    y.climate.PRE = climate.PREC;
    y.climate.NU = climate.NU;
    y.climate.M = climate.M;
    y.climate.YEAR = year;
    y.climate.START_MONTH = site.growth_year_start;
    y.solar = site.growth_year_start != 1 ? solar : solar_factor_for(site, climate.M);
    y.climate.DL = site.solar_factors[y.solar].second;
  }
  site.climate_texts.clear();
  site.climate_texts.shrink_to_fit();
  site.climate_readings.clear();
  site.climate_readings.shrink_to_fit();
}

std::string southern_january_notice(double LAT) {
  return fmt::format(
      "The latitude {} lies in the southern hemisphere, where the growing season may cross "
      "the turn of the year; with model years that start in January a ring would join the end "
      "of one season to the start of the next. Consider a growth year that starts in July.",
      LAT);
}

Site load_site(const SiteFiles& files) {
  ParameterSet set;
  std::string FILT;
  read_parameter_file(files.FILENAME_1, set, FILT);
  take_PC16_from_KC8(set);
  Site site = open_site(files, set, FILT);
  read_site_climate(site);
  return site;
}

}  // namespace lignara
