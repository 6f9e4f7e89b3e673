/*
 * Runs a whole fit from its options to its report, then turns that report into a text table, a
 * JSON line and an ensemble CSV. run_fit refuses unusable options and clashing output names first,
 * searches for the best parameter set, writes it as a parameter file and lets an ordinary model
 * run read that file back. The statistics and warnings therefore describe the values as stored,
 * not as searched. Cross-validation, ensemble and posterior are optional stages after that run;
 * they share its site, parameter space and periods, and each adds its part to the same FitReport.
 * The formatters only read the report, and show an optional stage when its part is present.
 */
#include "fit/fit_command.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <system_error>

#include "base/error.h"
#include "fit/periods.h"
#include "fit/posterior_report.h"
#include "fit/report_cells.h"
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
// --ensemble-csv and --posterior-csv may replace none of these, nor a file the fitted
// file's run writes, nor each other. All are checked before the search, so that a refused
// name has written nothing.
void refuse_overwriting_input(const FitInputs& f, const Site& site) {
  // The guarded list grows as names are accepted, so the order of the checks matters: --out is
  // held against the input run's files, then the fitted run's files join the list, then the
  // ensemble file.
  std::vector<GuardedFile> guarded = files_of_run(site);
  refuse_output_clash("--out", f.out, guarded);
  // These names derive from --out, so they are asked for once --out itself has been accepted.
  const std::vector<GuardedFile> fitted = files_of_fitted_run(site, f.out);
  guarded.insert(guarded.end(), fitted.begin(), fitted.end());
  if (!f.ensemble_csv.empty()) {
    refuse_output_clash("--ensemble-csv", f.ensemble_csv, guarded);
    // Added so that the posterior check below also refuses the same name given to both options.
    // The posterior file is checked last and need not join the list.
    guarded.push_back({f.ensemble_csv, "the --ensemble-csv file"});
  }
  if (!f.posterior_csv.empty()) refuse_output_clash("--posterior-csv", f.posterior_csv, guarded);
}

// The folder of the fitted file is made as a run makes its result folder.
void make_folder_of(const fs::path& out) {
  // A bare file name such as fit.par has no parent path: it goes to the current folder, and there
  // is nothing to create.
  if (!out.has_parent_path()) return;
  // With an error code the library call does not throw its own exception, so a failure reaches the
  // user as a FileError with the folder named. A folder that already exists is not an error.
  std::error_code ec;
  fs::create_directories(out.parent_path(), ec);
  if (ec) {
    throw FileError(fmt::format("Cannot create the folder \"{}\" for --out: {}",
                                out.parent_path().string(), ec.message()));
  }
}

