#include "cli/run_options.h"

#include <fmt/format.h>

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
    throw ConversionError(
        fmt::format("--set \"{}\": {} lies outside the range of the slider, {} to {}", setting,
                    format_general(*value, 15, '.'), format_general(binding->min, 15, '.'),
                    format_general(binding->max, 15, '.')));
  }
  SliderValue& slider = sliders.*(binding->member);
  if (slider.L) {
    throw ConversionError(fmt::format("--set \"{}\": {} is named twice", setting, binding->name));
  }
  slider.TB = *value;
  slider.L = true;
}

}  // namespace lignara::cli
