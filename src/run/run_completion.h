#pragma once
// The last stage of a run: model index and standardisation, the run summary file, the
// check of both charts, the comparison with the chronology and the previous slider values.

#include <filesystem>

#include "io/file_set.h"
#include "io/run_summary.h"
#include "io/parameter_set.h"
#include "run/evaluation.h"
#include "run/program_state.h"
#include "run/site.h"
#include "view/run_view.h"

namespace lignara {

// Runs to its end or stops at the first failure; what was done before it stays done, but
// no result file is replaced: the daily table (written, in `tables`), the run summary and
// the CSV tables (state.writes.csv; without, those of the same names are removed) and a
// fitted parameter file (state.writes.parameter_file) replace the old ones together at
// the very end. `run_set` is the set the run evaluated with; the
// yearly series are already in `state` (NUM, YEARS_ARRAY, GR_MIDDLE, GR_INI, GRW, GRT).
// Returns whether the summary file was written: one that cannot be created is skipped, and
// the charts and the comparison still follow.
bool complete_run(const Site& site, const ParameterSet& run_set, const Evaluation& evaluation,
                  ProgramState& state, RunView& view, FileSet& tables);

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

// Compares the state's model index with its chronology over all the run's years, stores
// the result and colours the labels against the comparison before.
void compare_and_publish(ProgramState& state, RunView& view);

}  // namespace lignara
