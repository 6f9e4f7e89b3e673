/*
 * Builds a FitCommand from lignara-fit's arguments, or yields an exit status when no fit is to
 * follow. Judgement comes in two stages. Validators attached to single options look at each text
 * during parsing, and some of them rewrite it before it is converted. Once parsing has succeeded,
 * a block of checks looks at what depends on several options together, such as the evaluation
 * budget against the number of free parameters. That order matters, because the later checks read
 * the fields that parsing has filled.
 */
#include "cli/fit_command_line.h"

#include <fmt/format.h>
#include <CLI/CLI.hpp>

#include <charconv>
#include <map>
#include <string>
#include <system_error>

#include "base/error.h"
#include "cli/command_line.h"
#include "fit/fit_command.h"
#include "fit/fit_start.h"
#include "fit/free_parameters.h"
#include "fit/periods.h"

namespace lignara::cli {

namespace {

// A seed is written in decimal digits and fits in 64 bits. The parser alone would wrap
// "-1" round to the largest seed and read "010" as octal, so the text it converts is the
// seed written again without leading zeros.
std::string seed_error(std::string& text) {
  std::uint64_t seed = 0;
  const char* end = text.data() + text.size();
  // For an unsigned target from_chars takes no sign, blank or prefix, so "-1", " 7" and the empty
  // text fail with an error. "12x" converts the 12 but stops before the end, which the second half
  // of the test catches, and 18446744073709551616 is reported as out of range.
  const auto [stop, error] = std::from_chars(text.data(), end, seed);
  if (error != std::errc() || stop != end) {
    return "\"" + text + "\" is no seed: a whole number from 0 to 18446744073709551615";
  }
  // "007" becomes "7". The rewritten text reaches the parser only because --seed attaches this
  // function with transform; CLI11 gives a validator attached with check a copy and drops its
  // changes.
  text = std::to_string(seed);
  // An empty string tells CLI11 that the text is accepted; anything else is taken as the error
  // message.
  return {};
}

// A --calibrate text that is no span of years at all is a usage error; whether its years
// are processed years is known only once the site is read.
std::string span_error(const std::string& text) {
  const std::optional<YearSpan> span = parse_year_span(text);
  if (!span) return "\"" + text + "\" is no span of years: FIRST-LAST, such as 1961-1983";
  // Equal years pass, so a span of a single year is not refused here.
  if (span->first > span->last) return "\"" + text + "\": the first year lies after the last";
  return {};
}

}  // namespace

// The options are bound to the fields of `command`, so one that is not given leaves its field as
// it was. The defaults are therefore those of a freshly built FitCommand.
std::optional<int> parse_fit_command(int argc, char** argv, FitCommand& command) {
  CLI::App app{
      "Fits the slider parameters of the Lignara growth model to a chronology: searches them "
      "within their slider ranges (particle swarms on a ring of islands) for the best "
      "agreement over the calibration years, writes the fitted parameter file, runs it once "
      "(writing the usual two tables beside it) and prints the comparison over the "
      "calibration years, the verification years and all years.",
      "lignara-fit"};
  add_run_options(app, command.options);
  // Only the texts are collected here. Names and ranges are resolved after parsing, because they
  // have to be read together with the sliders that --set fixes.
  app.add_option("--free", command.free,
                 "Parameters to fit, NAME or NAME=LO:HI, comma-separated (repeatable). Default: "
                 "every slider the run uses (P7_TB, P8_TB, P9_TB and P31_TB only with "
                 "--soil-melting), except those given with --set");
  app.add_option("--calibrate", command.calibrate,
                 "Calibration years FIRST-LAST; the other processed years verify. Default: the "
                 "first half of the processed years")
      ->check(CLI::Validator(span_error, "FIRST-LAST"));
  // The transformer replaces the name by its enumerator before conversion, and ignore_case lets
  // "RMSE" through as rmse.
  const std::map<std::string, Objective> objectives{{"r", Objective::r}, {"rmse", Objective::rmse}};
  app.add_option("--objective", command.objective,
                 "r: maximise the correlation (default); rmse: minimise the RMSE of the series "
                 "standardised over the calibration years")
      ->transform(CLI::CheckedTransformer(objectives, CLI::ignore_case));
  // CLI11 runs a transform ahead of a check whatever order they are attached in, so the range
  // judges the text as decimal_count leaves it. The lower bound of 1 is only the first hurdle: the
  // budget is measured again below against the number of free parameters.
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
  // No range is attached, since the size is checked after parsing and only when the option was
  // given. The field's default of 0 stands for a single fit, so the value alone could not tell a
  // written "--ensemble 0" from an absent option.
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
  // The two names listed are the options whose help above calls them repeatable.
  refuse_repeated_options(app, {"--free", "--prior"});
  if (auto exit_code = parse(app, argc, argv)) return exit_code;
  // Each check reports by throwing, so the first one that fails keeps those after it from running.
  return check_values([&] {
    const SliderValues fixed = applied_settings(command.options.settings);
    // The parameters are resolved here just to be counted; the fit receives the texts themselves.
    // The sliders given with --set have to be known first, because the default list leaves them
    // out and so changes the count.
    const std::size_t free =
        command.free.empty() ? default_free_parameters(command.options.soil_melting, fixed).size()
                             : parse_free_parameters(command.free, fixed).size();
    check_search_budget(command.evaluations, free, "--evaluations");
    if (app.count("--ensemble") > 0) check_ensemble_size(command.ensemble, 1000);
    if (!command.ensemble_csv.empty() && app.count("--ensemble") == 0) {
      throw FitUsageError("--ensemble-csv needs --ensemble N: a single fit has no members");
    }
    // Only a number written on the command line is judged; the default is taken as it is.
    if (app.count("--posterior-samples") > 0) check_posterior_samples(command.posterior_samples);
  });
}

}  // namespace lignara::cli
