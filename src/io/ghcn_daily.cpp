/*
 * Turns the fixed-column lines of a station file into a climate series, one month at a time.
 * DlyReader::read passes the lines that are not blank to read_line, which checks each and stores
 * its readings in month_, the month being collected. When a line of a later month arrives, and
 * once more at the end of the input, add_dly_month hands the collected month to the
 * ClimateSeriesBuilder day by day. The lines of one month must therefore stand together, though
 * its elements may come in any order.
 */
#include "io/ghcn_daily.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <utility>

#include <fmt/format.h>

#include "base/error.h"
#include "io/calendar.h"
#include "io/char_class.h"
#include "io/climate_limits.h"

namespace lignara {

namespace {

// Offsets count from 0, so the year in columns 12-15 starts at 11.
constexpr std::size_t kIdColumns = 11;
constexpr std::size_t kYearAt = 11;
constexpr std::size_t kMonthAt = 15;
constexpr std::size_t kElementAt = 17;
constexpr std::size_t kFirstDayAt = 21;
constexpr std::size_t kValueColumns = 5;
constexpr std::size_t kDayColumns = 8;                               // value and three flags
constexpr std::size_t kQualityFlagAt = 6;                            // within a day's columns
constexpr std::size_t kDlyColumns = kFirstDayAt + 31 * kDayColumns;  // 269
// The value of day 31 ends here; a line cut after it lost only blank flags.
constexpr std::size_t kShortestDlyLine = kDlyColumns - 3;

// The elements that make a day's readings, in the order of `DlyMonth::values`.
constexpr std::string_view kDlyElements[] = {"PRCP", "TAVG", "TMAX", "TMIN"};
// The order must match kDlyElements: read_line uses the position of a found name as the index into
// the arrays of DlyMonth.
enum DlyElement : std::size_t { kPrcp, kTavg, kTmax, kTmin, kDlyElementCount };

// The lines of one month of a .dly file: per element, a reading per day or nothing.
struct DlyMonth {
  std::int32_t year = 0;
  std::int32_t month = 0;
  int line = 0;  // its first line
  // Set by a line of the element even if all its values are missing, which keeps a month without
  // readings apart from a month without lines.
  std::array<bool, kDlyElementCount> present{};
  std::array<int, kDlyElementCount> element_line{};
  // Indexed by element, then by day - 1; a missing or flagged value stays empty.
  std::array<std::array<std::optional<double>, 31>, kDlyElementCount> values{};
};

// A month whose lines hold only other elements, such as snow, adds no days at all. Otherwise each
// day of the month is added, with or without a reading.
void add_dly_month(const DlyMonth& m, ClimateSeriesBuilder& builder) {
  if (std::none_of(m.present.begin(), m.present.end(), [](bool p) { return p; })) return;
  const std::int32_t days = days_in_month(m.year, m.month);
  for (std::int32_t d = 1; d <= days; ++d) {
    const auto at = static_cast<std::size_t>(d - 1);
    const std::optional<double> prec = m.values[kPrcp][at];
    builder.add_day(
        CalendarDate{m.year, m.month, d}, m.line, prec.value_or(kMissingReading),
        daily_temperature(m.values[kTavg][at], m.values[kTmax][at], m.values[kTmin][at]));
  }
}

class DlyReader {
 public:
  explicit DlyReader(TextReader& reader) : reader_(reader), builder_(reader) {}

  ClimateSeries read(std::string first_line, int first_line_number) {
    // Fixed columns: a tab would shift every field after it.
    reader_.refuse_control_characters("climate", false);
    // This line was read before control characters were refused, so it is checked on its own.
    reader_.check_characters(first_line, first_line_number);
    read_line(std::move(first_line), first_line_number);
    while (!reader_.at_end()) {
      const int line = reader_.line();
      std::string text = reader_.read_line();
      if (!is_blank_text(text)) read_line(std::move(text), line);
    }
    // Only a line of a later month pushes out the one before it, so the last month is added here.
    if (month_) add_dly_month(*month_, builder_);
    return builder_.finish();
  }

 private:
  [[noreturn]] void malformed(int line, std::string_view why) const {
    throw FileError(fmt::format(
        "The climate file \"{}\" has a line {} that is not a GHCN-Daily line: {} (a line "
        "holds the station ID in columns 1-11, the year in 12-15, the month in 16-17, the "
        "element in 18-21, then for each of 31 days a value in 5 columns and 3 flags, {} "
        "columns in all)",
        reader_.source(), line, why, kDlyColumns));
  }

