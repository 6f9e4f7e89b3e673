#pragma once
// The command lines of lignara-run and lignara-fit: their options, help texts and checks.
// CLI11 is a large header-only library, so only the command-line sources compile it; the
// tools' main files see plain structs. What both tools share is here and in
// command_line.cpp; lignara-fit's own options are in fit_command_line, so that lignara-run
// links no part of the fit.

#include <optional>
#include <string>
#include <vector>

#include "base/error.h"
#include "cli/run_options.h"
#include "io/parameter_set.h"

namespace CLI {
class App;
}  // namespace CLI

namespace lignara::cli {

struct RunCommand {
  RunOptions options;
  std::string sensitivity;  // --sensitivity FILE; empty: no sweep
  bool csv = false;         // --csv
};

// Reads lignara-run's command line into `command`. Returns the exit status when the tool
// has nothing more to do: 0 after the help was printed, kUsageError after a refused call
// (the parser's message printed); nothing when the run goes on.
std::optional<int> parse_run_command(int argc, char** argv, RunCommand& command);

// What both tools' command lines are made of.

// A count written with leading zeros ("010") is the decimal number a scientist means, not
// the octal one the parser would read: the digits are written again without the zeros.
// Any other text goes on to the parser's own conversion and range check. A CLI11
// transform: returns no error.
std::string decimal_count(std::string& text);

// Adds --par, --climate, --first-year, --chronology, --series, --latitude, --end-year,
// --growth-year-start, --result-folder, --soil-melting, --mean-rates and --set to `app`.
void add_run_options(CLI::App& app, RunOptions& options);

// Every option but the repeatable ones (--set, and those named in `repeatable`) may be
// given once: a second value would silently replace the first.
void refuse_repeated_options(CLI::App& app, const std::vector<std::string>& repeatable = {});

// Help is a success; every other parse failure is a usage error, whatever code the parser
// gives it, so that scripts can tell a bad call from a run that stopped.
std::optional<int> parse(CLI::App& app, int argc, char** argv);

// The values of --set (and --free) are checked here, as the tool will use them, so that one
// it cannot use is a usage error like a value of the wrong kind, told apart from a run that
// stopped; the tool applies them again later. `check` throws the ConversionError that
// names the value.
void print_usage_error(const ConversionError& e);
template <class Check>
std::optional<int> check_values(Check&& check) {
  try {
    check();
  } catch (const ConversionError& e) {
    print_usage_error(e);
    return kUsageError;
  }
  return std::nullopt;
}

// The sliders as the --set values leave them.
SliderValues applied_settings(const std::vector<std::string>& settings);

}  // namespace lignara::cli
