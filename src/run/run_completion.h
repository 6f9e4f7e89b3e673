#pragma once
// The last stage of a run: model index and standardisation, the run summary file, both
// charts, the comparison with the chronology and the previous slider values.

#include <filesystem>

#include "io/fixed_writer.h"
#include "io/run_summary.h"
#include "io/parameter_set.h"
#include "run/evaluation.h"
#include "run/growth.h"
#include "run/program_state.h"
#include "run/site.h"
#include "view/run_view.h"

namespace lignara {

// Runs to its end or stops at the first failure; what was done before it stays done, but
// no result file is replaced: `daily` (the daily table, written) and the run summary are
// committed together at the very end. `run_set` is the set the run evaluated with; the
// yearly series are already in `state` (NUM, YEARS_ARRAY, GR_MIDDLE, GR_INI, GRW, GRT).
// Returns whether the summary file was written: one that cannot be created is skipped, and
// the charts and the comparison still follow.
bool complete_run(const Site& site, const ParameterSet& run_set, const Evaluation& evaluation,
                  ProgramState& state, RunView& view, PendingFile& daily);

// With mean rates (MEAN_RATES = 1) the model index divides by the stored mean P[24]: a
// stored mean of 0 is an ArithmeticError naming the parameter file.
void check_stored_mean(const Site& site, const ParameterSet& run_set, std::int32_t MEAN_RATES);

// The index chart and the growth-rate chart of the state's last run, after showing the
// chart window. A model index or chronology value too large for the chart's scale is an
// ArithmeticError naming the value and its year.
void draw_run_charts(ProgramState& state, RunView& view);

// The season results of the evaluated years, at the positions the run summary prints them.
YearResults season_results(const Evaluation& evaluation);

// The two tables of the state's last completed run (`run`) as CSV beside the .dat files,
// same names with ".csv". Throws FileError naming a file that cannot be written.
struct CsvTables {
  std::filesystem::path daily_file;
  std::filesystem::path summary_file;
};
CsvTables write_csv_tables(const ProgramState& state, const RunResult& run);

// Compares the state's model index with its chronology over all the run's years, stores
// the result and colours the labels against the comparison before.
void compare_and_publish(ProgramState& state, RunView& view);

}  // namespace lignara
