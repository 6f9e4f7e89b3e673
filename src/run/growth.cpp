#include "run/growth.h"

#include <filesystem>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include <fmt/format.h>

#include "base/error.h"
#include "base/utf8.h"
#include "io/chronology_file.h"
#include "io/climate_file.h"
#include "io/general_format.h"
#include "io/parameter_file.h"
#include "io/run_summary.h"
#include "io/text_reader.h"
#include "model/daylength.h"
#include "model/rara50.h"
#include "run/run_completion.h"

namespace lignara {

namespace fs = std::filesystem;

namespace {

// The climate texts of the range, one per year, read once: a year whose file cannot be
// opened is a missing year.
std::vector<std::optional<std::string>> read_climate_files(const std::string& PATHCLI,
                                                           const std::string& AREANAME,
                                                           const std::string& extension,
                                                           std::int32_t BEGYEAR,
                                                           std::int32_t ENDYEAR) {
  std::vector<std::optional<std::string>> texts;
  texts.reserve(static_cast<std::size_t>(ENDYEAR - BEGYEAR + 1));
  for (std::int32_t year = BEGYEAR; year <= ENDYEAR; ++year) {
    try {
      texts.emplace_back(read_file(PATHCLI + AREANAME + std::to_string(year) + extension));
    } catch (const FileError&) {
      texts.emplace_back(std::nullopt);
    }
  }
  return texts;
}

}  // namespace

RunResult GROWTH(const RunInputs& in, ProgramState& st, RunView& view) {
  // 1. Reset the daily sums.
  st.GRW.fill(0.0);
  st.GRT.fill(0.0);
  std::int32_t JJ = 1;
  std::int32_t RARA_CHECK = 0;

  // 2. Remember the inputs first, so that a slider rerun after a failed run repeats them.
  st.EDIT1TEXT = in.FILENAME_1;
  st.EDIT2TEXT = in.PATH;
  st.EDIT5TEXT = in.FILENAME_4;
  st.EDIT7TEXT = in.LATITUDE;
  st.EDIT8TEXT = in.ENDYEAR_STR;

  // 3. The result folder sits beside the parameter file and carries its name.
  const std::string RESULT_PATH = drop_last_characters(in.FILENAME_1, 4) + " result" +
                                  static_cast<char>(fs::path::preferred_separator);
  // Without a parameter file name the run ends at the parameter file, and the folder would
  // be a stray " result" in the working directory.
  if (!in.FILENAME_1.empty()) {
    std::error_code ignored;  // a folder that cannot be made shows up when a file is written
    fs::create_directories(fs::path(RESULT_PATH), ignored);
  }

  // 4. Latitude. A latitude typed with a point makes the point the decimal separator of
  // every number shown from now on.
  if (in.LATITUDE.find('.') != std::string::npos) st.decimal_separator = '.';
  const std::optional<double> LAT = parse_general(in.LATITUDE, st.decimal_separator);
  if (!LAT) {
    throw ConversionError(fmt::format(
        "The latitude \"{}\" is not a number (decimal degrees, north positive)", in.LATITUDE));
  }

  // 5. The climate file name: folder, and base name holding the first year.
  const ClimatePathParts climate_name = NOOF(in.PATH);
  const std::string& PATHCLI = climate_name.PATHCLI;
  const std::string& FILECLI = climate_name.FILECLI;
  // The following years are found with the extension of the file the user chose.
  const std::string extension = in.PATH.substr(PATHCLI.size() + FILECLI.size());

  // 6. The parameter file.
  ParameterSet set;
  try {
    read_parameter_file(in.FILENAME_1, set, st.FILT);
  } catch (const ParameterFileError& e) {
    view.message_box(e.what(), kParameterFileErrorTitle);
    return {RunOutcome::parameter_file_unreadable, {}, {}};
  }

  // 7.
  take_PC16_from_KC8(set);

  // 8. The years of the range.
  st.BEGYEAR = climate_file_year(in.PATH);
  const std::optional<std::int32_t> end_year = parse_general_integer(in.ENDYEAR_STR);
  if (!end_year) {
    throw ConversionError(
        fmt::format("The last year \"{}\" is not a whole number", in.ENDYEAR_STR));
  }
  st.ENDYEAR = *end_year;
  const std::int32_t BEGYEAR = st.BEGYEAR;
  const std::int32_t ENDYEAR = st.ENDYEAR;
  if (ENDYEAR < BEGYEAR) {
    throw ConversionError(
        fmt::format("The last year {} lies before {}, the year of the first climate file \"{}\"",
                    ENDYEAR, BEGYEAR, in.PATH));
  }
  if (ENDYEAR - BEGYEAR + 1 > kMaxRunYears) {
    throw Error(fmt::format("The years {} to {} are {} years; a run holds at most {} years",
                            BEGYEAR, ENDYEAR, ENDYEAR - BEGYEAR + 1, kMaxRunYears));
  }
  const std::string AREANAME = drop_last_characters(FILECLI, 4);
  st.JJ1 = ENDYEAR - BEGYEAR + 1;
  std::int32_t ICYCLE = 1;
  std::int32_t IG = BEGYEAR;
  st.NUM = 0;

  // 9. The chronology, at positions 1.. for the years of the range.
  INTEGER100 YEARS_INI;
  READING(in.FILENAME_4, BEGYEAR, ENDYEAR, YEARS_INI, st.GR_INI);

  const std::vector<std::optional<std::string>> climate_texts =
      read_climate_files(PATHCLI, AREANAME, extension, BEGYEAR, ENDYEAR);
  bool any_climate = false;
  for (const auto& text : climate_texts) any_climate = any_climate || text.has_value();
  if (!any_climate) {
    throw FileError(fmt::format("No climate file of the years {} to {} was found (looked for {})",
                                BEGYEAR, ENDYEAR,
                                PATHCLI + AREANAME + std::to_string(BEGYEAR) + extension));
  }

  // 10 to 13. Slider values over the file values, K[1] from the check box, slider
  // variables written back, temperatures put in order, and the result set.
  st.result = prepare_run_set(set, st.sliders, st.K1);
  check_root_depth(set.P, in.FILENAME_1);

  // 14. The first season starts from the file's moisture and snow store.
  double TOTAL_PRECIN = 0.0;

  // 15. The years.
  const fs::path RESULT_FILE_RATE =
      RESULT_PATH + AREANAME + fmt::format(" rate {} - {}.dat", BEGYEAR, ENDYEAR);
  YearResults years;
  ARRAY366 DL;
  for (;;) {
    // A missing year is skipped, and its chronology value dropped so that model and
    // chronology stay paired year by year. The search stops at ENDYEAR.
    bool range_ended = false;
    while (!climate_texts[static_cast<std::size_t>(IG - BEGYEAR)]) {
      st.JJ1 -= 1;
      if (IG >= ENDYEAR) {
        range_ended = true;
        break;
      }
      IG += 1;
      for (std::int32_t p = ICYCLE; p <= st.JJ1; ++p) st.GR_INI[p] = st.GR_INI[p + 1];
    }
    if (range_ended) break;

    const std::int32_t YEAR = IG;
    const std::string CLIMFILE = PATHCLI + AREANAME + std::to_string(IG) + extension;
    st.NUM += 1;
    const std::int32_t k = st.NUM;

    TextReader reader(*climate_texts[static_cast<std::size_t>(IG - BEGYEAR)], CLIMFILE);
    const ClimateYear climate = read_climate_year(reader, L_Y(CLIMFILE), set.P);
    DAYLENGTH(*LAT, climate.M, DL);
    st.YEARS_ARRAY[k] = YEAR;

    const Rara50Result out = RARA50(climate.TEMP, climate.PREC, climate.NU, climate.M, set.K, set.P,
                                    set.PC, DL, RESULT_FILE_RATE, YEAR, RARA_CHECK, TOTAL_PRECIN,
                                    st.sliders.PC1_TB.TB, st.GRW, st.GRT);
    st.GR_MIDDLE[k] = out.GR_MIDDLE;
    st.result.P_RES[23] = out.SNOW_LAST;

    // Carry-over: the next season starts from this one's moisture, snow and the
    // precipitation that fell after its end.
    set.P[10] = out.PINIM;
    set.P[23] = st.result.P_RES[23];
    TOTAL_PRECIN = out.TOTAL_PRECOUT;
    RARA_CHECK = 1;

    years.DAYTMIN[JJ] = out.DAYTMIN;
    years.TEMTMIN[JJ] = out.TEMTMIN;
    years.TEMTBEG[JJ] = out.TEMTBEG;
    years.BGROWTH1[JJ] = out.BEG_GR1;
    years.EGROWTH1[JJ] = out.END_GR1;
    years.DURGROWTH[JJ] = out.END_GR1 - out.BEG_GR1;
    years.VCR[JJ] = out.GROWTH_RATE;
    JJ += 1;
    ICYCLE += 1;

    if (IG >= ENDYEAR) break;
    IG += 1;
  }

  // 16. Daily means over the processed years.
  const std::int32_t processed = JJ - 1;
  if (processed > 0) {
    for (int d = 1; d <= kMaxDays; ++d) {
      st.GRW[d] = st.GRW[d] / processed;
      st.GRT[d] = st.GRT[d] / processed;
    }
  }

  // 17.
  const fs::path summary_file =
      RESULT_PATH + AREANAME + fmt::format(" {} - {}.dat", BEGYEAR, ENDYEAR);
  complete_run({summary_file, BEGYEAR, ENDYEAR, st.JJ1, set, years}, st, view);
  return {RunOutcome::completed, RESULT_FILE_RATE, summary_file};
}

}  // namespace lignara