// Builds the ensemble's part of the JSON report. The names are collected from the ensemble's
// parameters and then index both the correlation matrix and each member's values, so `fitted`, the
// ensemble's parameters and the members' values must all have the same order and length.
nlohmann::json ensemble_json(const Ensemble& e, const std::vector<FittedParameter>& fitted) {
  nlohmann::json parameters = nlohmann::json::object();
  std::vector<std::string> names;
  for (const EnsembleParameter& p : e.parameters) {
    nlohmann::json j = interval_json(p.interval);
    j["at_bound"] = p.at_bound;
    j["r_range"] = p.r_range;
    j["identifiable"] = p.identifiable;
    parameters[std::string(p.binding->name)] = j;
    names.emplace_back(p.binding->name);
  }
  nlohmann::json correlations = nlohmann::json::object();
  // The full square matrix is written, both halves and the diagonal, so that a reader can look up
  // a pair of names in either order.
  for (std::size_t i = 0; i < names.size(); ++i) {
    nlohmann::json row = nlohmann::json::object();
    for (std::size_t k = 0; k < names.size(); ++k) row[names[k]] = optional_json(e.correlations[i][k]);
    correlations[names[i]] = row;
  }
  nlohmann::json index = nlohmann::json::array();
  for (const EnsembleYear& y : e.index) {
    index.push_back(
        {{"year", y.year}, {"low", y.index.low}, {"median", y.index.median}, {"high", y.index.high}});
  }
  nlohmann::json members = nlohmann::json::array();
  for (const EnsembleMember& m : e.members) {
    nlohmann::json values = nlohmann::json::object();
    // The position links name and value: values[0] belongs to the first parameter of the ensemble,
    // and so on.
    for (std::size_t i = 0; i < fitted.size(); ++i) values[names[i]] = m.values[i];
    members.push_back({{"seed", m.seed},
                       {"parameters", values},
                       {"resample_score", m.resample_score},
                       {"converged", m.converged},
                       {"calibration_r", optional_json(m.calibration_r)},
                       {"verification_r", optional_json(m.verification_r)},
                       {"all_r", optional_json(m.all_r)}});
  }
  nlohmann::json j{{"members_count", e.members.size()},
                   {"converged_members", e.converged_members},
                   {"block_length", e.block_length},
                   {"parameters", parameters},
                   {"correlations", correlations},
                   {"index", index},
                   {"members", members},
                   {"median_index", {{"calibration", period_json(e.median_calibration)},
                                     {"all", period_json(e.median_all)}}}};
  // Without verification years these two keys are left out, not written as null. The second goes
  // into the median_index object, so it has to follow the construction of j.
  if (e.verification_r) j["verification_r"] = interval_json(*e.verification_r);
  if (e.median_verification) j["median_index"]["verification"] = period_json(*e.median_verification);
  return j;
}

// Shared by the main fit and both directions of the cross-validation, so that a script reads one
// shape for every search.
nlohmann::json search_json(const SearchSummary& s) {
  return {{"restarts", s.restarts},
          {"agreeing", s.agreeing},
          {"best", s.best},
          {"spread", s.spread},
          {"scores", s.scores}};
}

// Each direction carries its own two periods and its own search. The means stand apart because
// they belong to neither direction.
nlohmann::json cross_validation_json(const CrossValidation& cv) {
  const auto direction = [](const CrossDirection& d) {
    return nlohmann::json{{"calibration", period_json(d.calibration)},
                          {"verification", period_json(d.verification)},
                          {"search", search_json(d.search)}};
  };
  return {{"forward", direction(cv.forward)},
          {"swapped", direction(cv.swapped)},
          {"mean", {{"r", cv.mean_r}, {"re", cv.mean_re}, {"ce", cv.mean_ce}}}};
}

// One row per direction, then a row of means. The r, RE and CE shown are those of the years the
// direction was not fitted on; its calibration statistics appear in the JSON alone.
std::string cross_validation_table(const CrossValidation& cv) {
  // Header, directions and means share this one format. Every cell arrives as finished text, so
  // headings, numbers and empty cells keep the same column widths.
  constexpr const char* kRow = "{:<10} {:>11} {:>11} {:>8} {:>8} {:>8}  {}\n";
  std::string text = "\nCross-validation: fitted on one part of the years, verified on the other\n";
  text += fmt::format(fmt::runtime(kRow), "Direction", "Calibrated", "Verified", "r", "RE", "CE", "Searches");
  const auto row = [&](std::string_view name, const CrossDirection& d) {
    return fmt::format(fmt::runtime(kRow), name,
                       fmt::format("{}-{}", d.calibration.first_year, d.calibration.last_year),
                       fmt::format("{}-{}", d.verification.first_year, d.verification.last_year),
                       fmt::format("{:.4f}", d.verification.comparison.C_COEF),
                       fmt::format("{:.4f}", d.verification.RE.value_or(0.0)),
                       fmt::format("{:.4f}", d.verification.CE.value_or(0.0)),
                       fmt::format("{} of {} agree", d.search.agreeing, d.search.restarts));
  };
  text += row("forward", cv.forward) + row("swapped", cv.swapped);
  std::string mean = fmt::format(fmt::runtime(kRow), "mean", "", "", fmt::format("{:.4f}", cv.mean_r),
                                 fmt::format("{:.4f}", cv.mean_re),
                                 fmt::format("{:.4f}", cv.mean_ce), "");
  // The mean row has an empty last cell, which would leave blanks at its end. The trim takes the
  // format's line break with it, so the return statement adds one again.
  mean.erase(mean.find_last_not_of(" \n") + 1);
  return text + mean + "\n";
}

