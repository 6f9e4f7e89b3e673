#pragma once
// The readings a climate file may hold: one rule for every format (per-year files,
// GHCN-Daily, CSV), applied to a reading in tenths of °C or mm as its reader converted it,
// so that a value no thermometer or rain gauge gives stops the run at its line instead of
// turning into a season that never was.
//
//   temperature    -9999 a missing reading; below -9000 (-900 °C) an unusable day, the
//                  per-year files' mark for a day the model cannot use; otherwise -900 to
//                  600 (-90 °C to 60 °C), the span of the coldest and hottest days measured
//                  on Earth with a margin
//   precipitation  -9999 a missing reading; otherwise 0 to 20000 (2000 mm), above the
//                  heaviest rain ever measured in a day
//
// A negative precipitation other than -9999 is refused rather than read as none: it is a
// wrong column, a sign lost or a missing-value code of another program.

#include <string_view>

namespace lignara {

enum class ClimateElement { precipitation, temperature };

// A missing reading, as the files write it. Its temperature is made up from the days
// before; its precipitation is none.
inline constexpr double kMissingReading = -9999.0;

inline constexpr double kLowestTemperature = -900.0;   // tenths of °C
inline constexpr double kHighestTemperature = 600.0;   // tenths of °C
inline constexpr double kUnusableDayBelow = -9000.0;   // tenths of °C
inline constexpr double kMostPrecipitation = 20000.0;  // tenths of mm

// Whether `tenths` can be a reading of `element` by the rule above.
bool is_plausible_reading(ClimateElement element, double tenths);

// Where a reading comes from, for its message.
struct ReadingPlace {
  std::string_view source;  // the file
  int line = 0;
  bool in_tenths = true;  // the file gives tenths (per-year, .dly), else °C and mm (CSV)
};

// Throws the ConversionError of a reading that is_plausible_reading refuses, naming the file,
// the line and the reading (`what`, with its name as the file writes it: "the temperature
// 9990", "the TMAX 9990 of day 5.1.1961", "the mean temperature 2000.0 °C"), the limits
// and what to check.
[[noreturn]] void refuse_reading(ClimateElement element, double tenths, const ReadingPlace& place,
                                 std::string_view what);

// Refuses `tenths` as refuse_reading does unless it can be a reading of `element`;
// `what()` gives the reading's name only for the message, so a plausible reading costs a
// comparison or two.
template <class What>
void check_reading(ClimateElement element, double tenths, const ReadingPlace& place,
                   const What& what) {
  if (!is_plausible_reading(element, tenths)) [[unlikely]]
    refuse_reading(element, tenths, place, what());
}

}  // namespace lignara
