// lignara-fit: calibrates the model's slider parameters against the chronology, writes the
// fitted parameter file, runs it once as "CALCULATION" would and reports how well it
// fits the calibration years and the verification years it was not fitted on.

#include <fmt/format.h>

#include <cstdio>
#include <iostream>
#include <string_view>
#include <optional>
#include <string>

#include "base/error.h"
#include "cli/fit_command_line.h"
#include "cli/fit_progress.h"
#include "cli/quiet_view.h"
#include "cli/run_options.h"
#include "fit/fit_command.h"

// Runs in three steps: parse, copy the options into FitInputs, then fit and report. The status is
// 0 only when the fit completed and the run summary was written.
int main(int argc, char** argv) {
  lignara::cli::FitCommand command;
  if (const auto exit_code = lignara::cli::parse_fit_command(argc, argv, command)) {
    return *exit_code;
  }
  const lignara::cli::RunOptions& options = command.options;
  const lignara::Objective objective = command.objective;
  const bool json = command.json;

  lignara::FitInputs inputs;
  inputs.in = options.in;
  inputs.soil_melting = options.soil_melting;
  inputs.mean_rates = options.mean_rates;
  inputs.free = command.free;
  inputs.calibrate = command.calibrate;
  inputs.objective = objective;
  inputs.evaluations = command.evaluations;
  inputs.seed = command.seed;
  inputs.restarts = command.restarts;
  inputs.cross_validate = command.cross_validate;
  inputs.threads = command.threads;
  inputs.out = command.out;
  inputs.ensemble = command.ensemble;
  inputs.ensemble_csv = command.ensemble_csv;
  inputs.posterior = command.posterior;
  inputs.posterior_samples = command.posterior_samples;
  inputs.priors = command.priors;
  inputs.posterior_csv = command.posterior_csv;
  // Notes about waiting go to the error stream, so that standard output carries the report alone
  // and --json can be piped into another program.
  inputs.waiting = [](std::string_view note) { std::cerr << note << '\n'; };
  inputs.lock_wait = std::chrono::seconds(options.lock_wait);
  lignara::QuietView view(std::cerr);
  try {
    // The parser applied these settings to sliders of its own for its checks; here they fill the
    // ones the fit uses. apply_setting throws, hence its place inside the try.
    for (const auto& s : options.settings) lignara::cli::apply_setting(s, inputs.fixed);
    lignara::FitProgress progress;
    lignara::FitReport report;
    {
      // The reporter holds a reference to `progress`, which is therefore declared outside this
      // block. Leaving the block, by an exception too, ends its thread and prints the last
      // progress line before any report or error message appears.
      const lignara::cli::ProgressReporter reporter(progress, objective, stderr);
      report = lignara::run_fit(inputs, view, &progress);
    }
    if (report.outcome != lignara::RunOutcome::completed) return 1;
    std::cout << (json ? lignara::format_fit_json(report) : lignara::format_fit_table(report));
    // The report has been printed by now, so status 1 can come with a full table on standard
    // output.
    if (!report.run.summary_written) {
      std::cerr << fmt::format(
          "The run summary could not be created: \"{}\" (is the folder writable, or does a "
          "folder of that name stand there?)\n",
          report.run.summary_file.string());
      return 1;
    }
    return 0;
  } catch (const lignara::FitUsageError& e) {
    // This handler stands before the general one so that a usage error found during the fit keeps
    // its own status.
    std::cerr << e.what() << '\n';
    return lignara::cli::kUsageError;
  } catch (const std::exception& e) {
    std::cerr << e.what() << '\n';
    return 1;
  }
}
