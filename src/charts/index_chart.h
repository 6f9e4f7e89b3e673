#pragma once
// The index chart on Image1 of the chart window: year by year the model index (navy) and
// the chronology (maroon), every point with its value written beside it, the years along a
// baseline 20 pixels above the bottom edge; after a slider rerun also the model index of
// the run before (green), so the user sees what the last parameter change did.
//
// Points lie DX pixels apart from x = 10; the vertical scale runs from 0 at the bottom
// edge to trunc(MAX_Y) + 1 at the top edge in steps of 0.01 (see chart_geometry.h). Values
// outside the scale are drawn off the surface and are not seen.
//
// Every routine first shows the chart window. N = 1 is an ArithmeticError raised after
// that and before anything is drawn; with N <= 0 there is nothing to draw.

#include <cstdint>

#include "base/array1.h"
#include "run/program_state.h"
#include "run/run_view.h"

namespace lignara {

// The chart after a run: model index KURS1 with ticks and year labels YEAR, and the
// chronology KURS2. Reads the decimal separator in force from `state`.
void GRAF(std::int32_t N, INTEGER100 YEAR, REAL100 KURS1, REAL100 KURS2, const ProgramState& state,
          RunView& view);

// The chart after a slider rerun: as GRAF with the model index drawn twice as thick, then
// the previous run's model index state.KURS_OLD in green on the same scale. When the new
// index repeats the previous one exactly in some year, the rerun most likely reproduced
// it, and the run before that (state.KURS_OLDER) is shown instead and kept as KURS_OLD.
void GRAF2(std::int32_t N, INTEGER100 YEAR, REAL100 KURS1, REAL100 KURS2, ProgramState& state,
           RunView& view);

// Before a slider rerun: the outgoing model index KURS1 becomes state.KURS_OLD, the former
// KURS_OLD becomes state.KURS_OLDER (elements 1..N). Shows the chart window and leaves
// the image as it is.
void DELGRAF(std::int32_t N, REAL100 KURS1, ProgramState& state, RunView& view);

}  // namespace lignara
