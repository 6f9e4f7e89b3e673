// lignara-fit: calibrates the model's slider parameters against the chronology, writes the
// fitted parameter file, runs it once as "CALCULATION" would and reports how well it
// fits the calibration years and the verification years it was not fitted on.

#include <fmt/format.h>
#include <CLI/CLI.hpp>

#include <cstdio>
#include <iostream>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "base/error.h"
#include "cli/fit_progress.h"
#include "cli/quiet_view.h"
#include "cli/run_options.h"
#include "fit/fit_command.h"

int main(int argc, char** argv) {
  CLI::App app{
      "Fits the slider parameters of the Lignara growth model to a chronology: searches them "
      "within their slider ranges (a global search, then a local polish) for the best "
      "agreement over the calibration years, writes the fitted parameter file, runs it once "
      "(writing the usual two tables beside it) and prints the comparison over the "
      "calibration years, the verification years and all years.",
      "lignara-fit"};
  lignara::cli::RunOptions options;
  lignara::cli::add_run_options(app, options);
  std::vector<std::string> free;
  std::string calibrate;
  lignara::Objective objective = lignara::Objective::r;
  std::int64_t evaluations = 10000;
  std::uint64_t seed = 1;
  int threads = 2;
  bool json = false;
  std::string out;
  app.add_option("--free", free,
                 "Parameters to fit, NAME or NAME=LO:HI, comma-separated (repeatable). Default: "
                 "every slider the run uses (P7_TB, P8_TB, P9_TB and P31_TB only with "
                 "--soil-melting), except those given with --set");
  app.add_option("--calibrate", calibrate,
                 "Calibration years FIRST-LAST; the other processed years verify. Default: the "
                 "first half of the processed years");
  const std::map<std::string, lignara::Objective> objectives{{"r", lignara::Objective::r},
                                                             {"rmse", lignara::Objective::rmse}};
  app.add_option("--objective", objective,
                 "r: maximise the correlation (default); rmse: minimise the RMSE of the series "
                 "standardised over the calibration years")
      ->transform(CLI::CheckedTransformer(objectives, CLI::ignore_case));
  app.add_option("--evaluations", evaluations, "Evaluations of the model in all (default 10000)")
      ->check(CLI::Range(std::int64_t{1}, std::int64_t{100000000}));
  app.add_option("--seed", seed, "Seed of the random search (default 1)");
  app.add_option("--threads", threads, "Threads searching at once (default 2)")
      ->check(CLI::Range(1, 64));
  app.add_flag("--json", json, "Print one JSON object instead of the table");
  app.add_option("--out", out, "The fitted parameter file to write (.par)")->required();
  app.footer(
      "Example (the demo site):\n"
      "  lignara-fit --par examples/demo/demo.par --climate examples/demo/climate/demo1961.cli "
      "--chronology examples/demo/demo.crn --latitude 56.0 --end-year 2005 --out fitted.par\n"
      "Exit codes: 0 after a complete fit; 1 when the inputs were refused, the fit or its run "
      "stopped or a file could not be written, with the message on stderr; 2 for a usage error "
      "(an unknown option, a missing or repeated one, a value of the wrong kind).");
  lignara::cli::refuse_repeated_options(app, {"--free"});
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    return app.exit(e) == 0 ? 0 : lignara::cli::kUsageError;
  }

  lignara::FitInputs inputs;
  inputs.in = options.in;
  inputs.soil_melting = options.soil_melting;
  inputs.mean_rates = options.mean_rates;
  inputs.free = free;
  inputs.calibrate = calibrate;
  inputs.objective = objective;
  inputs.evaluations = evaluations;
  inputs.seed = seed;
  inputs.threads = threads;
  inputs.out = out;
  lignara::QuietView view(std::cerr);
  try {
    for (const auto& s : options.settings) lignara::cli::apply_setting(s, inputs.fixed);
    lignara::FitProgress progress;
    lignara::FitReport report;
    {
      const lignara::cli::ProgressReporter reporter(progress, objective, stderr);
      report = lignara::run_fit(inputs, view, &progress);
    }
    if (report.outcome != lignara::RunOutcome::completed) return 1;
    std::cout << (json ? lignara::format_fit_json(report) : lignara::format_fit_table(report));
    if (!report.run.summary_written) {
      std::cerr << fmt::format(
          "The run summary could not be created: \"{}\" (is the folder writable, or does a "
          "folder of that name stand there?)\n",
          report.run.summary_file.string());
      return 1;
    }
    return 0;
  } catch (const std::exception& e) {
    std::cerr << e.what() << '\n';
    return 1;
  }
}
