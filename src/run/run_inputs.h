#pragma once
// The texts a run starts from, as the user typed them into "Open Data" (or gave them on
// the command line). A run remembers them in ProgramState, so that every slider release
// repeats the run with them: they are what the model calls EDIT1TEXT (Edit1, the
// parameter file), EDIT2TEXT (Edit2, the climate), EDIT5TEXT (Edit5, the chronology),
// EDIT7TEXT (Edit7, the latitude) and EDIT8TEXT (Edit8, the last year), with the first
// year and the series of the inputs added since.

#include <string>

namespace lignara {

struct RunInputs {
  std::string FILENAME_1;   // parameter file (EDIT1TEXT)
  std::string PATH;         // climate file of the first year, e.g. site1960.cli (EDIT2TEXT)
  std::string FILENAME_4;   // chronology (EDIT5TEXT)
  std::string LATITUDE;     // decimal degrees, north positive (EDIT7TEXT)
  std::string ENDYEAR_STR;  // last year to compute (EDIT8TEXT)
  // The first year of a climate file holding many years (GHCN-Daily, CSV); empty: the
  // first calendar year the file covers. Per-year files take it from the file name.
  std::string FIRSTYEAR_STR = {};
  // The chronology of a file holding several (a Tucson file with standard, residual and
  // arstan series), by its site ID; empty: the first one.
  std::string SERIES = {};
  // The month each model year starts in, 1..12: 1 for calendar years, 7 for the growth
  // years of a southern site (July to June, dated by the year growth starts in).
  int growth_year_start = 1;
  // The folder the tables go to; empty: "<parameter file> result" beside the parameter
  // file.
  std::string RESULT_FOLDER = {};

  bool operator==(const RunInputs&) const = default;
};

}  // namespace lignara
