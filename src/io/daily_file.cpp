#include "io/daily_file.h"

#include <fmt/format.h>

#include "base/error.h"
#include "io/growth_year.h"

namespace lignara {

namespace {

// The columns of the day and of the climate the model used, named as the header names
// them. Their values are bounded by the calendar and by the limits of the climate
// readings, so a value too wide for them is a fault of the inputs (a station correction
// of the parameter file far off, say) and is refused. The model's own columns widen
// instead: a fitted set may drive transpiration or the temperature sum far beyond any
// season, and the table of that run is still written whole.
constexpr FixedColumn kYear{"year", 4};
constexpr FixedColumn kDay{"t", 4};
constexpr FixedColumn kTem{"Tem", 8, 2};
constexpr FixedColumn kPrec{"Prec", 8, 2};

}  // namespace

void append_daily_line(FixedWriter& out, const DailyLine& line) {
  try {
    out.integer_in(kYear, line.YEAR)
        .integer_in(kDay, line.DAY)
        .blanks(1)
        .fixed_in(kTem, line.TEM)
        .fixed_in(kPrec, line.PRE);
  } catch (const Error& e) {
    // The precipitation of the day before the season start holds the spring release of
    // the dormant period, hence the climate up to that day.
    throw Error(fmt::format("{} (daily table, day {} of {}: check the climate up to that day "
                            "and the station corrections of the parameter file)",
                            e.what(), line.DAY, line.YEAR));
  }
  out.fixed(line.MOISTURE, 8, 3)
      .fixed(line.K6, 8, 2)
      .fixed(line.TR, 6, 2)
      .fixed(line.DEP, 8, 2)
      .fixed(line.GR_DOUBLE, 8, 4)
      .blanks(1)
      .fixed(line.SM_DOUBLE, 8, 4)
      .blanks(1)
      .fixed(line.GRTEMP, 8, 4)
      .fixed(line.DL, 8, 2)
      .fixed(line.CUMULITIVE_RATE, 8, 2)
      .fixed(line.TOTAL_TEMP, 10, 2)
      .fixed(line.TBEG, 6, 0)
      .blanks(4)
      .text(line.LIMIT_FACTOR);
  if (line.DATE) {
    out.blanks(2).text(iso_date(*line.DATE));
  }
  out.end_line();
}

DailyLine daily_line(const Rara50Days& days, std::int32_t I) {
  DailyLine line;
  line.YEAR = days.YEAR;
  line.DAY = days.NU + I;
  line.TEM = days.TEM[I];
  line.PRE = days.PRE[I];
  line.MOISTURE = days.MOISTURE[I];
  line.K6 = days.K6[I];
  line.TR = days.TR[I];
  line.DEP = days.DEP[I];
  line.GR_DOUBLE = days.GR_DOUBLE[I];
  line.SM_DOUBLE = days.SM_DOUBLE[I];
  line.GRTEMP = days.GRTEMP[I];
  line.DL = days.DL[I];
  line.CUMULITIVE_RATE = days.CUMULITIVE_RATE[I];
  line.TOTAL_TEMP = days.TOTAL_TEMP[I];
  line.TBEG = days.TBEG;
  line.LIMIT_FACTOR = limit_factor_text(days.LIMIT_FACTOR[I]);
  if (days.START_MONTH != 1) line.DATE = growth_year(days.YEAR, days.START_MONTH).date(line.DAY);
  return line;
}

void append_daily_lines(FixedWriter& out, const Rara50Days& days) {
  for (std::int32_t I = 1; I <= days.M; ++I) append_daily_line(out, daily_line(days, I));
}

void write_daily_table(PendingFile& file, std::span<const Rara50Days> years) {
  file.write(kDailyHeader);
  if (!years.empty() && years.front().START_MONTH != 1) file.write("  date");
  file.write("\r\n");
  // A year at a time through one buffer that stays in the cache: a century of days would
  // be megabytes of text held at once.
  FixedWriter lines;
  lines.reserve(static_cast<std::size_t>(kMaxDays) * (kDailyLineLength + 2));
  for (const Rara50Days& year : years) {
    lines.clear();
    append_daily_lines(lines, year);
    file.write(lines.str());
  }
}

void write_daily_table(const std::filesystem::path& file, std::span<const Rara50Days> years) {
  PendingFile table(file);
  write_daily_table(table, years);
  table.commit();
}

}  // namespace lignara