// Sets out the spread of each parameter over the members, then the statistics of the
// ensemble-median index in the same table layout as the main fit's.
std::string ensemble_table(const Ensemble& e) {
  std::string text = fmt::format(
      "\nEnsemble of {} fits on moving-block resamples of the calibration years (blocks of {} "
      "years); {} converged\n",
      e.members.size(), e.block_length, e.converged_members);
  text += fmt::format("{:<10} {:>10} {:>10} {:>10} {:>9} {:>8}  {}\n", "Parameter", "median",
                      "5 %", "95 %", "at bound", "r range", "determined by the data");
  for (const EnsembleParameter& p : e.parameters) {
    // at_bound is a share and is printed as a percentage: 0.25 becomes 25%. The field is 8 wide
    // plus the percent sign, which fills the 9 columns of its heading.
    text += fmt::format("{:<10} {:>10} {:>10} {:>10} {:>8.0f}% {:>8.3f}  {}\n", p.binding->name,
                        value_text(*p.binding, p.interval.median),
                        value_text(*p.binding, p.interval.low),
                        value_text(*p.binding, p.interval.high), 100.0 * p.at_bound, p.r_range,
                        p.identifiable ? "yes" : "NO");
  }
  if (e.verification_r) {
    text += fmt::format("Members' verification r: median {:.4f}, 5-95 % {:.4f} to {:.4f}\n",
                        e.verification_r->median, e.verification_r->low, e.verification_r->high);
  }
  text += "Ensemble-median index\n" + table_header();
  text += periods_table(e.median_calibration, e.median_verification, e.median_all);
  return text;
}

// The statistics of the model index of `set` fitted on `calibration` and judged on
// `verification`, as a run of the set would form the index.
CrossDirection judged_direction(const Site& site, const ParameterSet& set, YearSet calibration,
                                YearSet verification, std::int32_t MEAN_RATES) {
  Evaluation evaluation;
  evaluate(site, set, evaluation, Detail::yearly);
  // Formed with the caller's MEAN_RATES, the setting the fitted file's run used, so that both
  // directions rest on the same kind of index.
  const REAL100 index = model_index(evaluation, set, MEAN_RATES);
  CrossDirection d;
  // Both calls pass `calibration` as the reference period, because RE compares the estimate with
  // the calibration mean. In the swapped direction that is the mean of the years the main fit
  // verified on.
  d.calibration = period_statistics(index, site.GR_INI, site.YEARS_ARRAY, calibration,
                                    calibration, false);
  d.verification = period_statistics(index, site.GR_INI, site.YEARS_ARRAY, verification,
                                     calibration, true);
  return d;
}

