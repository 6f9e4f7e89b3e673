/*
 * Reads a daily climate table into a ClimateSeries, with temperatures in °C and precipitation in
 * mm converted to tenths. The header decides everything that follows: its separator splits the
 * rows, and its cell names are matched against lists of known names to fix the column of each
 * quantity. Rows are then turned one by one into a date, a temperature and a precipitation, and
 * handed to a ClimateSeriesBuilder, which gives the finished series. Because the column positions
 * and the field count are set by the header, it must be read before the first row.
 */
#include "io/climate_csv.h"

#include <algorithm>
#include <charconv>
#include <limits>
#include <optional>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "base/error.h"
#include "io/calendar.h"
#include "io/char_class.h"
#include "io/climate_limits.h"
#include "io/csv_fields.h"

namespace lignara {

namespace {

std::string lower(std::string_view text) {
  std::string out(text);
  std::transform(out.begin(), out.end(), out.begin(), to_lower);
  return out;
}

// A value in tenths of the per-year file's units from its text in whole units, by moving
// the decimal point one place to the right in the text: "12.3" gives "123", "-0.05"
// "-0.5", "7" "70", "1.5e3" "1.5e4". Converting that text as the per-year reader does
// gives the number a per-year file writing those tenths would give, bit for bit; a binary
// multiplication by ten would round a second time. Empty when `text` is not a number.
std::optional<double> tenths_of(std::string_view text) {
  // Checking the whole text first lets the code below cut it at the exponent or the point without
  // looking at its form again.
  if (!parse_real(text)) return std::nullopt;
  std::string tenths;
  const std::size_t exponent = text.find_first_of("eE");
  if (exponent != std::string_view::npos) {
    // The exponent goes up by one instead; its text was checked above.
    std::string_view power = text.substr(exponent + 1);
    // std::from_chars does not accept a leading plus sign, so "2e+3" would fail without this; it
    // becomes "2e4".
    if (!power.empty() && power.front() == '+') power.remove_prefix(1);
    std::int32_t value = 0;
    const auto [end, ec] = std::from_chars(power.data(), power.data() + power.size(), value);
    // The largest 32-bit exponent is refused too, because the value + 1 below would overflow.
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
      // A point with nothing after it: "12." becomes "120".
      if (fraction.empty()) {
        tenths = fmt::format("{}0", whole);
      } else if (fraction.size() == 1) {
        tenths = fmt::format("{}{}", whole, fraction);
      } else {
        // The first decimal crosses the point and the rest stays behind it: "3.25" becomes "32.5".
        // A zero before the point is kept, so "-0.05" becomes "-00.5", the same number as -0.5.
        tenths = fmt::format("{}{}.{}", whole, fraction.front(), fraction.substr(1));
      }
    }
  }
  // Can still be empty for a number near the top of the range: 1e308 is a double, but 1e309 is
  // not.
  return parse_real(tenths);
}

std::string separator_name(char separator) {
  // A tab printed between quotes would look like blanks in a message, so it is named in words.
  return separator == '\t' ? "tab" : fmt::format("\"{}\"", separator);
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

// The names must be written as header_cell produces them: lower case, with '_' for blanks, '-' and
// '.'; a name in another form would never match. The table is static, so the references that
// names_of returns stay valid.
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
  // Each Role has its entry, so this is not reached now. A new Role without one would silently be
  // searched under the date names.
  return role_names().front();
}

// A header cell: its name (lower case, blanks, '-' and '.' as '_') and the unit written
// after it in parentheses or brackets, if any.
struct HeaderCell {
  std::string name;
  // Kept as the file writes it, apart from outer blanks, because the refusal in check_unit quotes
  // it.
  std::string unit;
};

// "Max Temp [°C]" gives the name "max_temp" and the unit "°C". A cell that does not end in a
// bracket has no unit, and its whole text is the name.
HeaderCell header_cell(std::string_view cell) {
  HeaderCell out;
  std::string_view name = trim_blanks(cell);
  if (!name.empty() && (name.back() == ')' || name.back() == ']')) {
    const char open = name.back() == ')' ? '(' : '[';
    // Searches from the end, so with two bracketed parts the last is the unit: "temp (2 m) (°C)"
    // gives "°C".
    const std::size_t at = name.rfind(open);
    if (at != std::string_view::npos) {
      // Leaves out both brackets: for "t (mm)" the size is 6 and the bracket is at 2, which gives
      // 2 characters from position 3.
      out.unit = std::string(trim_blanks(name.substr(at + 1, name.size() - at - 2)));
      name = trim_blanks(name.substr(0, at));
    }
  }
  for (const char c : name) {
    const char mapped = c == ' ' || c == '-' || c == '.' || c == '\t' ? '_' : to_lower(c);
    // Runs of separators shrink to one '_', so "Mean - Temp" and "Mean Temp" give the same name.
    if (mapped == '_' && !out.name.empty() && out.name.back() == '_') continue;
    out.name += mapped;
  }
  return out;
}

// Blanks and underscores are dropped before comparing, so "Deg C" and "degrees_C" both match.
bool is_celsius(std::string_view unit) {
  std::string u;
  for (const char c : unit) {
    if (c != ' ' && c != '_') u += to_lower(c);
  }
  // The first two entries look alike but are different characters: the degree sign and the ordinal
  // sign that is often typed for it.
  static constexpr std::string_view kCelsius[] = {
      "°c", "ºc", "c", "degc", "degreesc", "celsius", "degreescelsius"};
  return std::find(std::begin(kCelsius), std::end(kCelsius), u) != std::end(kCelsius);
}

// Only blanks are dropped: "mm / day" matches as "mm/day" and "mm d-1" as "mmd-1".
bool is_millimetres(std::string_view unit) {
  std::string u;
  for (const char c : unit) {
    if (c != ' ') u += to_lower(c);
  }
  static constexpr std::string_view kMillimetres[] = {"mm", "mm/day", "mm/d", "mmd-1"};
  return std::find(std::begin(kMillimetres), std::end(kMillimetres), u) != std::end(kMillimetres);
}

// Serves one file: the columns found in the header and the days gathered in the builder belong to
// a single call of read. It keeps a reference to the reader, which must outlive it.
class CsvReader {
 public:
  explicit CsvReader(TextReader& reader) : reader_(reader), builder_(reader) {}

