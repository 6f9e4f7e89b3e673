#pragma once
// The daily growth-rate table: one line per day of every modelled year, with the day's
// climate as the model used it, the water state, both growth responses, the growth rate,
// the season's cumulative growth, the temperature sum and the factor that limited growth.
// The program only writes it; it is meant for spreadsheets and for following the model
// day by day.
//
// Layout: a 127-character header line, then fixed-width fields right-aligned with blanks,
// reals in fixed-point notation with a point, CR LF line ends. Spreadsheets and scripts
// read the table by column positions. A value of the date or of the day's climate (year,
// t, Tem, Prec) too wide for its column is refused (Error naming the column, the value,
// the day and the year) rather than run into its neighbour; a value of the model's own
// columns too wide for its field widens it and shifts the rest of its line, as the
// tables of fitted sets with extreme transpiration have always been written.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string_view>

#include "io/calendar.h"
#include "io/fixed_writer.h"
#include "io/output_file.h"
#include "model/rara50_days.h"

namespace lignara {

// Written once at the top of the table. The words stand near, not exactly above, their
// fields.
inline constexpr std::string_view kDailyHeader =
    "year   t    Tem      Prec    sm     f(pre) tran   Dep     Gr       Grw       GrT    "
    "Solar   Cumul  Total_temp Tbeg limit factor";
static_assert(kDailyHeader.size() == 127);

// Characters of a data line without its line end when every value fits its field.
inline constexpr std::size_t kDailyLineLength = 121;

// The values of one line of the table, named as in the model.
struct DailyLine {
  std::int32_t YEAR = 0;
  std::int32_t DAY = 0;    // day of the calendar year, NU + I
  double TEM = 0.0;        // temperature after the shift P[kTempShift], deg C
  double PRE = 0.0;        // precipitation, with the spring release, mm
  double MOISTURE = 0.0;   // relative soil moisture at the start of the day
  double K6 = 0.0;         // precipitation entering the soil
  double TR = 0.0;         // transpiration
  double DEP = 0.0;        // thawed soil depth
  double GR_DOUBLE = 0.0;  // growth rate
  double SM_DOUBLE = 0.0;  // soil-moisture response with the thawed-depth factor
  double GRTEMP = 0.0;     // temperature response
  double DL = 0.0;         // solar factor
  double CUMULITIVE_RATE = 0.0;
  double TOTAL_TEMP = 0.0;
  double TBEG = 0.0;              // P[kTbeg], whole degrees
  std::string_view LIMIT_FACTOR;  // "prec", "temp" or "both"
  // The calendar date of a day of a growth year that starts after January (YEAR is then
  // the growth year and DAY its day); absent for calendar years, whose lines end above.
  std::optional<CalendarDate> DATE;
};

// The values of day I (1..M) of a model year.
DailyLine daily_line(const Rara50Days& days, std::int32_t I);

// Appends one data line with its CR LF; Error for a date or climate value too wide for
// its column.
void append_daily_line(FixedWriter& out, const DailyLine& line);

// Appends the lines of one model year: days 1..M, each on the day NU + I of its year. A
// growth year that starts after January ends every line with the calendar date, and its
// table's header with "date".
void append_daily_lines(FixedWriter& out, const Rara50Days& days);

// The whole table of a run: the header and the days of every year in order, written to
// `file`, which the caller commits once the run is complete. Throws FileError naming the
// table.
void write_daily_table(PendingFile& file, std::span<const Rara50Days> years);

// The same as a file of its own, replacing any file of that name only once it is whole.
void write_daily_table(const std::filesystem::path& file, std::span<const Rara50Days> years);

}  // namespace lignara