// The reported fit as the forward direction, and a fit of the same space on the
// verification years, judged on the calibration years.
CrossValidation cross_validate(const Site& site, const ParameterSpace& space,
                               const Periods& periods, const OptimiserOptions& search,
                               const FitReport& fitted, std::int32_t MEAN_RATES,
                               FitProgress* progress) {
  // Needs a fit with verification years: both `fitted.verification` and `periods.verification` are
  // dereferenced without a test here. run_fit sees to it through check_cross_validation. The
  // forward direction is copied from the report, so only one more search is run.
  CrossValidation cv;
  cv.forward.calibration = fitted.calibration;
  cv.forward.verification = *fitted.verification;
  cv.forward.search = fitted.search;
  cv.forward.evaluations = fitted.evaluations;
  OptimiserOptions swapped = search;
  // Every other search option stays as in the main fit, so the two directions differ in their
  // years and not in how they were searched.
  swapped.calibration = *periods.verification;
  // A resample carried over in the copied options must not decide which years the swapped fit is
  // scored on.
  swapped.resample.clear();
  // The budget is raised before the search starts, so that a progress display counts the second
  // search's evaluations against a total that includes them. It is added to, not set, since the
  // main search has its share in it already.
  if (progress != nullptr) progress->budget.fetch_add(swapped.evaluations);
  const OptimiserResult best = optimise(site, space, swapped, progress);
  cv.swapped = judged_direction(site, best.set, *periods.verification, periods.calibration,
                                MEAN_RATES);
  cv.swapped.search = best.search;
  cv.swapped.evaluations = best.evaluations;
  const PeriodStatistics& a = cv.forward.verification;
  const PeriodStatistics& b = cv.swapped.verification;
  // Both directions weigh the same, however many years each verified: r of 0.60 and 0.40 give 0.50
  // even if one rests on twice the years. An RE or CE without a value enters as 0, as it is shown
  // in the table.
  cv.mean_r = (a.comparison.C_COEF + b.comparison.C_COEF) / 2.0;
  cv.mean_re = (a.RE.value_or(0.0) + b.RE.value_or(0.0)) / 2.0;
  cv.mean_ce = (a.CE.value_or(0.0) + b.CE.value_or(0.0)) / 2.0;
  return cv;
}

}  // namespace

// Prints the tolerance beside the count, so that the reader sees what agreeing means: for example
// 3 of 4 searches within kSearchAgreement of the best score.
std::string format_search_line(const SearchSummary& s) {
  return fmt::format("{} of {} searches agree within {} (best {:.4f}, spread {:.4f})",
                     s.agreeing, s.restarts, kSearchAgreement, s.best, s.spread);
}

// Throws unless the verification years can carry a fit of their own, since the swapped direction
// calibrates on them. The periods hold positions, which years_array turns into calendar years for
// the message.
void check_cross_validation(std::size_t free, const Periods& periods,
                            const INTEGER100& years_array) {
  if (!periods.verification) {
    throw FitUsageError(
        "--cross-validate needs verification years: calibrate on part of the years with "
        "--calibrate");
  }
  const std::int32_t years = periods.verification->count();
  const std::int32_t needed = minimum_calibration_years(free);
  // Exactly the needed number is enough. By the rule the message states, 5 free parameters pass
  // with 7 verification years and are refused with 6.
  if (years >= needed) return;
  throw FitUsageError(fmt::format(
      "--cross-validate: {} free parameters cannot be fitted on the {} verification years "
      "({}-{}): the swapped fit needs at least 2 more years than free parameters ({}); free "
      "fewer parameters with --free or calibrate on fewer years with --calibrate",
      free, years, years_array[periods.verification->first],
      years_array[periods.verification->last], needed));
}

// Throws for an ensemble too small to show a spread, or larger than the number of different
// resamples. run_fit does not call this for 0, which means no ensemble, so 1 and negative numbers
// are what the first test catches.
void check_ensemble_size(std::int32_t members, std::int32_t calibration_years) {
  if (members < 2) {
    throw FitUsageError(fmt::format(
        "--ensemble {}: an ensemble needs at least 2 members (leave the option out for a "
        "single fit)",
        members));
  }
  const std::uint64_t distinct = distinct_resamples(calibration_years, 1000000);
  // The cast relies on the test above: a negative count would turn into a huge unsigned one. With
  // 150 distinct resamples, 150 members pass and 151 are refused.
  if (static_cast<std::uint64_t>(members) > distinct) {
    throw FitUsageError(fmt::format(
        "--ensemble {}: {} calibration years in blocks of {} allow only {} different "
        "resamples; ask for at most {} members or calibrate on more years",
        members, calibration_years, bootstrap_block_length(calibration_years), distinct,
        distinct));
  }
}

