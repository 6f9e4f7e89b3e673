// lignara-run: one calculation from the command line, as "CALCULATION" would run it with
// the same inputs, for batch work and scripts. It writes the same result files and prints
// the statistics of the comparison with the chronology.

#include <fmt/format.h>
#include <CLI/CLI.hpp>

#include <iostream>
#include <string>
#include <vector>

#include "base/error.h"
#include "cli/quiet_view.h"
#include "io/general_format.h"
#include "io/parameter_set.h"
#include "run/growth.h"
#include "run/rerun.h"
#include "run/program_state.h"

namespace {

using lignara::kSliderBindings;

constexpr int kUsageError = 2;

std::string slider_names() {
  std::string names;
  for (const auto& b : kSliderBindings) {
    if (!names.empty()) names += ", ";
    names += b.name;
  }
  return names;
}

// "P1_TB=5": the slider variable takes the value and its flag is set, as if the slider had
// been moved there.
void apply_setting(const std::string& setting, lignara::SliderValues& sliders) {
  const auto eq = setting.find('=');
  if (eq == std::string::npos) {
    throw lignara::ConversionError(
        fmt::format("--set \"{}\": expected NAME=VALUE, for example P1_TB=5", setting));
  }
  const std::string name = setting.substr(0, eq);
  const lignara::SliderBinding* binding = lignara::find_slider_binding(name);
  if (binding == nullptr) {
    throw lignara::ConversionError(fmt::format(
        "--set \"{}\": unknown name \"{}\"; the names are {}", setting, name, slider_names()));
  }
  const auto value = lignara::parse_general(setting.substr(eq + 1), '.');
  if (!value) {
    throw lignara::ConversionError(
        fmt::format("--set \"{}\": \"{}\" is not a number", setting, setting.substr(eq + 1)));
  }
  // A slider cannot leave its range, so neither can a value given for it. A K9_TB with a
  // fraction is rounded by the run, as a slider variable holding one always was.
  if (!(*value >= binding->min && *value <= binding->max)) {
    throw lignara::ConversionError(fmt::format(
        "--set \"{}\": {} lies outside the range of the slider, {} to {}", setting,
        lignara::format_general(*value, 15, '.'), lignara::format_general(binding->min, 15, '.'),
        lignara::format_general(binding->max, 15, '.')));
  }
  lignara::SliderValue& slider = sliders.*(binding->member);
  slider.TB = *value;
  slider.L = true;
}

}  // namespace

int main(int argc, char** argv) {
  CLI::App app{
      "Runs one Lignara calculation: reads the parameter file, the daily climate files from the "
      "first year's file to --end-year and the chronology, computes the growth model for every "
      "year, writes the daily table and the run summary into the folder \"<parameter file> "
      "result\" beside the parameter file, and prints the comparison with the chronology.",
      "lignara-run"};
  lignara::RunInputs in;
  bool soil_melting = false;
  bool mean_rates = false;
  std::vector<std::string> settings;
  app.add_option("--par", in.FILENAME_1, "Parameter file (.par)")->required();
  app.add_option("--climate", in.PATH, "Climate file of the first year, e.g. site1960.cli")
      ->required();
  app.add_option("--chronology", in.FILENAME_4, "Chronology file (year, index value)")->required();
  app.add_option("--latitude", in.LATITUDE, "Site latitude in decimal degrees, north positive")
      ->required();
  app.add_option("--end-year", in.ENDYEAR_STR, "Last year to compute")->required();
  app.add_flag("--soil-melting", soil_melting, "Switch soil melting on (K[1] = 1)");
  app.add_flag("--mean-rates", mean_rates,
               "Normalise the yearly model growth with the stored mean P[24]");
  app.add_option("--set", settings,
                 "Use a slider value instead of the file value, e.g. --set P1_TB=5 "
                 "(repeatable). Names: " +
                     slider_names());
  app.footer(
      "Example (the demo site):\n"
      "  lignara-run --par examples/demo/demo.par --climate examples/demo/climate/demo1961.cli "
      "--chronology examples/demo/demo.crn --latitude 56.0 --end-year 2005 --set P1_TB=4\n"
      "Exit codes: 0 after a complete run; 1 when the run stopped or a result file could not "
      "be written, with the message on stderr; 2 for a usage error (an unknown option, a "
      "missing or repeated one).");
  for (CLI::Option* option : app.get_options()) {
    if (option->get_name() != "--set") option->multi_option_policy(CLI::MultiOptionPolicy::Throw);
  }
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    // Help is a success; every other parse failure is a usage error, whatever code the
    // parser gives it, so that scripts can tell a bad call from a run that stopped.
    return app.exit(e) == 0 ? 0 : kUsageError;
  }

  lignara::ProgramState state;
  state.K1 = soil_melting ? 1 : 0;
  state.MEAN_RATES = mean_rates ? 1 : 0;
  lignara::QuietView view(std::cerr);
  try {
    for (const auto& s : settings) apply_setting(s, state.sliders);
    const lignara::RunResult result = lignara::CALCULATION(in, state, view);
    if (result.outcome != lignara::RunOutcome::completed) return 1;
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
    return 0;
  } catch (const std::exception& e) {
    std::cerr << e.what() << '\n';
    return 1;
  }
}
