#include "run/rerun.h"

#include "run/run_completion.h"

namespace lignara {

RunResult CALCULATION(const RunInputs& inputs, ProgramState& state, RunView& view) {
  state.OLD_COEF = 0;
  state.OLD_SYNCH = 0;
  state.OLD_RMSE = 0;
  return GROWTH(inputs, state, view);
}

void DELGRAF(std::int32_t N, const REAL100& KURS1, ProgramState& state, RunView& view) {
  const bool any = N >= 1;
  for (int i = 1; any && i <= N; ++i) state.KURS_OLDER[i] = state.KURS_OLD[i];
  view.show_chart_window();
  for (int i = 1; any && i <= N; ++i) state.KURS_OLD[i] = KURS1[i];
}

void DELGRAF_RATE(RunView& view) {
  view.show_chart_window();
}

void show_rerun_charts(ProgramState& state, RunView& view) {
  const std::int32_t N = state.NUM;
  view.show_chart_window();
  check_chart_scale(state, &state.KURS_OLD);
  bool repeats = false;
  for (int i = 1; i <= N; ++i) {
    if (state.ANOTHER_GR_MIDDLE[i] == state.KURS_OLD[i]) repeats = true;
  }
  if (repeats) {
    for (int i = 1; i <= N; ++i) state.KURS_OLD[i] = state.KURS_OLDER[i];
  }
  view.show_chart_window();
}

RunResult MUP(ProgramState& state, RunView& view) {
  DELGRAF(state.NUM, state.ANOTHER_GR_MIDDLE, state, view);
  DELGRAF_RATE(view);
  // The check boxes are not read: a rerun keeps K1 and MEAN_RATES of the last
  // "CALCULATION".
  const RunResult result = GROWTH(last_inputs(state), state, view);
  show_rerun_charts(state, view);
  return result;
}

}  // namespace lignara
