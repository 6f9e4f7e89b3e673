#include "run/run_completion.h"

#include <cmath>
#include <optional>
#include <string>
#include <string_view>

#include <fmt/format.h>

#include "base/error.h"
#include "charts/index_plot.h"
#include "io/output_file.h"
#include "io/run_summary.h"
#include "model/parameters.h"
#include "io/result_csv.h"
#include "run/run_files.h"
#include "run/statistics.h"

namespace lignara {

YearResults season_results(const Evaluation& evaluation) {
  YearResults years;
  for (std::int32_t k = 1; k <= evaluation.NUM(); ++k) {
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

void check_stored_mean(const Site& site, const ParameterSet& run_set, std::int32_t MEAN_RATES) {
  if (MEAN_RATES == 1 && run_set.P[kMeanGrowth] == 0.0) {
    throw ArithmeticError(fmt::format(
        "The stored mean growth P[24] of the parameter file \"{}\" is 0, so with mean rates the "
        "model index cannot be formed: give P[24] a value, or run without mean rates (MIDDLE)",
        site.files.FILENAME_1));
  }
}

namespace {

// Whether some year's temperatures started a growth season.
bool any_season(const Evaluation& evaluation) {
  for (const Rara50Result& r : evaluation.years) {
    if (r.BEG_GR1 != 0) return true;
  }
  return false;
}

std::string season_advice(const ParameterSet& set) {
  return fmt::format("check T1 ({}) and Tbeg ({}) against the site's temperatures", set.P[kT1],
                     set.P[kTbeg]);
}

bool same_in_every_year(const REAL100& series, std::int32_t N) {
  for (std::int32_t k = 2; k <= N; ++k) {
    if (series[k] != series[1]) return false;
  }
  return true;
}

// The model index from the yearly growth. A mean of 0 is refused with its cause: a stored
// mean of 0, or no growth in any year.
void form_model_index(const Site& site, const ParameterSet& run_set, const Evaluation& evaluation,
                      ProgramState& state) {
  const std::int32_t N = state.JJ1;
  check_stored_mean(site, run_set, state.MEAN_RATES);
  if (state.MEAN_RATES == 0) {
    double sum = 0.0;
    for (std::int32_t i = 1; i <= N; ++i) sum += state.GR_MIDDLE[i];
    if (sum / N == 0.0) {
      throw ArithmeticError(
          any_season(evaluation)
              ? fmt::format("The model growth of all {} years is 0, so the model index has no "
                            "mean: check the moisture response W1 to W4 and the solar "
                            "coefficient P[31] ({}) (MIDDLE)",
                            N, run_set.P[kSolar])
              : fmt::format("No year has a growth season, so the model index has no mean: {} "
                            "(MIDDLE)",
                            season_advice(run_set)));
    }
  }
  MIDDLE(N, state.GR_MIDDLE, run_set.P[kMeanGrowth], state.ANOTHER_GR_MIDDLE,
         state.result.P_RES[kMeanGrowth], state.MEAN_RATES);
}

// The largest value of a run's own series must leave the index chart a scale: refused
// with the value, its series and its year, where the chart itself could only name its
// scale.
void check_largest_value(const ProgramState& state) {
  const std::int32_t N = state.NUM;
  if (N < 2) return;
  double MAX_Y = state.ANOTHER_GR_MIDDLE[1];
  std::int32_t at = 1;
  bool chronology = false;
  for (std::int32_t k = 1; k <= N; ++k) {
    if (state.ANOTHER_GR_MIDDLE[k] > MAX_Y) {
      MAX_Y = state.ANOTHER_GR_MIDDLE[k];
      at = k;
      chronology = false;
    }
  }
  for (std::int32_t k = 1; k <= N; ++k) {
    if (state.GR_INI[k] > MAX_Y) {
      MAX_Y = state.GR_INI[k];
      at = k;
      chronology = true;
    }
  }
  const double top = (std::trunc(MAX_Y) + 1.0) * 100.0;
  const std::string what =
      chronology ? fmt::format("the chronology value {} of {} (file \"{}\")", MAX_Y,
                               state.YEARS_ARRAY[at], state.inputs.FILENAME_4)
                 : fmt::format("the model index {} of {}", MAX_Y, state.YEARS_ARRAY[at]);
  if (!(std::fabs(top) < 2e9)) {
    throw ArithmeticError(fmt::format(
        "Floating point overflow: {} is too large to compare with indices around 1 ({}) (the "
        "index chart)",
        what,
        chronology ? "check the chronology's scale"
                   : "with mean rates, check the stored mean growth P[24]"));
  }
  if (top == 0.0) {
    throw ArithmeticError(fmt::format(
        "Every value of the model index and the chronology lies below -1 (the largest is {}), "
        "which leaves the index chart no scale (the index chart)",
        what));
  }
}

// Standardises a series of the run; an overflow names the series' largest value and its
// year, the value that caused it, and the file it came from when there is one.
void standardise(const REAL100& series, std::int32_t N, REAL100& NORM, const ProgramState& state,
                 const char* name, const std::string& file = {}) {
  try {
    DEVIATION(series, N, NORM);
  } catch (const ArithmeticError& e) {
    std::int32_t at = 1;
    for (std::int32_t k = 2; k <= N; ++k) {
      if (std::fabs(series[k]) > std::fabs(series[at])) at = k;
    }
    if (std::string_view(e.what()).find("overflow") == std::string_view::npos) throw;
    throw ArithmeticError(fmt::format(
        "Floating point overflow: {} {} of {}{} is too large to standardise (DEVIATION)", name,
        series[at], state.YEARS_ARRAY[at],
        file.empty() ? std::string() : fmt::format(" (file \"{}\")", file)));
  }
}

}  // namespace

void check_chart_scale(const ProgramState& state, const REAL100* previous) {
  // A run's own values are named with their year as the run completes; after a slider
  // rerun the scale also takes in the previous curve, no run's own series, which only
  // the chart can name.
  if (previous == nullptr) check_largest_value(state);
  check_index_chart(state.NUM, state.YEARS_ARRAY, state.ANOTHER_GR_MIDDLE, state.GR_INI,
                    previous);
}

void show_run_charts(const ProgramState& state, RunView& view) {
  // Shown once for each chart. When the first call has just opened the window, the
  // second, to a window already open, puts the main window back over a slider it covers.
  view.show_chart_window();
  check_chart_scale(state);
  view.show_chart_window();
}

void compare_and_publish(ProgramState& state, RunView& view) {
  const YearSet all = YearSet::all(state.NUM);
  // An index the same in every year to rounding (equal yearly growth, as constant weather
  // gives) has a spread of rounding noise once its mean is not exact in binary, and would
  // correlate as noise: it is refused before the comparison, whether or not its values are
  // exactly equal.
  if (same_to_rounding(over(state.ANOTHER_GR_MIDDLE, all))) {
    if (!any_season(state.evaluation)) {
      throw ArithmeticError(fmt::format(
          "No year has a growth season, so the model index is the same in every year and "
          "cannot be compared with the chronology: check T1 ({}) and Tbeg ({}) against the "
          "site's temperatures (CORRELATION)",
          state.result.P_RES[kT1], state.result.P_RES[kTbeg]));
    }
    throw ArithmeticError(fmt::format(
        "The model index is {:.15g} in every year, so it cannot be compared with the chronology "
        "(CORRELATION)",
        state.ANOTHER_GR_MIDDLE[1]));
  }
  Comparison now;
  try {
    now = compare(over(state.ANOTHER_GR_MIDDLE, all), over(state.GR_INI, all));
  } catch (const ArithmeticError&) {
    if (same_in_every_year(state.GR_INI, state.NUM)) {
      throw ArithmeticError(fmt::format(
          "The chronology is {} in every year of the run, so the model cannot be compared with "
          "it (CORRELATION)",
          state.GR_INI[1]));
    }
    throw;
  }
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
                  ProgramState& state, RunView& view, FileSet& tables) {
  const std::int32_t JJ1 = state.JJ1;
  form_model_index(site, run_set, evaluation, state);
  standardise(state.ANOTHER_GR_MIDDLE, JJ1, state.GR_NORM, state, "the model index");
  standardise(state.GR_INI, JJ1, state.INI_NORM, state, "the chronology value",
              state.inputs.FILENAME_4);

  // A summary that cannot be created because a folder stands at its name is skipped; the
  // run goes on. Any other failure to write stops the run with nothing replaced.
  const SummarySeries series{state.YEARS_ARRAY, state.ANOTHER_GR_MIDDLE, state.GR_INI,
                             state.GR_NORM, state.INI_NORM};
  const YearResults years = season_results(evaluation);
  PendingFile* summary = nullptr;
  try {
    summary = &tables.add(site.summary_file);
  } catch (const FileError&) {
    summary = nullptr;
  }
  if (summary != nullptr) {
    summary->write(format_run_summary_header(site.BEGYEAR, site.ENDYEAR));
    summary->write(format_run_summary_rows(JJ1, series, years));
  }
  const std::filesystem::path daily_csv = csv_table(site.daily_file);
  const std::filesystem::path summary_csv = csv_table(site.summary_file);
  if (state.writes.csv) {
    tables.add(daily_csv).write(format_daily_csv(evaluation.days));
    tables.add(summary_csv).write(format_summary_csv(JJ1, series, years));
  } else {
    // CSV tables of an earlier run would no longer match the new .dat tables.
    tables.remove(daily_csv);
    tables.remove(summary_csv);
  }
  if (state.writes.parameter_file != nullptr) tables.adopt(*state.writes.parameter_file);

  show_run_charts(state, view);
  compare_and_publish(state, view);
  record_previous_values(run_set, state.sliders);

  tables.commit();
  return summary != nullptr;
}

}  // namespace lignara
