#pragma once
// The last stage of a run: model index and standardisation, the run summary file, the
// check of both charts, the comparison with the chronology and the previous slider values.

#include <filesystem>

#include "io/output_file.h"
#include "io/run_summary.h"
#include "io/parameter_set.h"
#include "run/evaluation.h"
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

// Whether the index chart can draw the state's last run: every value must find a place on
// its scale, refused with an ArithmeticError before the chart window draws anything of
// the run. A model index or chronology value too large for the scale, or every value
// below -1, names the value and its year. After a slider rerun `previous`, the outgoing
// model index, is taken into the scale as well; a scale it breaks, a scale of height 0
// or a run of a single year is refused in the chart's own words (check_index_chart). The
// growth-rate chart needs no check: it draws the 366 days of its arrays on a fixed scale.
void check_chart_scale(const ProgramState& state, const REAL100* previous = nullptr);

// The charts of a completed run: the chart window is shown and the run is checked
// against the index chart's scale (check_chart_scale); the window draws them itself.
void show_run_charts(const ProgramState& state, RunView& view);

// The season results of the evaluated years, at the positions the run summary prints them.
YearResults season_results(const Evaluation& evaluation);

// The two tables of the state's last completed run as CSV beside the .dat files it wrote
// (`daily_file`, `summary_file`), same names with ".csv". Throws FileError naming a file
// that cannot be written.
struct CsvTables {
  std::filesystem::path daily_file;
  std::filesystem::path summary_file;
};
CsvTables write_csv_tables(const ProgramState& state, const std::filesystem::path& daily_file,
                           const std::filesystem::path& summary_file);

// Compares the state's model index with its chronology over all the run's years, stores
// the result and colours the labels against the comparison before.
void compare_and_publish(ProgramState& state, RunView& view);

}  // namespace lignara
