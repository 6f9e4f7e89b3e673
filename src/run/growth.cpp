#include "run/growth.h"

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "base/error.h"
#include "io/climate_file.h"
#include "io/daily_file.h"
#include "io/general_format.h"
#include "io/file_identity.h"
#include "io/file_set.h"
#include "io/folder_lock.h"
#include "io/output_file.h"
#include "io/output_guard.h"
#include "io/parameter_file.h"
#include "model/parameters.h"
#include "model/rara50.h"
#include "model/rara50_guards.h"
#include "run/evaluation.h"
#include "run/run_completion.h"
#include "run/run_files.h"
#include "run/site.h"

namespace lignara {

namespace fs = std::filesystem;

namespace {

// A latitude typed with a point makes the point the decimal separator of every number
// shown from now on.
double parse_latitude(const std::string& LATITUDE, char& decimal_separator) {
  if (LATITUDE.find('.') != std::string::npos) decimal_separator = '.';
  const std::optional<double> LAT = parse_general(LATITUDE, decimal_separator);
  if (!LAT) {
    throw ConversionError(fmt::format(
        "The latitude \"{}\" is not a number (decimal degrees, north positive)", LATITUDE));
  }
  if (!(*LAT >= -90.0 && *LAT <= 90.0)) {
    throw ConversionError(fmt::format(
        "The latitude \"{}\" lies outside -90 to 90 (decimal degrees, north positive)",
        LATITUDE));
  }
  return *LAT;
}

std::int32_t parse_end_year(const std::string& ENDYEAR_STR) {
  const std::optional<std::int32_t> end_year = parse_general_integer(ENDYEAR_STR);
  if (!end_year) {
    throw ConversionError(fmt::format("The last year \"{}\" is not a whole number", ENDYEAR_STR));
  }
  return *end_year;
}

// Empty: the first year comes from the climate file.
std::optional<std::int32_t> parse_first_year(const std::string& FIRSTYEAR_STR) {
  if (FIRSTYEAR_STR.find_first_not_of(" \t") == std::string::npos) return std::nullopt;
  const std::optional<std::int32_t> first_year = parse_general_integer(FIRSTYEAR_STR);
  if (!first_year) {
    throw ConversionError(
        fmt::format("The first year \"{}\" is not a whole number", FIRSTYEAR_STR));
  }
  return first_year;
}

}  // namespace

ResultFolderError::ResultFolderError(std::filesystem::path folder, const std::string& cause)
    : FileError(cause +
                "\nChoose another folder for the results: \"Results in\" on the page Open Data, "
                "or --result-folder on the command line."),
      folder_(std::move(folder)) {}

RunInputs last_inputs(const ProgramState& state) {
  return state.inputs;
}

std::optional<Site> prepare_run(const RunInputs& in, ProgramState& st, ParameterSet& set,
                                RunView& view) {
  SiteFiles files{in.FILENAME_1, in.PATH, in.FILENAME_4, 0.0, 0};
  files.LAT = parse_latitude(in.LATITUDE, st.decimal_separator);
  if (in.growth_year_start < 1 || in.growth_year_start > 12) {
    throw ConversionError(fmt::format("The growth year cannot start in month {}: months are 1 to 12",
                                      in.growth_year_start));
  }
  if (files.LAT < 0 && in.growth_year_start == 1) view.warning(southern_january_notice(files.LAT));

  std::vector<std::string> notes;
  try {
    // A fitted file not yet in place is read under its temporary name.
    const PendingFile* fitted = st.writes.parameter_file;
    notes = read_parameter_file(fitted != nullptr ? fitted->temporary().string() : in.FILENAME_1,
                                set, st.FILT);
  } catch (const ParameterFileError& e) {
    view.message_box(e.what(), kParameterFileErrorTitle);
    return std::nullopt;
  }
  for (const std::string& note : notes) view.warning(note);
  take_PC16_from_KC8(set);

  files.ENDYEAR = parse_end_year(in.ENDYEAR_STR);
  files.FIRSTYEAR = parse_first_year(in.FIRSTYEAR_STR);
  files.SERIES = in.SERIES;
  files.growth_year_start = in.growth_year_start;
  files.RESULT_FOLDER = in.RESULT_FOLDER;
  st.ENDYEAR = files.ENDYEAR;
  st.NUM = 0;
  Site site = open_site(files, set, st.FILT);
  // Growth years after January span the complete growth years the climate holds.
  if (site.growth_year_start != 1) st.ENDYEAR = site.ENDYEAR;
  st.BEGYEAR = site.BEGYEAR;
  st.JJ1 = site.NUM();

  st.result = prepare_run_set(set, st.sliders, st.K1);
  st.started = st.result;
  check_root_depth(set.P, in.FILENAME_1, st.sliders.P13_TB.L);
  read_site_climate(site);
  if (site.NUM() < 2) {
    throw ArithmeticError(fmt::format(
        "A comparison with the chronology needs at least two processed years; the years {} to {} "
        "have only one with a climate file ({}) (DEVIATION)",
        site.BEGYEAR, site.ENDYEAR, site.YEARS_ARRAY[1]));
  }
  return site;
}

namespace {

// The run's yearly series in the program's state: positions 1..NUM for the years, and
// the chronology as the site paired it.
void keep_series(const Site& site, const Evaluation& evaluation, ProgramState& st) {
  st.NUM = site.NUM();
  st.JJ1 = site.NUM();
  const std::int32_t range = site.ENDYEAR - site.BEGYEAR + 1;
  for (std::int32_t k = 1; k <= range; ++k) st.GR_INI[k] = site.GR_INI[k];
  for (std::int32_t k = 1; k <= st.NUM; ++k) st.YEARS_ARRAY[k] = site.YEARS_ARRAY[k];
  st.chronology_gaps.clear();
  for (const YearValue& g : site.chronology_without_model) {
    if (st.NUM > 0 && g.year > st.YEARS_ARRAY[1] && g.year < st.YEARS_ARRAY[st.NUM]) {
      st.chronology_gaps.push_back(g);
    }
  }
  st.GR_MIDDLE = evaluation.GR_MIDDLE();
  st.GRW = evaluation.GRW;
  st.GRT = evaluation.GRT;
  if (st.NUM > 0) st.result.P_RES[kSnow0] = evaluation.years.back().SNOW_LAST;
}

}  // namespace

namespace {

// The files a run is about to read whose names are known before it reads them, each as it
// stands now: a file replaced while the run reads it then shows as changed, whichever
// version the run got. A fitted file not yet in place is the fit's own and changes not.
FileIdentities identities_before_reading(const RunInputs& in, const ProgramState& st) {
  FileIdentities files;
  if (st.writes.parameter_file == nullptr) files.emplace_back(in.FILENAME_1, FileIdentity{});
  files.emplace_back(in.FILENAME_4, FileIdentity{});
  files.emplace_back(in.PATH, FileIdentity{});
  for (auto& [path, identity] : files) identity = identify(path);
  return files;
}

// Every file the run read, with the identity noted before reading where there is one.
FileIdentities identities_read(const Site& site, const FileIdentities& before,
                               const ProgramState& st) {
  FileIdentities files;
  for (const fs::path& path : files_read(site)) {
    if (st.writes.parameter_file != nullptr && path == site.files.FILENAME_1) continue;
    const auto noted = std::find_if(before.begin(), before.end(),
                                    [&](const auto& f) { return f.first == path; });
    files.emplace_back(path, noted != before.end() ? noted->second : identify(path));
  }
  return files;
}

// Reads the inputs and runs the years, keeping every day for the daily table; what the
// run read, as it was before reading, goes to `read`. Empty when the parameter file
// cannot be read.
std::optional<Site> read_and_evaluate(const RunInputs& in, ProgramState& st, ParameterSet& set,
                                      RunView& view, FileIdentities& read) {
  const FileIdentities before = identities_before_reading(in, st);
  std::optional<Site> site = prepare_run(in, st, set, view);
  if (!site) return site;
  read = identities_read(*site, before, st);

  // No file the command writes besides the tables may replace one the run reads or writes.
  st.run_files = files_of_run(*site);
  for (const auto& [option, path] : st.writes.others) {
    refuse_output_clash(option, path, st.run_files);
  }
  evaluate(*site, set, st.evaluation, Detail::daily);
  keep_series(*site, st.evaluation, st);
  return site;
}

}  // namespace

RunResult GROWTH(const RunInputs& in, ProgramState& st, RunView& view) {
  // The texts of the last run are remembered first, so that a slider rerun after a failed
  // run repeats them.
  st.inputs = in;
  ParameterSet set;
  FileIdentities read;
  std::optional<Site> site = read_and_evaluate(in, st, set, view, read);
  if (!site) return {RunOutcome::parameter_file_unreadable, {}, {}, false, false};

  // Complete the run. The tables are written under temporary names and replace the
  // previous run's together, only once everything has succeeded: a run that stops leaves
  // them as they were. One run at a time writes a result folder.
  const fs::path folder = result_folder(in.FILENAME_1, in.RESULT_FOLDER);
  std::error_code made;
  fs::create_directories(folder, made);
  if (made) {
    throw ResultFolderError(
        folder, fmt::format("Cannot create the result folder \"{}\": {}", folder.string(),
                            made.message()));
  }
  std::optional<FolderLock> lock;
  try {
    lock.emplace(folder, st.writes.waiting, st.writes.lock_wait);
  } catch (const ResultFolderError&) {
    throw;
  } catch (const FolderBusyError&) {
    throw;  // another folder is no answer to a run that only has to wait its turn
  } catch (const FileError& e) {
    // A folder the run may not write (read-only media, another user's folder): the
    // message says how to choose another.
    throw ResultFolderError(folder, e.what());
  }
  if (const PendingFile* fitted = st.writes.parameter_file) {
    // Every writer of a fitted file holds this lock: a temporary file of it that is not
    // this process's own is the leftover of a killed fit.
    const fs::path target = fitted->target();
    remove_leftover_temporaries(folder_of(target), target.filename().string(), true);
  }
  // The inputs were read before the lock, and a fit writing the parameter file holds the
  // lock while it replaces it (or the lock's taking has just finished the replacement a
  // killed fit left). Tables beside a file are that file's: what changed is read and
  // computed again, now that no writer of this folder can change it.
  if (!first_changed(read).empty()) {
    site = read_and_evaluate(in, st, set, view, read);
    if (!site) return {RunOutcome::parameter_file_unreadable, {}, {}, false, false};
    if (const fs::path changed = first_changed(read); !changed.empty()) {
      throw FileError(fmt::format(
          "The file \"{}\" changed while the run read it, so no table was written: run again "
          "once nothing else writes it",
          changed.string()));
    }
  }

  FileSet tables(folder);
  PendingFile& daily = tables.add(site->daily_file);
  write_daily_table(daily, st.evaluation.days);

  RunResult result{RunOutcome::completed, site->daily_file, site->summary_file, false, false, false,
                   site->chronology};
  result.summary_written = complete_run(*site, set, st.evaluation, st, view, tables);
  result.daily_written = true;
  result.csv_written = st.writes.csv;
  return result;
}

}  // namespace lignara