// Writes one row per member, numbered from 1. The report must hold an ensemble and its fitted
// parameters already, as the column names come from the parameters and the cells from each
// member's values, matched by position.
std::string format_ensemble_csv(const FitReport& r) {
  std::string text = "member,seed";
  for (const FittedParameter& p : r.parameters) text += fmt::format(",{}", p.binding->name);
  text += ",calibration_r,verification_r,all_r,resample_score,converged\n";
  std::int32_t number = 0;
  for (const EnsembleMember& m : r.ensemble->members) {
    text += fmt::format("{},{}", ++number, m.seed);
    for (const double v : m.values) text += fmt::format(",{}", v);
    for (const std::optional<double>& c : {m.calibration_r, m.verification_r, m.all_r}) {
      // A correlation without a value leaves its cell empty but keeps the comma, so the later
      // columns stay in place: 0.61, none and 0.55 give ",0.61,,0.55".
      text += c ? fmt::format(",{}", *c) : std::string(",");
    }
    text += fmt::format(",{},{}\n", m.resample_score, m.converged ? 1 : 0);
  }
  return text;
}

// Refuses options that would have no effect without --posterior, instead of ignoring them
// silently, and otherwise returns the priors parsed against the free parameters. An empty result
// without --posterior is the normal case.
std::vector<PriorChoice> check_posterior_options(const FitInputs& f,
                                                 const std::vector<FreeParameter>& free) {
  if (!f.posterior) {
    if (!f.priors.empty()) {
      throw FitUsageError("--prior needs --posterior: a fit without a posterior has no prior");
    }
    if (!f.posterior_csv.empty()) {
      throw FitUsageError("--posterior-csv needs --posterior: a single fit has no draws");
    }
    return {};
  }
  check_posterior_samples(f.posterior_samples);
  return parse_priors(f.priors, free);
}

