#include "cli/run_options.h"

#include <CLI/CLI.hpp>

#include <fmt/format.h>

#include <algorithm>

#include "base/error.h"
#include "io/general_format.h"

namespace lignara::cli {

std::string slider_names() {
  std::string names;
  for (const auto& b : kSliderBindings) {
    if (!names.empty()) names += ", ";
    names += b.name;
  }
  return names;
}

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
  app.add_flag("--soil-melting", options.soil_melting, "Switch soil melting on (K[1] = 1)");
  app.add_flag("--mean-rates", options.mean_rates,
               "Normalise the yearly model growth with the stored mean P[24]");
  app.add_option("--set", options.settings,
                 "Use a slider value instead of the file value, e.g. --set P1_TB=5 "
                 "(repeatable). Names: " +
                     slider_names());
}

void refuse_repeated_options(CLI::App& app, const std::vector<std::string>& repeatable) {
  for (CLI::Option* option : app.get_options()) {
    const std::string name = option->get_name();
    if (name == "--set" || std::find(repeatable.begin(), repeatable.end(), name) != repeatable.end()) {
      continue;
    }
    option->multi_option_policy(CLI::MultiOptionPolicy::Throw);
  }
}

void apply_setting(const std::string& setting, SliderValues& sliders) {
  const auto eq = setting.find('=');
  if (eq == std::string::npos) {
    throw ConversionError(
        fmt::format("--set \"{}\": expected NAME=VALUE, for example P1_TB=5", setting));
  }
  const std::string name = setting.substr(0, eq);
  const SliderBinding* binding = find_slider_binding(name);
  if (binding == nullptr) {
    throw ConversionError(fmt::format("--set \"{}\": unknown name \"{}\"; the names are {}",
                                      setting, name, slider_names()));
  }
  const auto value = parse_general(setting.substr(eq + 1), '.');
  if (!value) {
    throw ConversionError(
        fmt::format("--set \"{}\": \"{}\" is not a number", setting, setting.substr(eq + 1)));
  }
  // A slider cannot leave its range, so neither can a value given for it. A K9_TB with a
  // fraction is rounded by the run, as a slider variable holding one always was.
  if (!(*value >= binding->min && *value <= binding->max)) {
    throw ConversionError(fmt::format(
        "--set \"{}\": {} lies outside the range of the slider, {} to {}", setting,
        format_general(*value, 15, '.'), format_general(binding->min, 15, '.'),
        format_general(binding->max, 15, '.')));
  }
  SliderValue& slider = sliders.*(binding->member);
  slider.TB = *value;
  slider.L = true;
}

}  // namespace lignara::cli
