#pragma once
// Daily climate of many years in one file (GHCN-Daily, ghcn_daily.h; CSV, climate_csv.h),
// read into the calendar years of daily readings that a per-year climate file holds
// (climate_file.h), in that file's own units: tenths of a millimetre and tenths of a
// degree Celsius. climate_year_from_readings then makes the same model year of the same
// readings, whichever file they came from.
//
// A day of a year the file covers in part that the file does not hold (no row, a month
// without line) is an absent day (kAbsentDay, precipitation 0), as the days after the
// end of a short per-year file. A day held without a temperature has a missing
// temperature reading, and one without precipitation a missing precipitation reading.
// A file holds its days in time order, each day once, and may leave days out.

#include <cstdint>
#include <optional>
#include <vector>

#include "io/calendar.h"
#include "io/climate_file.h"
#include "io/text_reader.h"

namespace lignara {

// One calendar year of a multi-year file.
struct ClimateSeriesYear {
  std::int32_t year = 0;
  DailyReadings readings;
};

// The calendar years of a multi-year file, in increasing order: only years that hold at
// least one day of the file, so a year the file skips is not there.
struct ClimateSeries {
  std::vector<ClimateSeriesYear> years;
};

// Whether a climate file can name `date`: a day of the calendar in the years 0..9999 that
// the per-year files write in four digits.
bool is_climate_date(const CalendarDate& date);

// A day's temperature reading from its mean, or else the mean of its maximum and minimum
// (the lower of the two when either marks an unusable day, climate_limits.h); a missing
// reading when neither is there.
double daily_temperature(std::optional<double> mean, std::optional<double> max,
                         std::optional<double> min);

// The years of a file as its days come in. Messages name the file by the reader's source.
class ClimateSeriesBuilder {
 public:
  explicit ClimateSeriesBuilder(const TextReader& reader) : reader_(reader) {}

  // Day `date` (is_climate_date) read on `line`, its readings in tenths. Throws FileError
  // for a day that comes again or before the day added last.
  void add_day(const CalendarDate& date, int line, double prec, double temp);

  // The series; FileError when it holds no day.
  ClimateSeries finish();

 private:
  const TextReader& reader_;
  ClimateSeries series_;
  std::optional<CalendarDate> last_;
  int last_line_ = 0;
};

}  // namespace lignara
