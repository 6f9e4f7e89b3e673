#include "cli/command_line.h"

#include <CLI/CLI.hpp>
#include <fmt/format.h>

#include <algorithm>
#include <charconv>
#include <iostream>
#include <map>
#include <string>
#include <system_error>

#include "base/error.h"
#include "fit/fit_command.h"
#include "fit/fit_start.h"
#include "fit/free_parameters.h"
#include "fit/periods.h"

namespace lignara::cli {

namespace {

// A count written with leading zeros ("010") is the decimal number a scientist means, not
// the octal one the parser would read: the digits are written again without the zeros.
// Any other text goes on to the parser's own conversion and range check.
std::string decimal_count(std::string& text) {
  const bool digits = !text.empty() && text.find_first_not_of("0123456789") == std::string::npos;
  if (digits) {
    const std::size_t first = text.find_first_not_of('0');
    text = first == std::string::npos ? "0" : text.substr(first);
  }
  return {};
}

// Adds --par, --climate, --first-year, --chronology, --series, --latitude, --end-year,
// --growth-year-start, --result-folder, --soil-melting, --mean-rates and --set to `app`.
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
  app.add_option("--lock-wait", options.lock_wait,
                 "Seconds to wait while another run writes the same result folder before "
                 "giving up with exit code 1, naming the process that holds it; 0 gives up at "
                 "once (default 600)")
      ->transform(CLI::Validator(decimal_count, ""))
      ->check(CLI::Range(std::int64_t{0}, std::int64_t{31536000}));
  app.add_option("--set", options.settings,
                 "Use a slider value instead of the file value, e.g. --set P1_TB=5 "
                 "(repeatable). Names: " +
                     slider_names());
}

// Every option but the repeatable ones (--set, and those named in `repeatable`) may be
// given once: a second value would silently replace the first.
void refuse_repeated_options(CLI::App& app, const std::vector<std::string>& repeatable = {}) {
  for (CLI::Option* option : app.get_options()) {
    const std::string name = option->get_name();
    if (name == "--set" ||
        std::find(repeatable.begin(), repeatable.end(), name) != repeatable.end()) {
      continue;
    }
    option->multi_option_policy(CLI::MultiOptionPolicy::Throw);
  }
}

// Help is a success; every other parse failure is a usage error, whatever code the parser
// gives it, so that scripts can tell a bad call from a run that stopped.
std::optional<int> parse(CLI::App& app, int argc, char** argv) {
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    return app.exit(e) == 0 ? 0 : kUsageError;
  }
  return std::nullopt;
}

// The values of --set (and --free) are checked here, as the tool will use them, so that one
// it cannot use is a usage error like a value of the wrong kind, told apart from a run that
// stopped; the tool applies them again later. `check` throws the ConversionError that
// names the value.
template <class Check>
std::optional<int> check_values(Check&& check) {
  try {
    check();
  } catch (const ConversionError& e) {
    std::cerr << e.what() << '\n';
    return kUsageError;
  }
  return std::nullopt;
}

// The sliders as the --set values leave them.
SliderValues applied_settings(const std::vector<std::string>& settings) {
  SliderValues sliders;
  for (const std::string& setting : settings) apply_setting(setting, sliders);
  return sliders;
}

// A seed is written in decimal digits and fits in 64 bits. The parser alone would wrap
// "-1" round to the largest seed and read "010" as octal, so the text it converts is the
// seed written again without leading zeros.
std::string seed_error(std::string& text) {
  std::uint64_t seed = 0;
  const char* end = text.data() + text.size();
  const auto [stop, error] = std::from_chars(text.data(), end, seed);
  if (error != std::errc() || stop != end) {
    return "\"" + text + "\" is no seed: a whole number from 0 to 18446744073709551615";
  }
  text = std::to_string(seed);
  return {};
}

// A --calibrate text that is no span of years at all is a usage error; whether its years
// are processed years is known only once the site is read.
std::string span_error(const std::string& text) {
  const std::optional<YearSpan> span = parse_year_span(text);
  if (!span) return "\"" + text + "\" is no span of years: FIRST-LAST, such as 1961-1983";
  if (span->first > span->last) return "\"" + text + "\": the first year lies after the last";
  return {};
}

}  // namespace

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
  refuse_repeated_options(app);
  if (auto exit_code = parse(app, argc, argv)) return exit_code;
  return check_values([&] { applied_settings(command.options.settings); });
}

