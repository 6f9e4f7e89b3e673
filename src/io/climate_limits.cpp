/*
 * Decides whether a converted reading can stand and, when it cannot, builds the error that names
 * its file and line. Both functions work in tenths. refuse_reading relies on is_plausible_reading
 * having said no: it picks its wording from the element and the sign alone and does not test the
 * limits again.
 */
#include "io/climate_limits.h"

#include <string>

#include <fmt/format.h>

#include "base/error.h"

namespace lignara {

bool is_plausible_reading(ClimateElement element, double tenths) {
  if (tenths == kMissingReading) return true;
  if (element == ClimateElement::temperature) {
    // Values from -9000 up to just below -900 fail both tests: -950 and -9000 are refused, -9001
    // passes as an unusable day.
    return tenths < kUnusableDayBelow ||
           (tenths >= kLowestTemperature && tenths <= kHighestTemperature);
  }
  // A NaN fails these comparisons, as it does those for temperature, and so is refused.
  return tenths >= 0 && tenths <= kMostPrecipitation;
}

void refuse_reading(ClimateElement element, double tenths, const ReadingPlace& place,
                    std::string_view what) {
  const bool temperature = element == ClimateElement::temperature;
  std::string why;
  if (temperature) {
    why = place.in_tenths
              ? "a daily temperature lies between -90 °C and 60 °C, -900 to 600 in tenths of °C "
                "(-9999 marks a missing reading, a value below -9000 an unusable day)"
              : "a daily temperature lies between -90 °C and 60 °C (-9999 marks a missing "
                "reading, a value below -900 °C an unusable day)";
  } else if (tenths < 0) {
    why = "precipitation is never negative (-9999 marks a missing reading)";
  } else {
    why = fmt::format(
        "a day's precipitation is at most 2000 mm{}, more than the heaviest rain ever measured "
        "in a day",
        place.in_tenths ? ", 20000 in tenths of mm" : "");
  }
  const std::string_view unit = temperature ? (place.in_tenths ? "tenths of °C" : "°C")
                                            : (place.in_tenths ? "tenths of mm" : "mm");
  throw ConversionError(
      fmt::format("The climate file \"{}\" has {} on line {}: {}; check the value and that the "
                  "file gives {}",
                  place.source, what, place.line, why, unit));
}

}  // namespace lignara
