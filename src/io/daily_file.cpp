#include "io/daily_file.h"

namespace lignara {

void append_daily_line(FixedWriter& out, const DailyLine& line) {
  out.integer(line.YEAR, 4)
      .integer(line.DAY, 4)
      .blanks(1)
      .fixed(line.TEM, 8, 2)
      .fixed(line.PRE, 8, 2)
      .fixed(line.MOISTURE, 8, 3)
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
      .text(line.LIMIT_FACTOR)
      .end_line();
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
  return line;
}

void append_daily_lines(FixedWriter& out, const Rara50Days& days) {
  for (std::int32_t I = 1; I <= days.M; ++I) append_daily_line(out, daily_line(days, I));
}

void write_daily_table(PendingFile& file, std::span<const Rara50Days> years) {
  file.write(kDailyHeader);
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