  ClimateSeries read(std::string header, int header_line) {
    reader_.refuse_control_characters("climate", true);
    // The caller has already taken the header from the reader, so its characters are checked
    // separately, under its own line number.
    reader_.check_characters(header, header_line);
    header_ = std::move(header);
    // Header names may hold blanks ("Mean temperature"), so a climate table is never read
    // as blank-separated: a header without a separator is one column.
    const char separator = line_separator(header_);
    separator_ = separator == kBlankSeparated ? ',' : separator;
    read_header(header_line);
    while (!reader_.at_end()) {
      const int line = reader_.line();
      const std::string text = reader_.read_line();
      if (!is_blank_text(text)) read_row(text, line);
    }
    return builder_.finish();
  }

 private:
  // The column of `role` among the header's cells, by the first of its names present.
  std::optional<std::size_t> find_column(Role role, const std::vector<HeaderCell>& cells,
                                         bool day_is_a_date, int line) const {
    // A copy, because "day" may be added for this one search and the shared table must stay as it
    // is.
    std::vector<std::string_view> names = names_of(role).names;
    if (role == Role::date && day_is_a_date) names.push_back("day");
    // The order of the names decides, not the order of the columns: with "temp" in column 2 and
    // "tavg" in column 3, tavg is taken. A repeated name is refused only when the search gets to
    // it, so "temp" twice beside a single "tavg" does no harm.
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
    // A column without a unit is accepted and taken to be in °C or mm.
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

    // Year and month are looked up first because they settle what "day" means: in "day,tavg,prcp"
    // it holds whole dates, in "year,month,day,..." the day of the month.
    year_ = find_column(Role::year, cells, false, line);
    month_ = find_column(Role::month, cells, false, line);
    const bool day_is_a_date = !(year_ && month_);
    // A date column takes precedence. If there is one, day_ stays empty and read_row does not use
    // the separate year and month columns.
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
    // A mean column is enough by itself; without it both extremes are needed. With just one of
    // them, the message names the column that was found and its missing partner.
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
    // The extremes are checked even when a mean column exists, since read_row reads them too: a
    // tmax in °F refuses the file despite a good tavg.
    for (const auto& column : {tavg_, tmax_, tmin_}) {
      if (column) check_unit(cells[*column], true, line);
    }
    check_unit(cells[*prcp_], false, line);
  }