std::optional<int> parse_fit_command(int argc, char** argv, FitCommand& command) {
  CLI::App app{
      "Fits the slider parameters of the Lignara growth model to a chronology: searches them "
      "within their slider ranges (particle swarms on a ring of islands) for the best "
      "agreement over the calibration years, writes the fitted parameter file, runs it once "
      "(writing the usual two tables beside it) and prints the comparison over the "
      "calibration years, the verification years and all years.",
      "lignara-fit"};
  add_run_options(app, command.options);
  app.add_option("--free", command.free,
                 "Parameters to fit, NAME or NAME=LO:HI, comma-separated (repeatable). Default: "
                 "every slider the run uses (P7_TB, P8_TB, P9_TB and P31_TB only with "
                 "--soil-melting), except those given with --set");
  app.add_option("--calibrate", command.calibrate,
                 "Calibration years FIRST-LAST; the other processed years verify. Default: the "
                 "first half of the processed years")
      ->check(CLI::Validator(span_error, "FIRST-LAST"));
  const std::map<std::string, Objective> objectives{{"r", Objective::r}, {"rmse", Objective::rmse}};
  app.add_option("--objective", command.objective,
                 "r: maximise the correlation (default); rmse: minimise the RMSE of the series "
                 "standardised over the calibration years")
      ->transform(CLI::CheckedTransformer(objectives, CLI::ignore_case));
  app.add_option("--evaluations", command.evaluations,
                 fmt::format("Evaluations of the model in all, every search together (default {})",
                             kDefaultEvaluations))
      ->transform(CLI::Validator(decimal_count, ""))
      ->check(CLI::Range(std::int64_t{1}, std::int64_t{100000000}));
  app.add_option("--restarts", command.restarts,
                 fmt::format("Independent searches that share the budget; the best is the fit, "
                             "and the fit warns unless two agree (default {})",
                             kDefaultRestarts))
      ->transform(CLI::Validator(decimal_count, ""))
      ->check(CLI::Range(1, 64));
  app.add_flag("--cross-validate", command.cross_validate,
               "Also fit on the verification years and verify on the calibration years, and "
               "report both directions and their mean");
  app.add_option("--seed", command.seed, "Seed of the random search (default 1)")
      ->transform(CLI::Validator(seed_error, "UINT64"));
  app.add_option("--threads", command.threads, "Threads searching at once (default 2)")
      ->transform(CLI::Validator(decimal_count, ""))
      ->check(CLI::Range(1, 64));
  app.add_flag("--json", command.json, "Print one JSON object instead of the table");
  app.add_option("--out", command.out, "The fitted parameter file to write (.par)")->required();
  app.add_option("--ensemble", command.ensemble,
                 "Also fit N members on moving-block resamples of the calibration years and "
                 "report the parameters' intervals (N >= 2)")
      ->transform(CLI::Validator(decimal_count, ""));
  app.add_option("--ensemble-csv", command.ensemble_csv,
                 "With --ensemble: write one row per member to this CSV file");
  app.add_flag("--posterior", command.posterior,
               "Also sample the posterior of the free parameters (Markov chain Monte Carlo) and "
               "report their intervals, R-hat and effective sample size, the band of the model "
               "index and the posterior-mean index's statistics");
  app.add_option("--posterior-samples", command.posterior_samples,
                 fmt::format("With --posterior: draws to keep, at least {} (default {})",
                             kMinimumPosteriorSamples, kDefaultPosteriorSamples))
      ->transform(CLI::Validator(decimal_count, ""));
  app.add_option("--prior", command.priors,
                 "With --posterior: the prior of a free parameter, NAME=normal:MEAN:SD (truncated "
                 "to its range) or NAME=uniform:LO:HI (repeatable). Default: uniform on its range");
  app.add_option("--posterior-csv", command.posterior_csv,
                 "With --posterior: write one row per draw (values, log-likelihood, log-prior) "
                 "to this CSV file");
  app.footer(
      "Example (the demo site):\n"
      "  lignara-fit --par examples/demo/demo.par --climate examples/demo/climate/demo1961.cli "
      "--chronology examples/demo/demo.crn --latitude 56.0 --end-year 2005 --out fitted.par\n"
      "Exit codes: 0 after a complete fit; 1 when the inputs were refused, the fit or its run "
      "stopped or a file could not be written, with the message on stderr; 2 for a usage error "
      "(an unknown option, a missing or repeated one, a value of the wrong kind, a --set, "
      "--free or --calibrate value the fit cannot use).");
  refuse_repeated_options(app, {"--free", "--prior"});
  if (auto exit_code = parse(app, argc, argv)) return exit_code;
  return check_values([&] {
    const SliderValues fixed = applied_settings(command.options.settings);
    const std::size_t free =
        command.free.empty() ? default_free_parameters(command.options.soil_melting, fixed).size()
                             : parse_free_parameters(command.free, fixed).size();
    check_search_budget(command.evaluations, free, "--evaluations");
    if (app.count("--ensemble") > 0) check_ensemble_size(command.ensemble, 1000);
    if (!command.ensemble_csv.empty() && app.count("--ensemble") == 0) {
      throw FitUsageError("--ensemble-csv needs --ensemble N: a single fit has no members");
    }
    if (app.count("--posterior-samples") > 0) check_posterior_samples(command.posterior_samples);
  });
}

}  // namespace lignara::cli
