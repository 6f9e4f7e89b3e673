#include "io/result_csv.h"

#include <array>
#include <charconv>
#include <cmath>
#include <string_view>

#include "io/daily_file.h"
#include "io/output_file.h"

namespace lignara {

namespace {

// Appends the fields of one row, comma separated, ending it with CR LF.
class CsvRow {
 public:
  explicit CsvRow(std::string& out) : out_(out) {}
  ~CsvRow() { out_ += "\r\n"; }
  CsvRow(const CsvRow&) = delete;
  CsvRow& operator=(const CsvRow&) = delete;

  CsvRow& number(double value) {
    separate();
    out_ += shortest_text(value);
    return *this;
  }
  CsvRow& number(std::int32_t value) {
    separate();
    std::array<char, 16> buffer{};
    const auto end = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value).ptr;
    out_.append(buffer.data(), end);
    return *this;
  }
  CsvRow& word(std::string_view text) {
    separate();
    out_ += text;
    return *this;
  }

 private:
  void separate() {
    if (!first_) out_ += ',';
    first_ = false;
  }
  std::string& out_;
  bool first_ = true;
};

constexpr std::string_view kDailyColumns =
    "year,day,temperature,precipitation,soil_moisture,infiltration,transpiration,"
    "thawed_depth,growth_rate,moisture_response,temperature_response,solar_factor,"
    "cumulative_growth,temperature_sum,season_start_sum,limiting_factor\r\n";

constexpr std::string_view kSummaryColumns =
    "year,model_index,chronology,model_index_std,chronology_std,temperature_sum_day,"
    "season_start,season_end,season_length,temperature_sum_min,temperature_sum_start,"
    "cumulative_growth\r\n";

}  // namespace

std::string shortest_text(double value) {
  if (std::isnan(value)) return "nan";
  if (std::isinf(value)) return value < 0 ? "-inf" : "inf";
  std::array<char, 32> buffer{};
  const auto end = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value).ptr;
  return std::string(buffer.data(), end);
}

std::string format_daily_csv(std::span<const Rara50Days> years) {
  std::string out(kDailyColumns);
  for (const Rara50Days& days : years) {
    for (std::int32_t I = 1; I <= days.M; ++I) {
      const DailyLine d = daily_line(days, I);
      CsvRow(out)
          .number(d.YEAR)
          .number(d.DAY)
          .number(d.TEM)
          .number(d.PRE)
          .number(d.MOISTURE)
          .number(d.K6)
          .number(d.TR)
          .number(d.DEP)
          .number(d.GR_DOUBLE)
          .number(d.SM_DOUBLE)
          .number(d.GRTEMP)
          .number(d.DL)
          .number(d.CUMULITIVE_RATE)
          .number(d.TOTAL_TEMP)
          .number(d.TBEG)
          .word(d.LIMIT_FACTOR);
    }
  }
  return out;
}

std::string format_summary_csv(std::int32_t JJ1, const SummarySeries& s, const YearResults& y) {
  std::string out(kSummaryColumns);
  for (std::int32_t k = 1; k <= JJ1; ++k) {
    CsvRow(out)
        .number(s.YEARS_ARRAY[k])
        .number(s.ANOTHER_GR_MIDDLE[k])
        .number(s.GR_INI[k])
        .number(s.GR_NORM[k])
        .number(s.INI_NORM[k])
        .number(y.DAYTMIN[k])
        .number(y.BGROWTH1[k])
        .number(y.EGROWTH1[k])
        .number(y.DURGROWTH[k])
        .number(y.TEMTMIN[k])
        .number(y.TEMTBEG[k])
        .number(y.VCR[k]);
  }
  return out;
}

void write_daily_csv(const std::filesystem::path& file, std::span<const Rara50Days> years) {
  write_file_atomically(file, format_daily_csv(years));
}

void write_summary_csv(const std::filesystem::path& file, std::int32_t JJ1,
                       const SummarySeries& series, const YearResults& years) {
  write_file_atomically(file, format_summary_csv(JJ1, series, years));
}

}  // namespace lignara