  // Checks only that the field is a whole number. A month of 13 passes here and is caught by
  // is_climate_date in read_row.
  std::int32_t whole_number(const std::string& field, int line, std::string_view what) const {
    const auto value = parse_integer(field);
    if (!value)
      reader_.fail_conversion(field, line, fmt::format("a whole number for the {}", what));
    return *value;
  }

  // YYYY-MM-DD; month and day may have one digit.
  CalendarDate date_of(const std::string& field, int line) const {
    CalendarDate date;
    const auto digits = [](std::string_view part, std::size_t min, std::size_t max) {
      return part.size() >= min && part.size() <= max && is_digits(part);
    };
    const std::string_view text(field);
    // For "2001-3-07" the dashes are at 4 and 6, which gives "2001", "3" and "07". A time after
    // the day, as in "2001-03-07T00:00", makes the last part too long and is refused.
    const std::size_t first = text.find('-');
    const std::size_t second = first == std::string_view::npos ? first : text.find('-', first + 1);
    if (second == std::string_view::npos || !digits(text.substr(0, first), 4, 4) ||
        !digits(text.substr(first + 1, second - first - 1), 1, 2) ||
        !digits(text.substr(second + 1), 1, 2)) {
      reader_.fail_conversion(field, line, "a date written YYYY-MM-DD");
    }
    // The parts are known to be one to four digits, so these conversions cannot fail and may be
    // dereferenced directly.
    date.year = *parse_integer(text.substr(0, first));
    date.month = *parse_integer(text.substr(first + 1, second - first - 1));
    date.day = *parse_integer(text.substr(second + 1));
    return date;
  }

  // A reading in tenths from a field in °C or mm, `what` of the column (in words, "mean
  // temperature"); kMissingReading for an empty field, NA and -9999.
  double reading(const std::string& field, int line, ClimateElement element,
                 std::string_view what) const {
    if (field.empty() || lower(field) == "na") return kMissingReading;
    const std::string text = with_decimal_point(field, separator_);
    // The mark must be recognised in whole units: moved to tenths, -9999 would be -99990 and no
    // longer equal the mark.
    if (parse_real(text) == kMissingReading) return kMissingReading;
    const bool temperature = element == ClimateElement::temperature;
    const std::string_view unit = temperature ? "°C" : "mm";
    const ReadingPlace place{reader_.source(), line, false};
    const auto named = [&] { return fmt::format("the {} {} {}", what, field, unit); };
    const std::optional<double> tenths = tenths_of(text);
    // Two cases end up here: text that is no number, which is a conversion error, and a number
    // such as 1e308 that is too large in tenths. refuse_reading must not return, because `tenths`
    // is empty below.
    if (!tenths) {
      const std::optional<double> value = parse_real(text);
      if (!value) {
        reader_.fail_conversion(text, line, fmt::format("a number for the {} in {}", what, unit));
      }
      // A number whose tenths no double holds lies far beyond every limit.
      refuse_reading(element, *value, place, named());
    }
    // `named` is passed uncalled, so its text need not be built for an ordinary reading.
    check_reading(element, *tenths, place, named);
    return *tenths;
  }

