#include "run/rerun.h"

#include "charts/index_chart.h"
#include "charts/rate_chart.h"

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

void draw_rerun_charts(ProgramState& state, RunView& view) {
  const std::int32_t N = state.NUM;
  view.show_chart_window();
  const REAL100 scale = state.KURS_OLD;
  bool repeats = false;
  for (int i = 1; i <= N; ++i) {
    if (state.ANOTHER_GR_MIDDLE[i] == state.KURS_OLD[i]) repeats = true;
  }
  const REAL100& shown = repeats ? state.KURS_OLDER : state.KURS_OLD;
  GRAF2(view.index_canvas(), N, state.YEARS_ARRAY, state.ANOTHER_GR_MIDDLE, state.GR_INI, scale,
        shown, state.decimal_separator);
  // The switch holds once the chart has been drawn.
  if (repeats) {
    for (int i = 1; i <= N; ++i) state.KURS_OLD[i] = state.KURS_OLDER[i];
  }
  view.show_chart_window();
  GRAF_RATE(view.rate_canvas(), kMaxDays, state.GRW, state.GRT);
}

RunResult MUP(ProgramState& state, RunView& view) {
  DELGRAF(state.NUM, state.ANOTHER_GR_MIDDLE, state, view);
  DELGRAF_RATE(view);
  // The check boxes are not read: a rerun keeps K1 and MEAN_RATES of the last
  // "CALCULATION".
  const RunResult result = GROWTH(last_inputs(state), state, view);
  draw_rerun_charts(state, view);
  return result;
}

}  // namespace lignara
