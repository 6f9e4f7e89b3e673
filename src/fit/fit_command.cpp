#include "fit/fit_command.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <system_error>

#include "base/error.h"
#include "fit/periods.h"
#include "fit/verification.h"
#include "io/climate_file.h"
#include "io/general_format.h"
#include "io/output_file.h"
#include "io/output_guard.h"
#include "io/parameter_file.h"
#include "model/parameters.h"
#include "model/rara50.h"
#include "run/program_state.h"
#include "run/growth.h"
#include "run/rerun.h"
#include "run/run_files.h"

namespace lignara {

namespace fs = std::filesystem;

namespace {

// --out may replace neither a file the fit reads nor a table of a run of the input. (The
// fitted file's own tables go to a folder named after it, which never holds it.)
void refuse_overwriting_input(const FitInputs& f, const Site& site) {
  refuse_output_clash("--out", f.out, files_of_run(site));
}

// The folder of the fitted file is made as a run makes its result folder.
void make_folder_of(const fs::path& out) {
  if (!out.has_parent_path()) return;
  std::error_code ec;
  fs::create_directories(out.parent_path(), ec);
  if (ec) {
    throw FileError(fmt::format("Cannot create the folder \"{}\" for --out: {}",
                                out.parent_path().string(), ec.message()));
  }
}

std::string value_text(const SliderBinding& b, double v) {
  if (b.array == SlotArray::K) return fmt::format("{:.0f}", v);
  if (b.array == SlotArray::PC) return fmt::format("{:.2f}", v);
  return fmt::format("{:.4f}", v);
}

std::string period_row(std::string_view name, const PeriodStatistics& s) {
  std::string row = fmt::format("{:<14}{:>4}-{:<4} {:>9.4f} {:>10.2f} {:>9.4f}", name,
                                s.first_year, s.last_year, s.comparison.C_COEF,
                                s.comparison.SYNCH, s.comparison.RMSE);
  if (s.RE) row += fmt::format(" {:>9.4f} {:>9.4f}", *s.RE, *s.CE);
  return row + "\n";
}

nlohmann::json period_json(const PeriodStatistics& s) {
  nlohmann::json j{{"first", s.first_year},
                   {"last", s.last_year},
                   {"r", s.comparison.C_COEF},
                   {"synchronicity", s.comparison.SYNCH},
                   {"rmse", s.comparison.RMSE}};
  if (s.RE) {
    j["re"] = *s.RE;
    j["ce"] = *s.CE;
  }
  return j;
}

}  // namespace

std::string overfitting_warning(const PeriodStatistics& calibration,
                                const std::optional<PeriodStatistics>& verification) {
  if (!verification) return {};
  std::string causes;
  const double rc = calibration.comparison.C_COEF;
  const double rv = verification->comparison.C_COEF;
  if (rv < rc - 0.2) {
    causes = fmt::format("verification r {:.3f} lies more than 0.2 below calibration r {:.3f}",
                         rv, rc);
  }
  if (verification->RE && *verification->RE <= 0.0) {
    if (!causes.empty()) causes += "; ";
    causes += fmt::format(
        "RE {:.3f} <= 0, the model forecasts the verification years no better than the "
        "calibration mean",
        *verification->RE);
  }
  if (causes.empty()) return {};
  return "The fit may be overfitted: " + causes;
}

FitReport run_fit(const FitInputs& f, RunView& view, FitProgress* progress) {
  const auto started = std::chrono::steady_clock::now();
  FitReport report;
  report.seed = f.seed;
  report.threads = f.threads;
  report.objective = f.objective;
  report.out = f.out;

  std::vector<FreeParameter> free = f.free.empty()
                                        ? default_free_parameters(f.soil_melting, f.fixed)
                                        : parse_free_parameters(f.free, f.fixed);
  const std::optional<FitStart> start = prepare_fit(f, view);
  if (!start) {
    report.outcome = RunOutcome::parameter_file_unreadable;
    return report;
  }
  const Site& site = start->site;
  refuse_overwriting_input(f, site);
  const Periods& periods = start->periods;
  check_search_budget(f.evaluations, free.size(), "--evaluations");
  check_calibration_years(free.size(), periods, site.YEARS_ARRAY);
  const ParameterSpace space(start->set, std::move(free));
  const OptimiserResult best = optimise(site, space, start->options, progress);
  report.evaluations = best.evaluations;

  // The fitted file: the best set with the labels and line 3 of the input file. Snow and
  // soil moisture are the starting values the fit used, not what a run leaves at its end,
  // so that the file runs as it was fitted. It is written complete under a temporary
  // name; the run of it reads it from there and puts it in place together with its
  // tables, so that on any failure the previous fitted file and tables stay.
  make_folder_of(f.out);
  PendingFile fitted_file(f.out);
  fitted_file.write(format_parameter_file(make_result_set(best.set), site.FILT,
                                          read_carried_labels(f.in.FILENAME_1)));
  fitted_file.close();

  ProgramState state;
  state.K1 = f.soil_melting ? 1 : 0;
  state.MEAN_RATES = f.mean_rates ? 1 : 0;
  state.writes.parameter_file = &fitted_file;
  state.writes.waiting = f.waiting;
  // The fitted file in place of the parameter file, every other input as given.
  RunInputs fitted = f.in;
  fitted.FILENAME_1 = f.out.string();
  report.run = CALCULATION(fitted, state, view);
  report.outcome = report.run.outcome;
  if (report.outcome != RunOutcome::completed) return report;

  // The run read the file back, so its set holds the values as stored.
  const ParameterSet stored = slider_slots(state.result);
  for (const FreeParameter& p : space.parameters()) {
    report.parameters.push_back(
        {p.binding, slot_value(space.base(), *p.binding), slot_value(stored, *p.binding)});
  }
  report.calibration = period_statistics(state.ANOTHER_GR_MIDDLE, state.GR_INI,
                                         state.YEARS_ARRAY, periods.calibration);
  if (periods.verification) {
    report.verification =
        period_statistics(state.ANOTHER_GR_MIDDLE, state.GR_INI, state.YEARS_ARRAY,
                          *periods.verification, periods.calibration);
  }
  report.all = period_statistics(state.ANOTHER_GR_MIDDLE, state.GR_INI, state.YEARS_ARRAY,
                                 YearSet::all(state.NUM));
  report.warning = overfitting_warning(report.calibration, report.verification);
  report.seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  return report;
}

std::string format_fit_table(const FitReport& r) {
  std::string text = fmt::format(
      "Fitted {} parameters ({}) with {} evaluations in {:.2f} s (seed {}, {} thread{})\n\n",
      r.parameters.size(),
      r.objective == Objective::r ? "maximum correlation" : "minimum standardised RMSE",
      r.evaluations, r.seconds, r.seed, r.threads, r.threads == 1 ? "" : "s");
  text += fmt::format("{:<14}{:<9} {:>9} {:>10} {:>9}", "Period", "Years", "r", "Synchr. %",
                      "RMSE");
  text += r.verification ? fmt::format(" {:>9} {:>9}\n", "RE", "CE") : "\n";
  text += period_row("calibration", r.calibration);
  if (r.verification) text += period_row("verification", *r.verification);
  text += period_row("all", r.all);
  if (!r.warning.empty()) text += "\nWarning: " + r.warning + "\n";
  text += fmt::format("\n{:<10} {:>10} {:>10}\n", "Parameter", "start", "fitted");
  for (const FittedParameter& p : r.parameters) {
    text += fmt::format("{:<10} {:>10} {:>10}\n", p.binding->name,
                        value_text(*p.binding, p.start), value_text(*p.binding, p.fitted));
  }
  text += fmt::format("\nParameter file: {}\n", r.out.string());
  if (r.run.daily_written) text += fmt::format("Daily table:    {}\n", r.run.daily_file.string());
  if (r.run.summary_written) {
    text += fmt::format("Run summary:    {}\n", r.run.summary_file.string());
  }
  return text;
}

std::string format_fit_json(const FitReport& r) {
  nlohmann::json parameters = nlohmann::json::object();
  for (const FittedParameter& p : r.parameters) {
    if (p.binding->array == SlotArray::K) {
      parameters[std::string(p.binding->name)] = static_cast<std::int64_t>(p.fitted);
    } else {
      parameters[std::string(p.binding->name)] = p.fitted;
    }
  }
  nlohmann::json j{{"evaluations", r.evaluations},
                   {"seconds", r.seconds},
                   {"seed", r.seed},
                   {"threads", r.threads},
                   {"objective", r.objective == Objective::r ? "r" : "rmse"},
                   {"parameter_file", r.out.string()},
                   {"parameters", parameters},
                   {"calibration", period_json(r.calibration)},
                   {"all", period_json(r.all)}};
  if (r.verification) j["verification"] = period_json(*r.verification);
  if (!r.warning.empty()) j["warning"] = r.warning;
  return j.dump() + "\n";
}

}  // namespace lignara