  void read_row(const std::string& text, int line) {
    std::vector<std::string> fields = split_fields(text, separator_, reader_, line);
    // A row of separators alone, such as ",,,", counts as blank. This comes before the field
    // count, so its number of separators does not matter.
    if (std::all_of(fields.begin(), fields.end(), [](const std::string& f) { return f.empty(); })) {
      return;
    }
    // Besides catching broken rows, this makes the column positions from the header valid indexes
    // into `fields`. A decimal comma in a comma-separated file shows up here: "2001-01-01,3,5,0"
    // has four fields under a header of three.
    if (fields.size() != columns_) {
      throw FileError(fmt::format(
          "The climate file \"{}\" has {} fields on line {} where its header has {} (fields "
          "separated by {})",
          reader_.source(), fields.size(), line, columns_, separator_name(separator_)));
    }

    CalendarDate date;
    if (date_) {
      date = date_of(fields[*date_], line);
    } else {
      // Fields inside braces are evaluated from left to right, so with several bad ones the year
      // is reported before the month and the day.
      date = CalendarDate{whole_number(fields[*year_], line, "year"),
                          whole_number(fields[*month_], line, "month"),
                          whole_number(fields[*day_], line, "day")};
    }
    // Both ways of writing a date meet here. The earlier checks look at form only, so 2001-02-30
    // gets this far.
    if (!is_climate_date(date)) {
      throw FileError(fmt::format(
          "The climate file \"{}\" has the date {} on line {}, a day that does not exist "
          "(day.month.year)",
          reader_.source(), date_text(date), line));
    }

    // A column the header lacks and a missing value in a column that exists both become nullopt,
    // so daily_temperature sees one kind of absence.
    const auto temperature = [&](const std::optional<std::size_t>& column,
                                 std::string_view what) -> std::optional<double> {
      if (!column) return std::nullopt;
      const double value = reading(fields[*column], line, ClimateElement::temperature, what);
      if (value == kMissingReading) return std::nullopt;
      return value;
    };
    const double temp = daily_temperature(temperature(tavg_, "mean temperature"),
                                          temperature(tmax_, "maximum temperature"),
                                          temperature(tmin_, "minimum temperature"));
    // Unlike the temperatures, a missing precipitation is not made optional: kMissingReading goes
    // to the builder as it is.
    const double prec =
        reading(fields[*prcp_], line, ClimateElement::precipitation, "precipitation");
    builder_.add_day(date, line, prec, temp);
  }

  TextReader& reader_;
  ClimateSeriesBuilder builder_;
  std::string header_;
  char separator_ = ',';
  std::size_t columns_ = 0;
  // Positions counted from 0, empty when not found. After read_header either date_ or all of
  // year_, month_ and day_ are set, tavg_ or both extremes are set, and prcp_ is set; read_row
  // dereferences them on that ground.
  std::optional<std::size_t> date_, year_, month_, day_, tavg_, tmax_, tmin_, prcp_;
};

}  // namespace

// Looks for a word that is not a number. The quote counts as a separator, so "date" in quotes is
// seen as the bare word, while "1.5e3" contains a letter but parses as a number and does not make
// a header.
bool is_climate_csv_header(std::string_view line) {
  std::size_t i = 0;
  while (i < line.size()) {
    const auto separates = [](char c) {
      return is_blank_char(c) || c == ',' || c == ';' || c == '"';
    };
    while (i < line.size() && separates(line[i])) ++i;
    const std::size_t begin = i;
    bool letter = false;
    while (i < line.size() && !separates(line[i])) {
      // Bytes from 0x80 up belong to non-ASCII characters and count as letters, so a header in
      // another script is recognised. The cast is needed because char may be signed, and such
      // bytes would then be negative.
      letter = letter || is_letter(line[i]) || static_cast<unsigned char>(line[i]) >= 0x80;
      ++i;
    }
    if (letter && !parse_real(line.substr(begin, i - begin))) return true;
  }
  return false;
}

// The reader must stand just behind the header, whose text and line number the caller passes in.
ClimateSeries read_climate_csv(TextReader& reader, std::string header, int header_line) {
  return CsvReader(reader).read(std::move(header), header_line);
}

}  // namespace lignara
