#include "io/climate_series.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <compare>
#include <limits>
#include <optional>
#include <string>

#include <fmt/format.h>

#include "base/error.h"
#include "base/utf8.h"
#include "io/calendar.h"
#include "io/csv_fields.h"

namespace lignara {

namespace {

bool is_digit(char c) {
  return c >= '0' && c <= '9';
}
bool is_ascii_letter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
bool is_alnum(char c) {
  return is_digit(c) || is_ascii_letter(c);
}
char to_lower(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool all_blank(std::string_view text) {
  return std::all_of(text.begin(), text.end(), is_blank_char);
}

std::string lower(std::string_view text) {
  std::string out(text);
  std::transform(out.begin(), out.end(), out.begin(), to_lower);
  return out;
}

// A calendar date as the files write it; it orders by time.
struct Date {
  std::int32_t year = 0;
  std::int32_t month = 0;
  std::int32_t day = 0;
  friend auto operator<=>(const Date&, const Date&) = default;
};

std::string date_text(const Date& date) {
  return fmt::format("{}.{}.{}", date.day, date.month, date.year);
}

// The years a climate file can name: the per-year files write them in four digits.
constexpr std::int32_t kLastYear = 9999;

bool date_exists(const Date& date) {
  return date.year >= 0 && date.year <= kLastYear &&
         lignara::date_exists(date.year, date.month, date.day);
}

// Day of the year, 1 for 1 January; `date` exists.
std::int32_t day_of_year(const Date& date) {
  return lignara::day_of_year(date.year, date.month, date.day);
}

// A value in tenths of the per-year file's units from its text in whole units, by moving
// the decimal point one place to the right in the text: "12.3" gives "123", "-0.05"
// "-0.5", "7" "70", "1.5e3" "1.5e4". Converting that text as the per-year reader does
// gives the number a per-year file writing those tenths would give, bit for bit; a binary
// multiplication by ten would round a second time. Empty when `text` is not a number.
std::optional<double> tenths_of(std::string_view text) {
  if (!parse_real(text)) return std::nullopt;
  std::string tenths;
  const std::size_t exponent = text.find_first_of("eE");
  if (exponent != std::string_view::npos) {
    // The exponent goes up by one instead; its text was checked above.
    std::string_view power = text.substr(exponent + 1);
    if (!power.empty() && power.front() == '+') power.remove_prefix(1);
    std::int32_t value = 0;
    const auto [end, ec] = std::from_chars(power.data(), power.data() + power.size(), value);
    if (ec != std::errc() || end != power.data() + power.size() ||
        value == std::numeric_limits<std::int32_t>::max()) {
      return std::nullopt;
    }
    tenths = fmt::format("{}e{}", text.substr(0, exponent), value + 1);
  } else {
    const std::size_t point = text.find('.');
    if (point == std::string_view::npos) {
      tenths = fmt::format("{}0", text);
    } else {
      const std::string_view whole = text.substr(0, point);
      const std::string_view fraction = text.substr(point + 1);
      if (fraction.empty()) {
        tenths = fmt::format("{}0", whole);
      } else if (fraction.size() == 1) {
        tenths = fmt::format("{}{}", whole, fraction);
      } else {
        tenths = fmt::format("{}{}.{}", whole, fraction.front(), fraction.substr(1));
      }
    }
  }
  return parse_real(tenths);
}

// The years of a file as its days come in, in time order.
class SeriesBuilder {
 public:
  explicit SeriesBuilder(const TextReader& reader) : reader_(reader) {}

  // Day `date` (it exists) read on `line`, its readings in tenths.
  void add_day(const Date& date, int line, double prec, double temp) {
    if (last_) {
      if (date == *last_) {
        throw FileError(fmt::format(
            "The climate file \"{}\" has the date {} again on line {} (first on line {}): "
            "a file holds each day once",
            reader_.source(), date_text(date), line, last_line_));
      }
      if (date < *last_) {
        throw FileError(fmt::format(
            "The climate file \"{}\" has the date {} on line {} after {} on line {}: the days "
            "must follow one another in time",
            reader_.source(), date_text(date), line, date_text(*last_), last_line_));
      }
    }
    if (series_.years.empty() || series_.years.back().year != date.year) {
      ClimateSeriesYear year;
      year.year = date.year;
      year.readings.TEMP.fill(kAbsentDay);
      year.readings.PREC.fill(0.0);
      series_.years.push_back(year);
    }
    DailyReadings& readings = series_.years.back().readings;
    const std::int32_t I = day_of_year(date);
    readings.PREC[I] = prec;
    readings.TEMP[I] = temp;
    last_ = date;
    last_line_ = line;
  }

  ClimateSeries finish() {
    if (series_.years.empty()) {
      throw FileError(
          fmt::format("The climate file \"{}\" holds no day of precipitation or temperature",
                      reader_.source()));
    }
    return std::move(series_);
  }

 private:
  const TextReader& reader_;
  ClimateSeries series_;
  std::optional<Date> last_;
  int last_line_ = 0;
};

// A day's temperature reading from the mean, or else from the maximum and minimum.
double daily_temperature(std::optional<double> mean, std::optional<double> max,
                         std::optional<double> min) {
  if (mean) return *mean;
  if (max && min) return (*max + *min) / 2;
  return kMissingReading;
}

// ---------------------------------------------------------------------------------------
// GHCN-Daily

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

// The line shape of a .dly file: station ID, year, month and element in their columns.
bool has_dly_head(std::string_view line) {
  if (line.size() < kFirstDayAt) return false;
  for (std::size_t i = 0; i < kFirstDayAt; ++i) {
    const char c = line[i];
    const bool fits = i < kYearAt      ? is_alnum(c)
                      : i < kElementAt ? is_digit(c)
                                       : is_digit(c) || (c >= 'A' && c <= 'Z');
    if (!fits) return false;
  }
  return true;
}

// The elements that make a day's readings, in the order of `DlyMonth::values`.
constexpr std::string_view kDlyElements[] = {"PRCP", "TAVG", "TMAX", "TMIN"};
enum DlyElement : std::size_t { kPrcp, kTavg, kTmax, kTmin, kDlyElementCount };

// The lines of one month of a .dly file: per element, a reading per day or nothing.
struct DlyMonth {
  std::int32_t year = 0;
  std::int32_t month = 0;
  int line = 0;  // its first line
  std::array<bool, kDlyElementCount> present{};
  std::array<int, kDlyElementCount> element_line{};
  std::array<std::array<std::optional<double>, 31>, kDlyElementCount> values{};
};

void add_dly_month(const DlyMonth& m, SeriesBuilder& builder) {
  if (std::none_of(m.present.begin(), m.present.end(), [](bool p) { return p; })) return;
  const std::int32_t days = days_in_month(m.year, m.month);
  for (std::int32_t d = 1; d <= days; ++d) {
    const auto at = static_cast<std::size_t>(d - 1);
    const std::optional<double> prec = m.values[kPrcp][at];
    builder.add_day(
        Date{m.year, m.month, d}, m.line, prec.value_or(kMissingReading),
        daily_temperature(m.values[kTavg][at], m.values[kTmax][at], m.values[kTmin][at]));
  }
}

class DlyReader {
 public:
  explicit DlyReader(TextReader& reader) : reader_(reader), builder_(reader) {}

  ClimateSeries read(std::string first_line, int first_line_number) {
    read_line(std::move(first_line), first_line_number);
    while (!reader_.at_end()) {
      const int line = reader_.line();
      std::string text = reader_.read_line();
      if (!all_blank(text)) read_line(std::move(text), line);
    }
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
    if (!has_dly_head(text)) {
      malformed(line, "it does not start with a station ID, a year, a month and an element");
    }
    if (text.size() < kShortestDlyLine || text.size() > kDlyColumns) {
      malformed(line, fmt::format("it has {} columns", text.size()));
    }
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

    const Date month{*parse_integer(view.substr(kYearAt, 4)),
                     *parse_integer(view.substr(kMonthAt, 2)), 1};
    if (!date_exists(month)) {
      throw FileError(fmt::format(
          "The climate file \"{}\" has the month {} of {} on line {}, a month that does not "
          "exist",
          reader_.source(), month.month, month.year, line));
    }
    if (!month_ || month_->year != month.year || month_->month != month.month) {
      if (month_) {
        const Date before{month_->year, month_->month, 1};
        if (month < before) {
          throw FileError(fmt::format(
              "The climate file \"{}\" has the month {}.{} on line {} after {}.{}: the "
              "months must follow one another in time",
              reader_.source(), month.month, month.year, line, before.month, before.year));
        }
        add_dly_month(*month_, builder_);
      }
      month_ = DlyMonth{};
      month_->year = month.year;
      month_->month = month.month;
      month_->line = line;
    }

    const std::string_view element = view.substr(kElementAt, 4);
    const auto* const known = std::find(std::begin(kDlyElements), std::end(kDlyElements), element);
    if (known == std::end(kDlyElements)) return;  // snow, wind, weather types...
    const auto e = static_cast<std::size_t>(known - std::begin(kDlyElements));
    if (month_->present[e]) {
      throw FileError(fmt::format(
          "The climate file \"{}\" has the {} of {}.{} again on line {} (first on line {})",
          reader_.source(), element, month.month, month.year, line, month_->element_line[e]));
    }
    month_->present[e] = true;
    month_->element_line[e] = line;

    const std::int32_t days = days_in_month(month.year, month.month);
    for (std::int32_t d = 1; d <= days; ++d) {
      const std::size_t at = kFirstDayAt + static_cast<std::size_t>(d - 1) * kDayColumns;
      const std::string_view value_text = trim_blanks(view.substr(at, kValueColumns));
      if (!parse_integer(value_text)) {
        TextReader::Token token;
        token.text = value_text;
        token.found = true;
        token.line = line;
        reader_.fail_conversion(token, fmt::format("a whole number for the {} of day {}.{}.{}",
                                                   element, d, month.month, month.year));
      }
      const double value = *parse_real(value_text);
      const bool failed_check = view[at + kQualityFlagAt] != ' ';
      if (value != kMissingReading && !failed_check) {
        month_->values[e][static_cast<std::size_t>(d - 1)] = value;
      }
    }
  }

  TextReader& reader_;
  SeriesBuilder builder_;
  std::string station_;
  std::optional<DlyMonth> month_;
};

// ---------------------------------------------------------------------------------------
// CSV

// The separators a table may use, the most likely first when a header holds as many of
// one as of another.
constexpr char kSeparators[] = {'\t', ';', ','};

std::string separator_name(char separator) {
  return separator == '\t' ? "tab" : fmt::format("\"{}\"", separator);
}

// The separator the header line uses most often outside quotes.
char header_separator(std::string_view line) {
  std::array<int, 3> counts{};
  bool quoted = false;
  for (const char c : line) {
    if (c == '"') quoted = !quoted;
    if (quoted) continue;
    for (std::size_t s = 0; s < counts.size(); ++s) counts[s] += c == kSeparators[s] ? 1 : 0;
  }
  const auto most = std::max_element(counts.begin(), counts.end());
  return *most == 0 ? ',' : kSeparators[static_cast<std::size_t>(most - counts.begin())];
}

// The fields of one line, unquoted and without the blanks around them (inside the quotes
// too: a number is read without them).
std::vector<std::string> split_fields(std::string_view line, char separator,
                                      const TextReader& reader, int line_number) {
  std::vector<std::string> fields;
  for (CsvField& f : split_csv_fields(line, separator, "climate", reader.source(), line_number)) {
    fields.push_back(std::move(f.text));
  }
  return fields;
}

// What a column holds.
enum class Role { date, year, month, day, tavg, tmax, tmin, prcp };

struct RoleNames {
  Role role;
  std::vector<std::string_view> names;  // the first the header holds names the column
};

const std::vector<RoleNames>& role_names() {
  static const std::vector<RoleNames> roles = {
      {Role::date, {"date", "datetime", "time", "timestamp"}},
      {Role::year, {"year", "yr", "yyyy"}},
      {Role::month, {"month", "mon", "mo"}},
      {Role::day, {"day", "dd"}},
      {Role::tavg,
       {"tavg", "tmean", "temp", "temperature", "t", "tas", "tg", "mean_temperature", "t_mean",
        "t_avg", "temp_mean", "mean_temp", "avg_temp", "temperature_mean", "temperature_2m_mean",
        "air_temperature"}},
      {Role::tmax,
       {"tmax", "tx", "tasmax", "max_temperature", "maximum_temperature", "t_max", "temp_max",
        "max_temp", "temperature_max", "temperature_2m_max"}},
      {Role::tmin,
       {"tmin", "tn", "tasmin", "min_temperature", "minimum_temperature", "t_min", "temp_min",
        "min_temp", "temperature_min", "temperature_2m_min"}},
      {Role::prcp,
       {"prcp", "precip", "precipitation", "pr", "rain", "rr", "p", "prec", "ppt", "rainfall",
        "precipitation_sum"}},
  };
  return roles;
}

const RoleNames& names_of(Role role) {
  for (const auto& r : role_names()) {
    if (r.role == role) return r;
  }
  return role_names().front();
}

// A header cell: its name (lower case, blanks, '-' and '.' as '_') and the unit written
// after it in parentheses or brackets, if any.
struct HeaderCell {
  std::string name;
  std::string unit;
};

HeaderCell header_cell(std::string_view cell) {
  HeaderCell out;
  std::string_view name = trim_blanks(cell);
  if (!name.empty() && (name.back() == ')' || name.back() == ']')) {
    const char open = name.back() == ')' ? '(' : '[';
    const std::size_t at = name.rfind(open);
    if (at != std::string_view::npos) {
      out.unit = std::string(trim_blanks(name.substr(at + 1, name.size() - at - 2)));
      name = trim_blanks(name.substr(0, at));
    }
  }
  for (const char c : name) {
    const char mapped = c == ' ' || c == '-' || c == '.' || c == '\t' ? '_' : to_lower(c);
    if (mapped == '_' && !out.name.empty() && out.name.back() == '_') continue;
    out.name += mapped;
  }
  return out;
}

bool is_celsius(std::string_view unit) {
  std::string u;
  for (const char c : unit) {
    if (c != ' ' && c != '_') u += to_lower(c);
  }
  static constexpr std::string_view kCelsius[] = {
      "°c", "ºc", "c", "degc", "degreesc", "celsius", "degreescelsius"};
  return std::find(std::begin(kCelsius), std::end(kCelsius), u) != std::end(kCelsius);
}

bool is_millimetres(std::string_view unit) {
  std::string u;
  for (const char c : unit) {
    if (c != ' ') u += to_lower(c);
  }
  static constexpr std::string_view kMillimetres[] = {"mm", "mm/day", "mm/d", "mmd-1"};
  return std::find(std::begin(kMillimetres), std::end(kMillimetres), u) != std::end(kMillimetres);
}

class CsvReader {
 public:
  explicit CsvReader(TextReader& reader) : reader_(reader), builder_(reader) {}

  ClimateSeries read(std::string header, int header_line) {
    header_ = std::move(header);
    separator_ = header_separator(header_);
    read_header(header_line);
    while (!reader_.at_end()) {
      const int line = reader_.line();
      const std::string text = reader_.read_line();
      if (!all_blank(text)) read_row(text, line);
    }
    return builder_.finish();
  }

 private:
  // The column of `role` among the header's cells, by the first of its names present.
  std::optional<std::size_t> find_column(Role role, const std::vector<HeaderCell>& cells,
                                         bool day_is_a_date, int line) const {
    std::vector<std::string_view> names = names_of(role).names;
    if (role == Role::date && day_is_a_date) names.push_back("day");
    for (const std::string_view name : names) {
      std::optional<std::size_t> found;
      for (std::size_t c = 0; c < cells.size(); ++c) {
        if (cells[c].name != name) continue;
        if (found) {
          throw FileError(fmt::format(
              "The climate file \"{}\" names the column {} twice in its header (line {}, "
              "columns {} and {}): which one to read is not clear",
              reader_.source(), name, line, *found + 1, c + 1));
        }
        found = c;
      }
      if (found) return found;
    }
    return std::nullopt;
  }

  [[noreturn]] void missing_column(std::string_view what) const {
    throw FileError(fmt::format("The climate file \"{}\" has no {}; its header is: {}",
                                reader_.source(), what, header_));
  }

  void check_unit(const HeaderCell& cell, bool temperature, int line) const {
    if (cell.unit.empty()) return;
    if (temperature ? is_celsius(cell.unit) : is_millimetres(cell.unit)) return;
    throw FileError(
        fmt::format("The climate file \"{}\" gives the column {} in \"{}\" (header, line {}): "
                    "temperatures are read in °C and precipitation in mm",
                    reader_.source(), cell.name, cell.unit, line));
  }

  void read_header(int line) {
    const std::vector<std::string> raw = split_fields(header_, separator_, reader_, line);
    columns_ = raw.size();
    std::vector<HeaderCell> cells;
    for (const auto& cell : raw) cells.push_back(header_cell(cell));

    year_ = find_column(Role::year, cells, false, line);
    month_ = find_column(Role::month, cells, false, line);
    const bool day_is_a_date = !(year_ && month_);
    date_ = find_column(Role::date, cells, day_is_a_date, line);
    if (!date_) {
      day_ = find_column(Role::day, cells, false, line);
      if (!(year_ && month_ && day_)) {
        missing_column(
            "date column: one named date (or time, day) holding the date as YYYY-MM-DD, or "
            "three named year, month and day");
      }
    }

    tavg_ = find_column(Role::tavg, cells, false, line);
    tmax_ = find_column(Role::tmax, cells, false, line);
    tmin_ = find_column(Role::tmin, cells, false, line);
    if (!tavg_ && !(tmax_ && tmin_)) {
      if (tmax_ || tmin_) {
        missing_column(
            fmt::format("{0} temperature column ({1}, {2}...) to make the daily mean with its {3} "
                        "temperature column (column {4})",
                        tmax_ ? "minimum" : "maximum", tmax_ ? "tmin" : "tmax", tmax_ ? "tn" : "tx",
                        tmax_ ? "maximum" : "minimum", tmax_ ? *tmax_ + 1 : *tmin_ + 1));
      }
      missing_column(
          "temperature column: a daily mean in °C (tavg, tmean, temp, temperature, t, tas...) "
          "or both the maximum and the minimum (tmax and tmin, tx and tn...)");
    }
    prcp_ = find_column(Role::prcp, cells, false, line);
    if (!prcp_) {
      missing_column(
          "precipitation column: daily precipitation in mm (prcp, precip, precipitation, pr, "
          "rain, rr, p...)");
    }
    for (const auto& column : {tavg_, tmax_, tmin_}) {
      if (column) check_unit(cells[*column], true, line);
    }
    check_unit(cells[*prcp_], false, line);
  }

  [[noreturn]] void not_a(std::string_view text, int line, std::string_view expected) const {
    TextReader::Token token;
    token.text = text;
    token.found = true;
    token.line = line;
    reader_.fail_conversion(token, expected);
  }

  std::int32_t whole_number(const std::string& field, int line, std::string_view what) const {
    const auto value = parse_integer(field);
    if (!value) not_a(field, line, fmt::format("a whole number for the {}", what));
    return *value;
  }

  // YYYY-MM-DD; month and day may have one digit.
  Date date_of(const std::string& field, int line) const {
    Date date;
    const auto digits = [](std::string_view part, std::size_t min, std::size_t max) {
      return part.size() >= min && part.size() <= max &&
             std::all_of(part.begin(), part.end(), is_digit);
    };
    const std::string_view text(field);
    const std::size_t first = text.find('-');
    const std::size_t second = first == std::string_view::npos ? first : text.find('-', first + 1);
    if (second == std::string_view::npos || !digits(text.substr(0, first), 4, 4) ||
        !digits(text.substr(first + 1, second - first - 1), 1, 2) ||
        !digits(text.substr(second + 1), 1, 2)) {
      not_a(field, line, "a date written YYYY-MM-DD");
    }
    date.year = *parse_integer(text.substr(0, first));
    date.month = *parse_integer(text.substr(first + 1, second - first - 1));
    date.day = *parse_integer(text.substr(second + 1));
    return date;
  }

  // A reading in tenths from a field in °C or mm; kMissingReading for an empty field, NA
  // and -9999.
  double reading(std::string field, int line, std::string_view what) const {
    if (field.empty() || lower(field) == "na") return kMissingReading;
    if (separator_ != ',' && std::count(field.begin(), field.end(), ',') == 1 &&
        field.find('.') == std::string::npos) {
      std::replace(field.begin(), field.end(), ',', '.');
    }
    if (parse_real(field) == kMissingReading) return kMissingReading;
    const std::optional<double> tenths = tenths_of(field);
    if (!tenths) not_a(field, line, fmt::format("a number for the {}", what));
    return *tenths;
  }

  void read_row(const std::string& text, int line) {
    std::vector<std::string> fields = split_fields(text, separator_, reader_, line);
    if (std::all_of(fields.begin(), fields.end(), [](const std::string& f) { return f.empty(); })) {
      return;
    }
    if (fields.size() != columns_) {
      throw FileError(fmt::format(
          "The climate file \"{}\" has {} fields on line {} where its header has {} (fields "
          "separated by {})",
          reader_.source(), fields.size(), line, columns_, separator_name(separator_)));
    }

    Date date;
    if (date_) {
      date = date_of(fields[*date_], line);
    } else {
      date = Date{whole_number(fields[*year_], line, "year"),
                  whole_number(fields[*month_], line, "month"),
                  whole_number(fields[*day_], line, "day")};
    }
    if (!date_exists(date)) {
      throw FileError(fmt::format(
          "The climate file \"{}\" has the date {} on line {}, a day that does not exist "
          "(day.month.year)",
          reader_.source(), date_text(date), line));
    }

    const auto temperature = [&](const std::optional<std::size_t>& column,
                                 std::string_view what) -> std::optional<double> {
      if (!column) return std::nullopt;
      const double value = reading(fields[*column], line, what);
      if (value == kMissingReading) return std::nullopt;
      return value;
    };
    const double temp = daily_temperature(temperature(tavg_, "mean temperature in °C"),
                                          temperature(tmax_, "maximum temperature in °C"),
                                          temperature(tmin_, "minimum temperature in °C"));
    const double prec = reading(fields[*prcp_], line, "precipitation in mm");
    builder_.add_day(date, line, prec, temp);
  }

  TextReader& reader_;
  SeriesBuilder builder_;
  std::string header_;
  char separator_ = ',';
  std::size_t columns_ = 0;
  std::optional<std::size_t> date_, year_, month_, day_, tavg_, tmax_, tmin_, prcp_;
};

// The first line of `text` (after a byte-order mark) that holds more than blanks.
std::string_view first_line(std::string_view text) {
  if (text.starts_with(kUtf8ByteOrderMark)) text.remove_prefix(kUtf8ByteOrderMark.size());
  while (!text.empty()) {
    const std::size_t end = text.find_first_of("\r\n");
    const std::string_view line = text.substr(0, end);
    if (!all_blank(line)) return line;
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return {};
}

// A word that is not a number: a header cell. Bytes beyond ASCII count as letters, so a
// header in another alphabet is still a header.
bool has_word(std::string_view line) {
  std::size_t i = 0;
  while (i < line.size()) {
    const auto separates = [](char c) { return is_blank_char(c) || c == ',' || c == ';' || c == '"'; };
    while (i < line.size() && separates(line[i])) ++i;
    const std::size_t begin = i;
    bool letter = false;
    while (i < line.size() && !separates(line[i])) {
      letter = letter || is_ascii_letter(line[i]) || static_cast<unsigned char>(line[i]) >= 0x80;
      ++i;
    }
    if (letter && !parse_real(line.substr(begin, i - begin))) return true;
  }
  return false;
}

}  // namespace

ClimateFormat detect_climate_format(std::string_view text) {
  const std::string_view line = first_line(text);
  if (has_dly_head(line)) return ClimateFormat::ghcn_daily;
  if (has_word(line)) return ClimateFormat::csv;
  return ClimateFormat::per_year;
}

ClimateSeries read_climate_series(TextReader& reader) {
  int line = 0;
  std::string first;
  while (!reader.at_end()) {
    line = reader.line();
    first = reader.read_line();
    if (!all_blank(first)) break;
    first.clear();
  }
  if (first.empty()) {
    throw FileError(
        fmt::format("The climate file \"{}\" holds no day: it is empty", reader.source()));
  }
  switch (detect_climate_format(first)) {
    case ClimateFormat::ghcn_daily:
      return DlyReader(reader).read(std::move(first), line);
    case ClimateFormat::csv:
      return CsvReader(reader).read(std::move(first), line);
    case ClimateFormat::per_year:
      break;
  }
  throw FileError(fmt::format(
      "The climate file \"{}\" is a file of one year (a day on each line: day, month, year, "
      "precipitation and temperature), neither a GHCN-Daily file nor a CSV table with a "
      "header",
      reader.source()));
}

}  // namespace lignara
