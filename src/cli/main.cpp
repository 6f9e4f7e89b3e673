// lignara-run: one calculation from the command line, as "CALCULATION" would run it with
// the same inputs, for batch work and scripts. It writes the same result files and prints
// the statistics of the comparison with the chronology.

#include <fmt/format.h>
#include <fmt/ranges.h>

#include <algorithm>
#include <iostream>
#include <string_view>
#include <optional>
#include <string>
#include <thread>

#include "base/error.h"
#include "cli/command_line.h"
#include "cli/quiet_view.h"
#include "cli/run_options.h"
#include "io/general_format.h"
#include "io/parameter_set.h"
#include "run/growth.h"
#include "run/program_state.h"
#include "run/rerun.h"
#include "run/run_files.h"
#include "run/sensitivity.h"
#include "view/silent_view.h"

namespace {

// The sensitivity of the run just completed, over all its years, on every core.
void write_sensitivity(const lignara::RunInputs& in, const lignara::ProgramState& state,
                       const std::string& file) {
  // The preparation needs a state it may change, while the caller's is const. The copy takes along
  // what the finished run left there, the sliders included.
  lignara::ProgramState scratch = state;
  lignara::ParameterSet run_set;
  // The run has shown its notes and warnings already.
  lignara::SilentView silent;
  // Prepares the inputs a second time to obtain the site and, through `run_set`, the parameters;
  // no result table is read back.
  const std::optional<lignara::Site> site = lignara::prepare_run(in, scratch, run_set, silent);
  if (!site) throw lignara::Error("The parameter file could not be read again");
  lignara::SensitivityOptions options;
  // hardware_concurrency may return 0 when the number of cores is unknown; the maximum then gives
  // one thread.
  options.threads = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
  const lignara::SensitivityTable table = lignara::compute_sensitivity(
      *site, run_set, state.MEAN_RATES, lignara::YearSet::all(site->NUM()), options);
  lignara::write_sensitivity_csv(file, table);
}

}  // namespace

// Parses, fills a ProgramState, runs CALCULATION once and prints what it left in the state and the
// result. The output is written piece by piece, so a failure late on gives status 1 after earlier
// lines have already appeared.
int main(int argc, char** argv) {
  lignara::cli::RunCommand command;
  if (const auto exit_code = lignara::cli::parse_run_command(argc, argv, command)) {
    return *exit_code;
  }
  const lignara::cli::RunOptions& options = command.options;
  const lignara::RunInputs& in = options.in;
  const std::string& sensitivity = command.sensitivity;
  const bool csv = command.csv;

  lignara::ProgramState state;
  state.K1 = options.soil_melting ? 1 : 0;
  state.MEAN_RATES = options.mean_rates ? 1 : 0;
  state.writes.csv = csv;
  // Waiting notes go to the error stream and leave standard output to the results.
  state.writes.waiting = [](std::string_view note) { std::cerr << note << '\n'; };
  state.writes.lock_wait = std::chrono::seconds(options.lock_wait);
  // The run is told of this file before it starts, although the file is written only after the run
  // has ended.
  if (!sensitivity.empty()) state.writes.others.emplace_back("--sensitivity", sensitivity);
  lignara::QuietView view(std::cerr);
  try {
    // Has to precede CALCULATION, which reads the sliders from the state. It stands inside the try
    // because a malformed setting throws.
    for (const auto& s : options.settings) lignara::cli::apply_setting(s, state.sliders);
    const lignara::RunResult result = lignara::CALCULATION(in, state, view);
    if (result.outcome != lignara::RunOutcome::completed) return 1;
    const lignara::ChronologyChoice& chronology = result.chronology;
    // When the file holds one series there was nothing to choose, and the line is left out.
    if (!chronology.other_series.empty()) {
      std::cout << fmt::format(
          "Chronology:     {} (the file also holds {}; choose one with --series)\n",
          chronology.series, fmt::join(chronology.other_series, ", "));
    }
    using lignara::StatLabel;
    // Each statistic appears twice: the number comes from the state, the label from the text that
    // the view keeps. A label that was never set shows the view's initial text.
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
    // A missing summary ends the tool here, after the statistics but before the sensitivity table,
    // which is then not computed.
    if (!result.summary_written) {
      std::cerr << fmt::format(
          "The run summary could not be created: \"{}\" (is the folder writable, or does a "
          "folder of that name stand there?)\n",
          result.summary_file.string());
      return 1;
    }
    std::cout << fmt::format("Run summary:    {}\n", result.summary_file.string());
    if (!sensitivity.empty()) {
      // Comes after the summary line because an exception in it leads to the handler below: the
      // lines above stay printed and the status is 1.
      write_sensitivity(in, state, sensitivity);
      std::cout << fmt::format("Sensitivity:    {}\n", sensitivity);
    }
    if (result.csv_written) {
      // The CSV names are derived from the paths of the two tables, so they follow those wherever
      // the run put them.
      std::cout << fmt::format("Daily CSV:      {}\n",
                               lignara::csv_table(result.daily_file).string())
                << fmt::format("Summary CSV:    {}\n",
                               lignara::csv_table(result.summary_file).string());
    }
    return 0;
  } catch (const std::exception& e) {
    // Messages of the run's exceptions go out unchanged, and all of them share status 1.
    std::cerr << e.what() << '\n';
    return 1;
  }
}