// Returns early, with the outcome set, when the parameter file cannot be read or the run of the
// fitted file does not complete. The statistics and later stages are then unset, so a caller must
// look at `outcome` before formatting. Unusable options are thrown as errors instead.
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
  // These checks stand before the search so that a bad option costs no computing time and leaves
  // no file behind, even one that concerns a stage run much later.
  check_search_budget(f.evaluations, free.size(), "--evaluations");
  check_calibration_years(free.size(), periods, site.YEARS_ARRAY);
  if (f.ensemble != 0) check_ensemble_size(f.ensemble, periods.calibration.count());
  if (f.cross_validate) check_cross_validation(free.size(), periods, site.YEARS_ARRAY);
  // Has to come before the next statement, which moves `free` into the parameter space. From there
  // on the list is read through space.parameters().
  const std::vector<PriorChoice> priors = check_posterior_options(f, free);
  const ParameterSpace space(start->set, std::move(free));
  const OptimiserResult best = optimise(site, space, start->options, progress);
  report.evaluations = best.evaluations;
  report.search = best.search;

  // The fitted file: the best set with the labels and line 3 of the input file. Snow and
  // soil moisture are the starting values the fit used, not what a run leaves at its end,
  // so that the file runs as it was fitted. It is written complete under a temporary
  // name; the run of it reads it from there and puts it in place together with its
  // tables, so that on any failure the previous fitted file and tables stay.
  make_folder_of(f.out);
  PendingFile fitted_file(f.out);
  fitted_file.write(format_parameter_file(make_result_set(best.set), site.FILT,
                                          read_carried_labels(f.in.FILENAME_1)));
  // Closed before the run below, which opens the file for reading and has to find its whole
  // content.
  fitted_file.close();

  ProgramState state;
  state.K1 = f.soil_melting ? 1 : 0;
  state.MEAN_RATES = f.mean_rates ? 1 : 0;
  // The run gets a pointer to this function's own object, so fitted_file has to live until
  // CALCULATION has returned.
  state.writes.parameter_file = &fitted_file;
  state.writes.waiting = f.waiting;
  state.writes.lock_wait = f.lock_wait;
  // The fitted file in place of the parameter file, every other input as given.
  RunInputs fitted = f.in;
  fitted.FILENAME_1 = f.out.string();
  report.run = CALCULATION(fitted, state, view);
  report.outcome = report.run.outcome;
  // The report keeps the search result and the run's own outcome, but no statistics: there is no
  // finished index to judge.
  if (report.outcome != RunOutcome::completed) return report;

  // The run read the file back, so its set holds the values as stored.
  const ParameterSet stored = slider_slots(state.result);
  std::vector<FittedValue> values;
  for (const FreeParameter& p : space.parameters()) {
    // The start value comes from the space's base set and the fitted one from the file as read
    // back, so the table shows what a later run of the file will use.
    report.parameters.push_back(
        {p.binding, slot_value(space.base(), *p.binding), slot_value(stored, *p.binding)});
    values.push_back({p, slot_value(stored, *p.binding)});
  }
  FitAssessment judged = assess_fit(site, state.ANOTHER_GR_MIDDLE, periods, values, &best.search);
  report.calibration = judged.calibration;
  report.verification = std::move(judged.verification);
  report.all = judged.all;
  report.baseline = std::move(judged.baseline);
  report.warnings = std::move(judged.warnings);
  // Must follow the assignments above: cross_validate takes the forward direction from the
  // report's calibration, verification and search.
  if (f.cross_validate) {
    report.cross_validation =
        cross_validate(site, space, periods, start->options, report, state.MEAN_RATES, progress);
    // Only the swapped search is added. The forward direction's evaluations are those of the main
    // search, counted once already: two searches of 20000 give 40000, not 60000.
    report.evaluations += report.cross_validation->swapped.evaluations;
  }
  if (f.ensemble != 0) {
    report.ensemble = fit_ensemble(site, space, periods, start->options,
                                   {f.ensemble, state.MEAN_RATES, f.seed, f.threads, &best.set}, progress);
    // The CSV is formatted from the report, so it can be written only after report.ensemble has
    // been assigned. By now the fitted file's run has completed.
    if (!f.ensemble_csv.empty()) {
      make_folder_of(f.ensemble_csv);
      write_file_atomically(f.ensemble_csv, format_ensemble_csv(report));
    }
  }
  if (f.posterior) {
    PosteriorOptions o;
    o.samples = f.posterior_samples;
    o.priors = priors;
    o.MEAN_RATES = state.MEAN_RATES;
    o.seed = f.seed;
    o.threads = f.threads;
    o.evaluator = f.evaluator;
    report.posterior =
        sample_posterior(site, start->set, space.parameters(), periods, o, progress);
    report.evaluations += report.posterior->evaluations;
    // This warning joins the list here, behind those of assess_fit, because the draws it judges do
    // not exist earlier.
    if (const std::optional<FitWarning> w = posterior_warning(*report.posterior)) {
      report.warnings.push_back(*w);
    }
    if (!f.posterior_csv.empty()) {
      make_folder_of(f.posterior_csv);
      write_file_atomically(f.posterior_csv, format_posterior_csv(*report.posterior));
    }
  }
  // Covers everything since the function was entered, the optional stages and their files
  // included, not the search alone.
  report.seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  return report;
}

