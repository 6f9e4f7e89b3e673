#include "run/run_completion.h"

#include <optional>

#include "base/error.h"
#include "charts/index_chart.h"
#include "charts/rate_chart.h"
#include "io/fixed_writer.h"
#include "run/statistics.h"

namespace lignara {

void complete_run(const RunCompletionInputs& in, ProgramState& state, RunView& view) {
  // The summary is created before the statistics: a run whose statistics fail (one year
  // cannot be standardised) leaves it empty. A summary that cannot be created is not
  // reported; the charts and the comparison still follow.
  std::optional<OutputFile> summary;
  try {
    summary.emplace(in.summary_file, OutputFile::Mode::create);
  } catch (const FileError&) {
    summary.reset();
  }

  MIDDLE(in.JJ1, state.GR_MIDDLE, in.run_set.P[24], state.ANOTHER_GR_MIDDLE, state.result.P_RES[24],
         state.MEAN_RATES);
  DEVIATION(state.ANOTHER_GR_MIDDLE, in.JJ1, state.GR_NORM);
  DEVIATION(state.GR_INI, in.JJ1, state.INI_NORM);

  if (summary) {
    summary->write(format_run_summary_header(in.BEGYEAR, in.ENDYEAR));
    summary->write(format_run_summary_rows(
        in.JJ1,
        {state.YEARS_ARRAY, state.ANOTHER_GR_MIDDLE, state.GR_INI, state.GR_NORM, state.INI_NORM},
        in.years));
    summary->close();
  }

  GRAF(state.NUM, state.YEARS_ARRAY, state.ANOTHER_GR_MIDDLE, state.GR_INI, state, view);
  GRAF_RATE(kMaxDays, state.GRW, state.GRT, view);
  CORRELATION(state.NUM, state.ANOTHER_GR_MIDDLE, state.GR_INI, state.C_COEF, state, view);
  SYNCHRONICITY(state.NUM, state.ANOTHER_GR_MIDDLE, state.GR_INI, state.SYNCH, state, view);

  record_previous_values(in.run_set, state.sliders);
}

}  // namespace lignara
