#pragma once
// Calibration and verification years. A fit is judged on years it was not fitted on: the
// calibration years are fitted, the other processed years verify. To keep the
// verification one unbroken run of years (synchronicity compares each year with the one
// before), the calibration years begin with the first processed year or end with the last.

#include <cstdint>
#include <optional>
#include <string>

#include "base/error.h"
#include "run/site.h"
#include "run/statistics.h"

namespace lignara {

// Fewest calibration years a fit accepts: a correlation of fewer says nothing.
inline constexpr std::int32_t kMinCalibrationYears = 5;

// A span of calibration years the fit cannot use. It is a ConversionError worded for
// lignara-fit's --calibrate; the window's fit panel words it for its own two fields.
// The two calendar years of a "FIRST-LAST" text ("1961-1983", "-50-20"), or nothing when
// the text is not two whole numbers joined by a dash.
struct YearSpan {
  std::int32_t first = 0;
  std::int32_t last = 0;
};
std::optional<YearSpan> parse_year_span(const std::string& span);

class CalibrationSpanError : public ConversionError {
 public:
  using ConversionError::ConversionError;
};

struct Periods {
  YearSet calibration;
  std::optional<YearSet> verification;  // absent when the calibration covers every year
};

// The periods from --calibrate "FIRST-LAST" (calendar years), or by default the first
// half of the processed years (`span` empty). Throws CalibrationSpanError naming the text
// for a malformed span, one outside the processed years, with fewer than
// kMinCalibrationYears processed years, one that leaves verification years on both sides,
// or one that leaves a single verification year.
Periods calibration_periods(const Site& site, const std::string& span);

}  // namespace lignara