// Meant for the report of a completed run. The main statistics, the baseline line and the
// parameter table are printed in every case; cross-validation, ensemble and posterior only if they
// were asked for.
std::string format_fit_table(const FitReport& r) {
  std::string text = fmt::format(
      "Fitted {} parameters ({}) with {} evaluations in {:.2f} s (seed {}, {} thread{})\n",
      r.parameters.size(),
      r.objective == Objective::r ? "maximum correlation" : "minimum standardised RMSE",
      r.evaluations, r.seconds, r.seed, r.threads, r.threads == 1 ? "" : "s");
  text += "Search: " + format_search_line(r.search) + "\n\n";
  text += "Model index\n" + table_header();
  text += periods_table(r.calibration, r.verification, r.all);
  if (r.baseline) {
    text += fmt::format("\nClimate baseline: the chronology regressed on the {}\n",
                        r.baseline->predictor);
    text += table_header();
    text += periods_table(r.baseline->calibration, r.baseline->verification, r.baseline->all);
  } else {
    // A missing baseline is said in words, so that its absence is not taken for a table left out
    // by mistake.
    text += "\nClimate baseline: no seasonal climate value covers enough calibration years\n";
  }
  if (!r.warnings.empty()) text += "\n";
  for (const FitWarning& w : r.warnings) text += "Warning: " + w.message + "\n";
  if (r.cross_validation) text += cross_validation_table(*r.cross_validation);
  if (r.ensemble) text += ensemble_table(*r.ensemble);
  if (r.posterior) text += posterior_table(*r.posterior, r.verification);
  text += fmt::format("\n{:<10} {:>10} {:>10}\n", "Parameter", "start", "fitted");
  for (const FittedParameter& p : r.parameters) {
    text += fmt::format("{:<10} {:>10} {:>10}\n", p.binding->name,
                        value_text(*p.binding, p.start), value_text(*p.binding, p.fitted));
  }
  text += fmt::format("\nParameter file: {}\n", r.out.string());
  // The paths are printed only for tables the run reports as written, so the text names no file
  // that was not produced.
  if (r.run.daily_written) text += fmt::format("Daily table:    {}\n", r.run.daily_file.string());
  if (r.run.summary_written) {
    text += fmt::format("Run summary:    {}\n", r.run.summary_file.string());
  }
  return text;
}

// Gives the report as one compact line ending in a line break. Parts that were not computed are
// left out, except the baseline, which is null, and the warnings, an array that may be empty.
std::string format_fit_json(const FitReport& r) {
  nlohmann::json parameters = nlohmann::json::object();
  for (const FittedParameter& p : r.parameters) {
    // K slots hold whole numbers, though the report keeps each value as a double. The cast makes
    // JSON show 12 where a double would be written as 12.0.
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
                   {"search", search_json(r.search)},
                   {"parameters", parameters},
                   {"calibration", period_json(r.calibration)},
                   {"all", period_json(r.all)}};
  if (r.verification) j["verification"] = period_json(*r.verification);
  if (r.baseline) {
    nlohmann::json b{{"predictor", r.baseline->predictor},
                     {"calibration", period_json(r.baseline->calibration)},
                     {"all", period_json(r.baseline->all)}};
    if (r.baseline->verification) b["verification"] = period_json(*r.baseline->verification);
    j["baseline"] = b;
  } else {
    j["baseline"] = nullptr;
  }
  nlohmann::json warnings = nlohmann::json::array();
  std::string joined;
  for (const FitWarning& w : r.warnings) {
    warnings.push_back({{"code", w.code}, {"message", w.message}});
    // The separator goes in front of every message but the first: "A" and "B" become "A; B". The
    // text stays empty without warnings, which the test near the end relies on to leave the key
    // out.
    joined += (joined.empty() ? "" : "; ") + w.message;
  }
  j["warnings"] = warnings;
  if (r.ensemble) j["ensemble"] = ensemble_json(*r.ensemble, r.parameters);
  if (r.cross_validation) j["cross_validation"] = cross_validation_json(*r.cross_validation);
  if (r.posterior) j["posterior"] = posterior_json(*r.posterior);
  // The one text earlier readers look for, every warning in it.
  if (!joined.empty()) j["warning"] = joined;
  return j.dump() + "\n";
}

}  // namespace lignara
