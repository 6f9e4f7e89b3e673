// Fuzz target of the per-year climate file: read_climate_year for a common and a leap
// year, and INTPOL on a temperature series made from the same bytes.
//
// The reader checks the dates of the lines against the year in the file's name, so each
// input is read as the file of the year its first line names when that year has the
// length being read, else as the file of 1999 or 2000.
//
// P is that of a site without corrections (P[26] = 1, P[28] = 1, offsets 0), so the values
// the model gets are the file's values in °C and mm, and the reader's own guarantees can be
// checked on them: the year spans whole days of the file, every value is finite, no
// unusable temperature (below -900 °C) reaches the model, no temperature above 60 °C and
// no precipitation below 0 or above 2000 mm (the limits of climate_limits.h).

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>

#include "fuzz_support.h"
#include "io/climate_file.h"
#include "io/climate_limits.h"
#include "io/text_reader.h"

namespace {

using namespace lignara;
using lignara::fuzz::read_or_refuse;
using lignara::fuzz::require;
using lignara::fuzz::require_finite;

constexpr double kUnusableBelow = -900.0;
// Interpolated days lie on a line between two usable days; its arithmetic may round a hair
// past either end.
constexpr double kRounding = 1e-9;

void check_year(const ClimateYear& year, std::int32_t LEAP_YEAR) {
  require(year.M >= 1, "a climate year without days was returned");
  require(year.NU >= 0, "a climate year starts before 1 January");
  require(year.NU + year.M <= LEAP_YEAR, "a climate year runs past its last day");
  for (std::int32_t I = 1; I <= kMaxDays; ++I) {
    require_finite(year.TEMP[I], "TEMP");
    require_finite(year.PREC[I], "PREC");
  }
  for (std::int32_t I = 1; I <= year.M; ++I) {
    require(year.TEMP[I] >= kUnusableBelow - kRounding, "an unusable temperature reached the model");
    require(year.PREC[I] >= 0, "a negative precipitation reached the model");
    // A usable day is a reading within the limits or lies between two of them; a missing
    // temperature, the mean of the two days before, can lie lower (the mark of an
    // unusable day taken into the mean), never higher.
    require(year.TEMP[I] <= kHighestTemperature / 10 + kRounding,
            "a temperature above the limit reached the model");
    require(year.PREC[I] <= kMostPrecipitation / 10,
            "a precipitation above the limit reached the model");
  }
}

// Days from pairs of bytes: tenths of a degree from -3276.8 to 3276.7 °C, about a third of
// them unusable. Days past the input are unusable, so short inputs give long end gaps.
ARRAY366 series_from_bytes(const std::uint8_t* data, std::size_t size) {
  ARRAY366 X;
  for (int d = 1; d <= X.size(); ++d) {
    const std::size_t at = 2 * static_cast<std::size_t>(d);
    if (at + 2 <= size) {
      std::int16_t tenths = 0;
      std::memcpy(&tenths, data + at, sizeof tenths);
      X[d] = tenths / 10.0;
    } else {
      X[d] = -999.9;
    }
  }
  return X;
}

void check_intpol(const std::uint8_t* data, std::size_t size) {
  // The first two bytes choose the length of the year, any from 1 to 366 days.
  std::uint16_t choice = 0;
  if (size >= 2) std::memcpy(&choice, data, sizeof choice);
  const std::int32_t LEAP_YEAR = 1 + choice % kMaxDays;
  const ARRAY366 X = series_from_bytes(data, size);
  const auto usable = [&X](std::int32_t d) { return X[d] >= kUnusableBelow; };

  const std::optional<UsableDays> span = INTPOL(X, LEAP_YEAR);
  std::int32_t first = 0;
  std::int32_t last = 0;
  for (std::int32_t d = 1; d <= LEAP_YEAR; ++d) {
    if (!usable(d)) continue;
    if (first == 0) first = d;
    last = d;
  }
  if (first == 0) {
    require(!span, "INTPOL found a span in a year without a usable day");
    return;
  }
  require(span.has_value(), "INTPOL found no span in a year with a usable day");
  const ARRAY366& Y = span->X;
  require(span->M1 == first, "INTPOL's span does not start at the first usable day");
  const bool long_end_gap = LEAP_YEAR - last >= 11;
  require(span->M2 == (long_end_gap ? last : LEAP_YEAR), "INTPOL's span ends on the wrong day");

  for (std::int32_t d = 1; d < first; ++d) {
    require(Y[d] == X[d], "INTPOL changed a day before the span");
  }
  std::int32_t before = first;
  for (std::int32_t d = first; d <= last; ++d) {
    require_finite(Y[d], "INTPOL's X");
    if (usable(d)) {
      require(Y[d] == X[d], "INTPOL changed a usable day");
      before = d;
      continue;
    }
    std::int32_t after = d + 1;
    while (!usable(after)) ++after;
    const double low = std::min(X[before], X[after]) - kRounding;
    const double high = std::max(X[before], X[after]) + kRounding;
    require(Y[d] >= low && Y[d] <= high, "INTPOL filled a gap outside its two usable days");
  }
  for (std::int32_t d = last + 1; d <= LEAP_YEAR; ++d) {
    require(Y[d] == (long_end_gap ? X[d] : X[last]), "INTPOL filled the end of the year wrongly");
  }
}

// The name of a year of LEAP_YEAR days: the one the first line of `text` gives if it can.
std::string file_name(const std::string& text, std::int32_t LEAP_YEAR) {
  TextReader reader(text, "first line");
  std::optional<std::int32_t> year;
  for (int field = 1; field <= 3; ++field) year = parse_integer(reader.next_token().text);
  char name[32];
  if (year && *year >= 0 && *year <= 9999) {
    std::snprintf(name, sizeof name, "fuzz%04d.cli", static_cast<int>(*year));
    if (L_Y(name) == LEAP_YEAR) return name;
  }
  std::snprintf(name, sizeof name, "fuzz%d.cli", LEAP_YEAR == 366 ? 2000 : 1999);
  return name;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);

  ARRAY30 P;
  P[26] = 1;
  P[28] = 1;
  for (const std::int32_t LEAP_YEAR : {365, 366}) {
    TextReader reader(text, file_name(text, LEAP_YEAR));
    ClimateYear year;
    if (read_or_refuse([&] { year = read_climate_year(reader, LEAP_YEAR, P); })) {
      check_year(year, LEAP_YEAR);
    }
  }

  check_intpol(data, size);
  return 0;
}
