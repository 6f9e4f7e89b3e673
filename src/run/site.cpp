#include "run/site.h"

#include <fmt/format.h>

#include "base/error.h"
#include "base/utf8.h"
#include "io/chronology_formats.h"
#include "io/climate_file.h"
#include "io/climate_formats.h"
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

}  // namespace

std::string result_folder(const std::string& FILENAME_1) {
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
  return site.climate_in_one_file ? site.climate_readings[i].has_value()
                                  : site.climate_texts[i].has_value();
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
    site.BEGYEAR = files.FIRSTYEAR.value_or(climate_file_year(files.PATH));
  }
  site.ENDYEAR = files.ENDYEAR;
  const std::int32_t BEGYEAR = site.BEGYEAR;
  const std::int32_t ENDYEAR = site.ENDYEAR;
  if (ENDYEAR < BEGYEAR) {
    const std::string first =
        files.FIRSTYEAR ? fmt::format("the first year {}", BEGYEAR)
        : site.climate_in_one_file
            ? fmt::format("{}, the first year of the climate file \"{}\"", BEGYEAR, files.PATH)
            : fmt::format("{}, the year of the first climate file \"{}\"", BEGYEAR, files.PATH);
    throw ConversionError(fmt::format("The last year {} lies before {}", ENDYEAR, first));
  }

  INTEGER100 YEARS_INI;
  site.chronology = read_chronology_file(files.FILENAME_4, BEGYEAR, ENDYEAR, files.SERIES,
                                         YEARS_INI, site.GR_INI);

  if (site.climate_in_one_file) {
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
    JJ1 -= 1;
    if (year >= ENDYEAR) break;
    for (std::int32_t p = position; p <= JJ1; ++p) site.GR_INI[p] = site.GR_INI[p + 1];
  }

  const std::string folder = result_folder(files.FILENAME_1);
  site.daily_file =
      folder + names.AREANAME + fmt::format(" rate {} - {}.dat", BEGYEAR, ENDYEAR);
  site.summary_file = folder + names.AREANAME + fmt::format(" {} - {}.dat", BEGYEAR, ENDYEAR);
  return site;
}

namespace {

std::size_t solar_factor_for(Site& site, std::int32_t M) {
  for (std::size_t i = 0; i < site.solar_factors.size(); ++i) {
    if (site.solar_factors[i].first == M) return i;
  }
  ARRAY366 DL;
  DAYLENGTH(site.files.LAT, M, DL);
  site.solar_factors.emplace_back(M, DL);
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
    if (site.climate_in_one_file) {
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
    y.solar = solar_factor_for(site, climate.M);
    y.climate.DL = site.solar_factors[y.solar].second;
  }
  site.climate_texts.clear();
  site.climate_texts.shrink_to_fit();
  site.climate_readings.clear();
  site.climate_readings.shrink_to_fit();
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
