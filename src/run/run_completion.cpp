#include "run/run_completion.h"

#include <optional>

#include "base/error.h"
#include "charts/index_chart.h"
#include "charts/rate_chart.h"
#include "io/fixed_writer.h"
#include "io/run_summary.h"
#include "model/parameters.h"
#include "run/statistics.h"

namespace lignara {

namespace {

// The season results of the years, at the positions the summary prints them.
YearResults season_results(const Evaluation& evaluation) {
  YearResults years;
  for (std::int32_t k = 1; k <= evaluation.NUM() && k <= kMaxYears; ++k) {
    const Rara50Result& r = evaluation.years[static_cast<std::size_t>(k - 1)];
    years.DAYTMIN[k] = r.DAYTMIN;
    years.TEMTMIN[k] = r.TEMTMIN;
    years.TEMTBEG[k] = r.TEMTBEG;
    years.BGROWTH1[k] = r.BEG_GR1;
    years.EGROWTH1[k] = r.END_GR1;
    years.DURGROWTH[k] = r.END_GR1 - r.BEG_GR1;
    years.VCR[k] = r.GROWTH_RATE;
  }
  return years;
}

}  // namespace

void draw_run_charts(ProgramState& state, RunView& view) {
  view.show_chart_window();
  GRAF(view.index_canvas(), state.NUM, state.YEARS_ARRAY, state.ANOTHER_GR_MIDDLE, state.GR_INI,
       state.decimal_separator);
  view.show_chart_window();
  GRAF_RATE(view.rate_canvas(), kMaxDays, state.GRW, state.GRT);
}

void compare_and_publish(ProgramState& state, RunView& view) {
  const YearSet all = YearSet::all(state.NUM);
  const Comparison now = compare(over(state.ANOTHER_GR_MIDDLE, all), over(state.GR_INI, all));
  state.C_COEF = now.C_COEF;
  state.SYNCH = now.SYNCH;
  state.RMSE = now.RMSE;
  publish_comparison(now, {state.OLD_COEF, state.OLD_SYNCH, state.OLD_RMSE},
                     state.decimal_separator, view);
  state.OLD_COEF = now.C_COEF;
  state.OLD_SYNCH = now.SYNCH;
  state.OLD_RMSE = now.RMSE;
}

bool complete_run(const Site& site, const ParameterSet& run_set, const Evaluation& evaluation,
                  ProgramState& state, RunView& view) {
  // The summary is created before the statistics: a run whose statistics fail (one year
  // cannot be standardised) leaves it empty.
  std::optional<OutputFile> summary;
  try {
    summary.emplace(site.summary_file, OutputFile::Mode::create);
  } catch (const FileError&) {
    summary.reset();
  }

  const std::int32_t JJ1 = state.JJ1;
  MIDDLE(JJ1, state.GR_MIDDLE, run_set.P[kMeanGrowth], state.ANOTHER_GR_MIDDLE,
         state.result.P_RES[kMeanGrowth], state.MEAN_RATES);
  DEVIATION(state.ANOTHER_GR_MIDDLE, JJ1, state.GR_NORM);
  DEVIATION(state.GR_INI, JJ1, state.INI_NORM);

  if (summary) {
    summary->write(format_run_summary_header(site.BEGYEAR, site.ENDYEAR));
    summary->write(format_run_summary_rows(
        JJ1,
        {state.YEARS_ARRAY, state.ANOTHER_GR_MIDDLE, state.GR_INI, state.GR_NORM, state.INI_NORM},
        season_results(evaluation)));
    summary->close();
  }

  draw_run_charts(state, view);
  compare_and_publish(state, view);

  record_previous_values(run_set, state.sliders);
  return summary.has_value();
}

}  // namespace lignara
