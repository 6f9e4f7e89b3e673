#pragma once
// A site: everything a run reads from disk, read once. The parameter file, the climate of
// every year of the range with its gaps filled, the chronology paired with the years that
// have climate, the latitude's solar factor and the places of the result tables. Once
// loaded, a site is evaluated with any number of parameter sets without touching the
// disk (run/evaluation.h).
//
// Loading goes in two steps so that a run refuses its inputs in a fixed order: open_site
// reads the range, the chronology and the climate texts; read_site_climate then turns
// the texts into model years and computes the solar factor. load_site does both.
//
// The climate comes either as one file per calendar year (site1960.cli, site1961.cli, ...)
// or as one file holding every year (GHCN-Daily or CSV, io/climate_formats.h). Both give
// the same model years from the same readings.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "base/array1.h"
#include "base/year_value.h"
#include "io/chronology_formats.h"
#include "io/climate_file.h"
#include "io/parameter_set.h"
#include "model/rara50.h"

namespace lignara {

// The files and numbers that make a site, as a run names them.
struct SiteFiles {
  std::string FILENAME_1;  // parameter file, as typed (messages name it so)
  std::string PATH;        // climate file of the first year (site1960.cli), or of all years
  std::string FILENAME_4;  // chronology
  double LAT = 0.0;        // decimal degrees, north positive
  std::int32_t ENDYEAR = 0;
  // The run's first year when given: the per-year file of that year, or that year of a
  // multi-year file. Otherwise the year in the per-year file's name, or the first year a
  // multi-year file holds.
  std::optional<std::int32_t> FIRSTYEAR = std::nullopt;
  // The chronology of a file holding several (Tucson), by ID; empty: the first.
  std::string SERIES = {};
  // The month each model year starts in (1..12). 1: calendar years. A later month: growth
  // years that run into the next calendar year (July for southern sites), each dated by
  // the year it starts in, and the run spans the complete growth years the climate holds.
  std::int32_t growth_year_start = 1;
  // Where the tables go; empty: beside the parameter file (result_folder).
  std::string RESULT_FOLDER = {};
};

// One year that has climate: the model's climate of the year (solar factor included)
// and the chronology value it is compared with.
struct SiteYear {
  Rara50Climate climate;
  std::size_t solar = 0;  // which of the site's solar factors the year uses
};

struct Site {
  SiteFiles files;
  ParameterSet file_set;  // as read, PC[16] taken from KC[8]
  std::string FILT;       // line 3 of the parameter file

  std::int32_t BEGYEAR = 0;  // the year of the first climate file's name
  std::int32_t ENDYEAR = 0;

  // The chronology at positions 1..NUM for the years that have climate, in the order of
  // the years; later places keep what pairing them left there.
  REAL100 GR_INI;
  // The chronology of the years inside the range that have no climate, and so no model
  // index: dropped from GR_INI to keep the pairs, kept here for the charts and tables.
  std::vector<YearValue> chronology_without_model;
  INTEGER100 YEARS_ARRAY;  // the calendar year of each position
  std::vector<SiteYear> years;

  // The solar factor of the latitude for each series length that occurs (DAYLENGTH
  // depends only on the latitude and the length).
  std::vector<std::pair<std::int32_t, ARRAY366>> solar_factors;
  // For each of them, the calendar day its day 1 takes the sun of and the length of that
  // calendar year: (1, 366) for calendar years.
  std::vector<std::pair<std::int32_t, std::int32_t>> solar_starts;

  // What the chronology file held: its format, the chronology used and the others.
  ChronologyChoice chronology;
  // Whether the climate came from one file holding every year.
  bool climate_in_one_file = false;
  // The month each model year starts in (SiteFiles::growth_year_start).
  std::int32_t growth_year_start = 1;
  // The climate files the site was read from.
  std::vector<std::filesystem::path> climate_files;

  // Where a run of this site writes its tables.
  std::filesystem::path daily_file;    // <folder>/<site> rate BEGYEAR - ENDYEAR.dat
  std::filesystem::path summary_file;  // <folder>/<site> BEGYEAR - ENDYEAR.dat

  // The text of each climate file of the range, read by open_site; empty for a year
  // without a file. Released by read_site_climate.
  std::vector<std::optional<std::string>> climate_texts;
  // The same for a multi-year file: each year's readings, empty for a year it lacks. For
  // growth years that start after January, each growth year's readings from either kind
  // of climate.
  std::vector<std::optional<DailyReadings>> climate_readings;

  std::int32_t NUM() const { return static_cast<std::int32_t>(years.size()); }
};

// The folder a run's tables go to, with its trailing separator: `chosen` when the user
// named one, else the folder beside the parameter file named after it without its
// extension, then " result".
std::string result_folder(const std::string& FILENAME_1, const std::string& chosen = {});

// Reads the range, the chronology and the climate texts of a site whose parameter file
// has already been read into `file_set`. Throws ConversionError for a per-year climate
// file name without a year or a last year before the first, FileError (or
// ConversionError) from a multi-year climate file or the chronology, and FileError when
// no climate of the range exists. Growth years that start after January read every
// per-year file here, and throw its errors here.
Site open_site(const SiteFiles& files, ParameterSet file_set, std::string FILT);

// Turns the climate texts into model years, in year order, with the station corrections
// of the file's P[26]..P[29], and computes the solar factors. Throws the climate reader's
// and DAYLENGTH's errors, naming the file or the latitude.
void read_site_climate(Site& site);

// The notice for a site south of the equator whose model years start in January: its
// season may cross the turn of the year, so that one model year would join the end of one
// season to the start of the next. A notice, not an error: the run goes on.
std::string southern_january_notice(double LAT);

// Both steps, after reading the parameter file (ParameterFileError when it cannot be
// read) and taking PC[16] from KC[8].
Site load_site(const SiteFiles& files);

}  // namespace lignara
