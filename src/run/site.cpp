#include "run/site.h"

#include <fmt/format.h>

#include "base/error.h"
#include "base/utf8.h"
#include "io/chronology_file.h"
#include "io/climate_file.h"
#include "io/parameter_file.h"
#include "io/text_reader.h"
#include "model/daylength.h"

namespace lignara {

namespace fs = std::filesystem;

namespace {

// A run holds at most this many years.
constexpr int kMaxRunYears = kMaxYears;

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

Site open_site(const SiteFiles& files, ParameterSet file_set, std::string FILT) {
  Site site;
  site.files = files;
  site.file_set = std::move(file_set);
  site.FILT = std::move(FILT);

  const ClimateNames names = climate_names(files.PATH);
  site.BEGYEAR = climate_file_year(files.PATH);
  site.ENDYEAR = files.ENDYEAR;
  const std::int32_t BEGYEAR = site.BEGYEAR;
  const std::int32_t ENDYEAR = site.ENDYEAR;
  if (ENDYEAR < BEGYEAR) {
    throw ConversionError(
        fmt::format("The last year {} lies before {}, the year of the first climate file \"{}\"",
                    ENDYEAR, BEGYEAR, files.PATH));
  }
  if (ENDYEAR - BEGYEAR + 1 > kMaxRunYears) {
    throw Error(fmt::format("The years {} to {} are {} years; a run holds at most {} years",
                            BEGYEAR, ENDYEAR, ENDYEAR - BEGYEAR + 1, kMaxRunYears));
  }

  INTEGER100 YEARS_INI;
  READING(files.FILENAME_4, BEGYEAR, ENDYEAR, YEARS_INI, site.GR_INI);

  // A year whose file cannot be opened is a missing year.
  bool any_climate = false;
  site.climate_texts.reserve(static_cast<std::size_t>(ENDYEAR - BEGYEAR + 1));
  for (std::int32_t year = BEGYEAR; year <= ENDYEAR; ++year) {
    try {
      site.climate_texts.emplace_back(read_file(names.file(year)));
      any_climate = true;
    } catch (const FileError&) {
      site.climate_texts.emplace_back(std::nullopt);
    }
  }
  if (!any_climate) {
    throw FileError(fmt::format("No climate file of the years {} to {} was found (looked for {})",
                                BEGYEAR, ENDYEAR, names.file(BEGYEAR)));
  }

  // A missing year's chronology value is dropped, so that model and chronology stay
  // paired year by year: the values after it move up one place.
  std::int32_t JJ1 = ENDYEAR - BEGYEAR + 1;
  std::int32_t position = 1;
  for (std::int32_t year = BEGYEAR; year <= ENDYEAR; ++year) {
    if (site.climate_texts[static_cast<std::size_t>(year - BEGYEAR)]) {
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
  const ClimateNames names = climate_names(site.files.PATH);
  site.years.clear();
  for (std::int32_t year = site.BEGYEAR; year <= site.ENDYEAR; ++year) {
    const auto& text = site.climate_texts[static_cast<std::size_t>(year - site.BEGYEAR)];
    if (!text) continue;
    const std::string CLIMFILE = names.file(year);
    TextReader reader(*text, CLIMFILE);
    const ClimateYear climate = read_climate_year(reader, L_Y(CLIMFILE), site.file_set.P);
    SiteYear y;
    y.climate.TEM = climate.TEMP;
    y.climate.PRE = climate.PREC;
    y.climate.NU = climate.NU;
    y.climate.M = climate.M;
    y.climate.YEAR = year;
    y.solar = solar_factor_for(site, climate.M);
    y.climate.DL = site.solar_factors[y.solar].second;
    site.years.push_back(y);
  }
  site.climate_texts.clear();
  site.climate_texts.shrink_to_fit();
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
