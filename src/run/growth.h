#pragma once
// GROWTH: one complete calculation, from the five input texts to the charts, the
// statistics and the two result files. "CALCULATION", every slider release (MUP, in
// run/rerun.h) and lignara-run call it. It is a thin sequence of the engine's steps:
// prepare the inputs (site, run set), run the years (evaluate), complete the run (tables,
// index, charts, labels).

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "base/error.h"
#include "run/program_state.h"
#include "run/run_inputs.h"
#include "run/site.h"
#include "view/run_view.h"

namespace lignara {

enum class RunOutcome {
  completed,
  // The parameter file could not be read; the message box has been shown and the run
  // ended without computing anything.
  parameter_file_unreadable,
};

struct RunResult {
  RunOutcome outcome = RunOutcome::completed;
  std::filesystem::path daily_file;    // the daily growth-rate table of the run
  std::filesystem::path summary_file;  // the run summary table
  // Which of the two were written. A summary that cannot be created does not stop the
  // run: the charts and the comparison still follow.
  bool daily_written = false;
  bool summary_written = false;
  // Whether their CSV twins (run/run_files.h csv_table) were written with them.
  bool csv_written = false;
  // The chronology the run compared with, and the file's others (a Tucson file holding
  // standard, residual and arstan chronologies), for a note to the user.
  ChronologyChoice chronology = {};
};

// The tables cannot be written where the run puts them (the folder cannot be created or
// locked). The message names the cause and how to choose another folder.
class ResultFolderError : public FileError {
 public:
  ResultFolderError(std::filesystem::path folder, const std::string& cause);
  const std::filesystem::path& folder() const { return folder_; }

 private:
  std::filesystem::path folder_;
};

// Prepares a run: the latitude, the parameter file, the range, the chronology and the
// climate (the site), and in `set` the set the run uses (slider values over the file
// values, K[1] from the check box, temperatures in order), refusing bad inputs in a fixed
// order and writing nothing. `state` receives what a run remembers of them (FILT, the
// years, the result set, the slider variables written back). Empty when the parameter file
// cannot be read: its message box has been shown.
std::optional<Site> prepare_run(const RunInputs& inputs, ProgramState& state, ParameterSet& set,
                                RunView& view);

// The inputs of the last run, as `state` remembers them, for a rerun: a copy, because the
// run it starts remembers its inputs again while it reads them.
RunInputs last_inputs(const ProgramState& state);

// Runs the whole calculation. Results go to `state` (yearly series, daily means,
// statistics, result set, slider variables and previous values) and to `view` (charts,
// labels, message boxes). Any other failure throws lignara::Error (ConversionError,
// FileError, ArithmeticError) and leaves `state` as far as the run had got.
RunResult GROWTH(const RunInputs& inputs, ProgramState& state, RunView& view);

}  // namespace lignara
