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
// both charts are drawn anew with the previous curve beside the new one. The statistics
// compare with the run just before.
RunResult MUP(ProgramState& state, RunView& view);

// Before a slider rerun: the outgoing model index KURS1 becomes state.KURS_OLD, the former
// KURS_OLD becomes state.KURS_OLDER (elements 1..N). Shows the chart window and leaves
// the image as it is.
void DELGRAF(std::int32_t N, const REAL100& KURS1, ProgramState& state, RunView& view);

// Before a slider rerun: shows the chart window and leaves the growth-rate image as it
// is until the rerun draws the next chart.
void DELGRAF_RATE(RunView& view);

// After a slider rerun: the index chart with the previous run's curve (GRAF2) and the
// growth-rate chart. When the new index repeats the remembered one exactly in some year,
// the rerun most likely reproduced it, and the run before that (KURS_OLDER) is shown
// instead and kept as KURS_OLD; the scale is taken before that switch.
void draw_rerun_charts(ProgramState& state, RunView& view);

}  // namespace lignara
