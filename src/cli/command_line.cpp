/*
 * Turns an argument list into a filled command structure or an exit status. The options are
 * declared first and bound to the fields they fill, then the rule against repeats is laid over
 * them, then the arguments are parsed, and last the slider settings are tried out. An empty
 * optional means that the caller goes on, a value that it should end with that status. Parser
 * failures and unusable settings both end as the same usage error.
 */
#include "cli/command_line.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <iostream>
#include <string>

#include "base/error.h"

namespace lignara::cli {

// Changes the text in place: "010" becomes "10" and "000" becomes "0". Empty text, or text with a
// sign or a decimal point, is left as it was. The empty string returned is how a CLI11 validator
// reports success.
std::string decimal_count(std::string& text) {
  const bool digits = !text.empty() && text.find_first_not_of("0123456789") == std::string::npos;
  if (digits) {
    const std::size_t first = text.find_first_not_of('0');
    // Text of zeros alone has no first other digit, and substr would throw on npos, so a single
    // zero is written instead.
    text = first == std::string::npos ? "0" : text.substr(first);
  }
  return {};
}

// CLI11 keeps references to the fields bound here and writes to them while parsing, so `options`
// must outlive the parse. A field whose option is not given keeps the value it had.
void add_run_options(CLI::App& app, RunOptions& options) {
  RunInputs& in = options.in;
  app.add_option("--par", in.FILENAME_1, "Parameter file (.par)")->required();
  app.add_option("--climate", in.PATH,
                 "Climate file of the first year (e.g. site1960.cli), or one file holding every "
                 "year: GHCN-Daily (.dly) or CSV")
      ->required();
  app.add_option("--first-year", in.FIRSTYEAR_STR,
                 "First year of the run in a climate file holding many years (default: the "
                 "first year the file covers)");
  app.add_option("--chronology", in.FILENAME_4,
                 "Chronology file: year and index columns, Tucson decadal (.crn) or CSV")
      ->required();
  app.add_option("--series", in.SERIES,
                 "Chronology to use from a Tucson file holding several, by its site ID "
                 "(default: the first)");
  app.add_option("--latitude", in.LATITUDE, "Site latitude in decimal degrees, north positive")
      ->required();
  app.add_option("--end-year", in.ENDYEAR_STR, "Last year to compute")->required();
  app.add_option("--growth-year-start", in.growth_year_start,
                 "Month (1-12) each model year starts in; 7 for a southern site: July to "
                 "June, each ring dated by the year its growth starts in (default: 1)")
      ->check(CLI::Range(1, 12));
  app.add_option("--result-folder", in.RESULT_FOLDER,
                 "Folder for the run's tables (default: \"<parameter file> result\" beside the "
                 "parameter file); made if missing");
  app.add_flag("--soil-melting", options.soil_melting, "Switch soil melting on (K[1] = 1)");
  app.add_flag("--mean-rates", options.mean_rates,
               "Normalise the yearly model growth with the stored mean P[24]");
  // The transform runs before the range check, so the check already sees the number without its
  // leading zeros. The upper bound of 31536000 seconds is 365 days.
  app.add_option("--lock-wait", options.lock_wait,
                 "Seconds to wait while another run writes the same result folder before "
                 "giving up with exit code 1, naming the process that holds it; 0 gives up at "
                 "once (default 600)")
      ->transform(CLI::Validator(decimal_count, ""))
      ->check(CLI::Range(std::int64_t{0}, std::int64_t{31536000}));
  // The settings are only collected as text here; a wrong name or value is not noticed until they
  // are applied after the parse.
  app.add_option("--set", options.settings,
                 "Use a slider value instead of the file value, e.g. --set P1_TB=5 "
                 "(repeatable). Names: " +
                     slider_names());
}

// Walks the options that exist at the time of the call, so it must come after the last one is
// added; an option added later would keep its own policy. Flags are covered too: --csv given twice
// is refused. Names in `repeatable` need their leading dashes, as get_name returns them.
void refuse_repeated_options(CLI::App& app, const std::vector<std::string>& repeatable) {
  for (CLI::Option* option : app.get_options()) {
    const std::string name = option->get_name();
    if (name == "--set" ||
        std::find(repeatable.begin(), repeatable.end(), name) != repeatable.end()) {
      continue;
    }
    option->multi_option_policy(CLI::MultiOptionPolicy::Throw);
  }
}

// CLI11 reports a request for help as an exception too, so both outcomes arrive in the handler.
// There app.exit prints the help or the message and returns 0 for help alone; its various other
// codes, such as the one for a missing --par, are folded into kUsageError.
std::optional<int> parse(CLI::App& app, int argc, char** argv) {
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    return app.exit(e) == 0 ? 0 : kUsageError;
  }
  return std::nullopt;
}

void print_usage_error(const ConversionError& e) {
  std::cerr << e.what() << '\n';
}

// Starts from default sliders and applies the settings in the order given. The first one that
// throws ends the loop, and the exception passes to the caller.
SliderValues applied_settings(const std::vector<std::string>& settings) {
  SliderValues sliders;
  for (const std::string& setting : settings) apply_setting(setting, sliders);
  return sliders;
}

// When a status is returned, `command` may already be partly filled and should not be used for a
// run.
std::optional<int> parse_run_command(int argc, char** argv, RunCommand& command) {
  CLI::App app{
      "Runs one Lignara calculation: reads the parameter file, the daily climate files from the "
      "first year's file to --end-year and the chronology, computes the growth model for every "
      "year, writes the daily table and the run summary into the folder \"<parameter file> "
      "result\" beside the parameter file, and prints the comparison with the chronology.",
      "lignara-run"};
  add_run_options(app, command.options);
  app.add_option("--sensitivity", command.sensitivity,
                 "Also write the sensitivity table to this CSV file: r, synchronicity and RMSE "
                 "over all years as each slider parameter the run uses sweeps its slider's "
                 "range, all others held (columns parameter,value,r,sync,rmse)");
  app.add_flag("--csv", command.csv,
               "Also write both tables as CSV beside the .dat files (header row, comma "
               "separated, shortest exact numbers), for R and pandas");
  app.footer(
      "Example (the demo site):\n"
      "  lignara-run --par examples/demo/demo.par --climate examples/demo/climate/demo1961.cli "
      "--chronology examples/demo/demo.crn --latitude 56.0 --end-year 2005 --set P1_TB=4\n"
      "Exit codes: 0 after a complete run; 1 when the run stopped or a result file could not "
      "be written, with the message on stderr; 2 for a usage error (an unknown option, a "
      "missing or repeated one, a --set value the run cannot use).");
  // Placed after the last add_option and add_flag, so that --sensitivity and --csv fall under the
  // rule as well.
  refuse_repeated_options(app);
  if (auto exit_code = parse(app, argc, argv)) return exit_code;
  // Needs the parse before it, which fills the settings. The sliders built here are thrown away;
  // only whether a ConversionError is raised counts.
  return check_values([&] { applied_settings(command.options.settings); });
}

}  // namespace lignara::cli
