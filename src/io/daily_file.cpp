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

void write_daily_lines(const std::filesystem::path& file, DailyFileMode mode,
                       std::string_view lines) {
  OutputFile out(
      file, mode == DailyFileMode::create ? OutputFile::Mode::create : OutputFile::Mode::append);
  if (mode == DailyFileMode::create) {
    out.write(kDailyHeader);
    out.write("\r\n");
  }
  out.write(lines);
  out.close();
}

}  // namespace lignara