  void read_line(std::string text, int line) {
    while (!text.empty() && is_blank_char(text.back())) text.pop_back();
    // This check comes first because the fixed offsets and the number conversions below rely on
    // it.
    if (!has_ghcn_daily_head(text)) {
      malformed(line, "it does not start with a station ID, a year, a month and an element");
    }
    // Day 31 starts at offset 21 + 30 * 8 = 261 and its value ends at 266, so 266 to 269 columns
    // are accepted.
    if (text.size() < kShortestDlyLine || text.size() > kDlyColumns) {
      malformed(line, fmt::format("it has {} columns", text.size()));
    }
    // Padding restores the cut flags as blanks: the quality flag of day 31 is read at offset 261 +
    // 6 = 267, past the end of a line of 266 columns.
    text.resize(kDlyColumns, ' ');
    const std::string_view view(text);

    const std::string_view station = view.substr(0, kIdColumns);
    if (station_.empty()) {
      station_ = std::string(station);
    } else if (station != station_) {
      throw FileError(fmt::format(
          "The climate file \"{}\" holds a second station, {}, on line {} after {}: one "
          "file is the climate of one station",
          reader_.source(), station, line, station_));
    }

    // The head check let only digits through in these columns, so the results are used without a
    // test. Day 1 merely makes the month a full date that can be compared.
    const CalendarDate month{*parse_integer(view.substr(kYearAt, 4)),
                             *parse_integer(view.substr(kMonthAt, 2)), 1};
    if (!is_climate_date(month)) {
      throw FileError(fmt::format(
          "The climate file \"{}\" has the month {} of {} on line {}, a month that does not "
          "exist",
          reader_.source(), month.month, month.year, line));
    }
    if (!month_ || month_->year != month.year || month_->month != month.month) {
      if (month_) {
        const CalendarDate before{month_->year, month_->month, 1};
        // After 6.1990 a line of 8.1990 passes and leaves July out, while one of 5.1990 is
        // refused; this also stops a month from being resumed after a later one.
        if (month < before) {
          throw FileError(fmt::format(
              "The climate file \"{}\" has the month {}.{} on line {} after {}.{}: the "
              "months must follow one another in time",
              reader_.source(), month.month, month.year, line, before.month, before.year));
        }
        add_dly_month(*month_, builder_);
      }
      // A fresh DlyMonth clears the marks of elements seen, so the next month may hold the same
      // elements again.
      month_ = DlyMonth{};
      month_->year = month.year;
      month_->month = month.month;
      month_->line = line;
    }

    const std::string_view element = view.substr(kElementAt, 4);
    const auto* const known = std::find(std::begin(kDlyElements), std::end(kDlyElements), element);
    // By now the line has already opened its month and pushed out the one before, so an element
    // left aside still takes part in the station and time order checks.
    if (known == std::end(kDlyElements)) return;  // snow, wind, weather types...
    const auto e = static_cast<std::size_t>(known - std::begin(kDlyElements));
    if (month_->present[e]) {
      throw FileError(fmt::format(
          "The climate file \"{}\" has the {} of {}.{} again on line {} (first on line {})",
          reader_.source(), element, month.month, month.year, line, month_->element_line[e]));
    }
    month_->present[e] = true;
    month_->element_line[e] = line;

    // The columns after the end of a short month are not even converted: in a February of 28 days,
    // whatever stands for days 29 to 31 passes.
    const std::int32_t days = days_in_month(month.year, month.month);
    for (std::int32_t d = 1; d <= days; ++d) {
      const std::size_t at = kFirstDayAt + static_cast<std::size_t>(d - 1) * kDayColumns;
      const std::string_view value_text = trim_blanks(view.substr(at, kValueColumns));
      // The integer conversion serves only as a test, refusing a fraction that parse_real might
      // take.
      if (!parse_integer(value_text)) {
        reader_.fail_conversion(value_text, line,
                                fmt::format("a whole number for the {} of day {}.{}.{}", element, d,
                                            month.month, month.year));
      }
      const double value = *parse_real(value_text);
      // The flag is looked at after the conversion, so a flagged value must still be a whole
      // number, though its limits are not checked.
      const bool failed_check = view[at + kQualityFlagAt] != ' ';
      if (value != kMissingReading && !failed_check) {
        check_reading(e == kPrcp ? ClimateElement::precipitation : ClimateElement::temperature,
                      value, {reader_.source(), line, true}, [&] {
                        return fmt::format("the {} {} of day {}.{}.{}", element, value_text, d,
                                           month.month, month.year);
                      });
        month_->values[e][static_cast<std::size_t>(d - 1)] = value;
      }
    }
  }

  TextReader& reader_;
  ClimateSeriesBuilder builder_;
  // Empty until the first line sets it; later lines must repeat it exactly.
  std::string station_;
  std::optional<DlyMonth> month_;
};

}  // namespace

// Tests the kind of character only: "AA000000001199013PRCP" passes, and read_line then refuses
// month 13.
bool has_ghcn_daily_head(std::string_view line) {
  if (line.size() < kFirstDayAt) return false;
  for (std::size_t i = 0; i < kFirstDayAt; ++i) {
    const char c = line[i];
    const bool fits = i < kYearAt      ? is_letter_or_digit(c)
                      : i < kElementAt ? is_digit(c)
                                       : is_digit(c) || is_upper_letter(c);
    if (!fits) return false;
  }
  return true;
}

// The demand for a digit keeps out a heading such as "TEMPERATURE", which is eleven capitals long.
// A sound line passes too, so has_ghcn_daily_head has to be asked first.
bool looks_like_damaged_ghcn_daily_line(std::string_view line) {
  if (line.size() < kIdColumns || line.find_first_of(",;\t") != std::string_view::npos) {
    return false;
  }
  const std::string_view id = line.substr(0, kIdColumns);
  const auto capital_or_digit = [](char c) { return is_upper_letter(c) || is_digit(c); };
  return is_upper_letter(id[0]) && is_upper_letter(id[1]) &&
         std::all_of(id.begin() + 2, id.end(), capital_or_digit) &&
         std::any_of(id.begin() + 2, id.end(), is_digit);
}

ClimateSeries read_ghcn_daily(TextReader& reader, std::string first_line, int first_line_number) {
  return DlyReader(reader).read(std::move(first_line), first_line_number);
}

}  // namespace lignara
