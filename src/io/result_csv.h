#pragma once
// The two result tables of a run as CSV, for R (read.csv) and pandas (read_csv): a header
// row of plain column names, comma separated, a point as decimal mark, CR LF line ends as in every file the program writes, and
// every number written as the shortest text that reads back to the same double, so a
// script sees exactly the values the program computed. The fixed-width .dat tables stay
// as they are; these are written beside them on request.

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>

#include "io/run_summary.h"
#include "model/rara50_days.h"

namespace lignara {

// The shortest decimal text that reads back to `value` ("0.1", "1e-07", "-0"); "nan",
// "inf" and "-inf" for values that are not finite.
std::string shortest_text(double value);

// The daily table: one row per modelled day, the columns of the daily .dat table.
std::string format_daily_csv(std::span<const Rara50Days> years);

// The yearly table: one row per processed year (years without climate have no row), the
// columns of the run summary.
std::string format_summary_csv(std::int32_t JJ1, const SummarySeries& series,
                               const YearResults& years);

// Each written whole or not at all (the file of that name is replaced only once complete).
// Throws FileError naming the file.
void write_daily_csv(const std::filesystem::path& file, std::span<const Rara50Days> years);
void write_summary_csv(const std::filesystem::path& file, std::int32_t JJ1,
                       const SummarySeries& series, const YearResults& years);

}  // namespace lignara
