// lignara-run: one calculation from the command line, as "CALCULATION" would run it with
// the same inputs, for batch work and scripts. It writes the same result files and prints
// the statistics of the comparison with the chronology.

#include <fmt/format.h>
#include <fmt/ranges.h>
#include <CLI/CLI.hpp>

#include <algorithm>
#include <iostream>
#include <optional>
#include <thread>
#include <string>
#include <vector>

#include "base/error.h"
#include "cli/quiet_view.h"
#include "cli/run_options.h"
#include "io/general_format.h"
#include "io/parameter_set.h"
#include "run/growth.h"
#include "run/rerun.h"
#include "run/run_completion.h"
#include "run/sensitivity.h"
#include "run/program_state.h"

namespace {

// The sensitivity of the run just completed, over all its years, on every core.
void write_sensitivity(const lignara::RunInputs& in, const lignara::ProgramState& state,
                       const std::string& file) {
  lignara::ProgramState scratch = state;
  lignara::ParameterSet run_set;
  lignara::QuietView quiet(std::cerr);
  const std::optional<lignara::Site> site = lignara::prepare_run(in, scratch, run_set, quiet);
  if (!site) throw lignara::Error("The parameter file could not be read again");
  lignara::SensitivityOptions options;
  options.threads = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
  const lignara::SensitivityTable table = lignara::compute_sensitivity(
      *site, run_set, state.MEAN_RATES, lignara::YearSet::all(site->NUM()), options);
  lignara::write_sensitivity_csv(file, table);
}

}  // namespace

int main(int argc, char** argv) {
  CLI::App app{
      "Runs one Lignara calculation: reads the parameter file, the daily climate files from the "
      "first year's file to --end-year and the chronology, computes the growth model for every "
      "year, writes the daily table and the run summary into the folder \"<parameter file> "
      "result\" beside the parameter file, and prints the comparison with the chronology.",
      "lignara-run"};
  lignara::cli::RunOptions options;
  const lignara::RunInputs& in = options.in;
  lignara::cli::add_run_options(app, options);
  std::string sensitivity;
  app.add_option("--sensitivity", sensitivity,
                 "Also write the sensitivity table to this CSV file: r, synchronicity and RMSE "
                 "over all years as each slider parameter the run uses sweeps its slider's "
                 "range, all others held (columns parameter,value,r,sync,rmse)");
  bool csv = false;
  app.add_flag("--csv", csv,
               "Also write both tables as CSV beside the .dat files (header row, comma "
               "separated, shortest exact numbers), for R and pandas");
  app.footer(
      "Example (the demo site):\n"
      "  lignara-run --par examples/demo/demo.par --climate examples/demo/climate/demo1961.cli "
      "--chronology examples/demo/demo.crn --latitude 56.0 --end-year 2005 --set P1_TB=4\n"
      "Exit codes: 0 after a complete run; 1 when the run stopped or a result file could not "
      "be written, with the message on stderr; 2 for a usage error (an unknown option, a "
      "missing or repeated one).");
  lignara::cli::refuse_repeated_options(app);
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    // Help is a success; every other parse failure is a usage error, whatever code the
    // parser gives it, so that scripts can tell a bad call from a run that stopped.
    return app.exit(e) == 0 ? 0 : lignara::cli::kUsageError;
  }

  lignara::ProgramState state;
  state.K1 = options.soil_melting ? 1 : 0;
  state.MEAN_RATES = options.mean_rates ? 1 : 0;
  lignara::QuietView view(std::cerr);
  try {
    for (const auto& s : options.settings) lignara::cli::apply_setting(s, state.sliders);
    const lignara::RunResult result = lignara::CALCULATION(in, state, view);
    if (result.outcome != lignara::RunOutcome::completed) return 1;
    const lignara::ChronologyChoice& chronology = result.chronology;
    if (!chronology.other_series.empty()) {
      std::cout << fmt::format(
          "Chronology:     {} (the file also holds {}; choose one with --series)\n",
          chronology.series, fmt::join(chronology.other_series, ", "));
    }
    using lignara::StatLabel;
    std::cout << fmt::format("Years:          {}\n", state.NUM)
              << fmt::format("Correlation:    {}  (label {})\n",
                             lignara::format_general(state.C_COEF, 15, '.'),
                             view.label_text(StatLabel::Label1))
              << fmt::format("Synchronicity:  {} %  (label {})\n",
                             lignara::format_general(state.SYNCH, 15, '.'),
                             view.label_text(StatLabel::Label2))
              << fmt::format("RMSE:           {}  (label {})\n",
                             lignara::format_general(state.RMSE, 15, '.'),
                             view.label_text(StatLabel::Label3));
    // Only files that exist are reported.
    if (result.daily_written) {
      std::cout << fmt::format("Daily table:    {}\n", result.daily_file.string());
    }
    if (!result.summary_written) {
      std::cerr << fmt::format(
          "The run summary could not be created: \"{}\" (is the folder writable, or does a "
          "folder of that name stand there?)\n",
          result.summary_file.string());
      return 1;
    }
    std::cout << fmt::format("Run summary:    {}\n", result.summary_file.string());
    if (!sensitivity.empty()) {
      write_sensitivity(in, state, sensitivity);
      std::cout << fmt::format("Sensitivity:    {}\n", sensitivity);
    }
    if (csv) {
      const lignara::CsvTables tables =
          lignara::write_csv_tables(state, result.daily_file, result.summary_file);
      std::cout << fmt::format("Daily CSV:      {}\n", tables.daily_file.string())
                << fmt::format("Summary CSV:    {}\n", tables.summary_file.string());
    }
    return 0;
  } catch (const std::exception& e) {
    std::cerr << e.what() << '\n';
    return 1;
  }
}
