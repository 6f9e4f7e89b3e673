#pragma once
// The commands that run the calculation, shared by every front end: "CALCULATION" and the
// rerun after a slider release (MUP), with the bookkeeping of the previous-run curve that
// the index chart shows after a rerun.

#include <cstdint>

#include "base/array1.h"
#include "run/growth.h"
#include "run/program_state.h"
#include "view/run_view.h"

namespace lignara {

// "CALCULATION": a run whose labels compare with nothing before it (the previous
// statistics start from 0), with the check boxes' K1 and MEAN_RATES already in `state`.
RunResult CALCULATION(const RunInputs& inputs, ProgramState& state, RunView& view);

// The rerun after a slider release: the outgoing model index is kept for the chart, the
// whole calculation runs again with the inputs of the last run (and its check boxes), and
// the charts are shown anew, the index chart with the previous curve beside the new one
// (GRAF2). The statistics compare with the run just before.
RunResult MUP(ProgramState& state, RunView& view);

// Before a slider rerun: the outgoing model index KURS1 becomes state.KURS_OLD, the former
// KURS_OLD becomes state.KURS_OLDER (elements 1..N). Shows the chart window and leaves
// the image as it is.
void DELGRAF(std::int32_t N, const REAL100& KURS1, ProgramState& state, RunView& view);

// Before a slider rerun: shows the chart window and leaves the growth-rate image as it
// is until the rerun draws the next chart.
void DELGRAF_RATE(RunView& view);

// After a slider rerun: the chart window is shown and the previous run's curve chosen,
// which the index chart shows as KURS_OLD (GRAF2). When the new index repeats the
// remembered one exactly in some year, the rerun most likely reproduced it, and the run
// before that (KURS_OLDER) is shown instead and kept as KURS_OLD. The chart's scale takes
// in the curve remembered before that switch; one it leaves no scale is refused before
// the switch (check_chart_scale).
void show_rerun_charts(ProgramState& state, RunView& view);

}  // namespace lignara
