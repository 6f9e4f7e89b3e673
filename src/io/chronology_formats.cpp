#include "io/chronology_formats.h"

#include <algorithm>
#include <array>
#include <optional>
#include <utility>

#include <fmt/format.h>

#include "base/error.h"
#include "io/csv_fields.h"
#include "io/general_format.h"

namespace lignara {

namespace {

struct SourceLine {
  int number = 0;
  std::string text;  // without its line end
};

bool is_digit(char c) {
  return c >= '0' && c <= '9';
}
bool is_letter(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}
bool is_blank_line(std::string_view line) {
  return std::all_of(line.begin(), line.end(), is_blank_char);
}

// The lines the reader has left, numbered as the reader numbers them, and whether the
// last one ends with a line end.
struct Lines {
  std::vector<SourceLine> lines;
  bool last_line_ended = true;
};

Lines take_lines(TextReader& reader) {
  Lines taken;
  while (!reader.at_end()) {
    SourceLine line;
    line.number = reader.line();
    line.text = reader.read_line();
    taken.last_line_ended = reader.line() > line.number;
    taken.lines.push_back(std::move(line));
  }
  return taken;
}

std::string joined_text(const Lines& taken) {
  std::string text;
  for (std::size_t i = 0; i < taken.lines.size(); ++i) {
    text += taken.lines[i].text;
    if (i + 1 < taken.lines.size() || taken.last_line_ended) text += '\n';
  }
  return text;
}

// ---------------------------------------------------------------------------------------
// Two columns

// Whether the two-column reader reads every line of the text without a conversion error
// (chronology_file.cpp: a whole-number year, a real index, the rest of the line skipped).
bool reads_as_two_columns(const std::string& text) {
  TextReader reader(text, std::string());
  while (!reader.at_end()) {
    const TextReader::Token year = reader.next_token();
    if (!year.found) break;
    if (!parse_integer(year.text)) return false;
    if (!reader.try_read_real()) return false;
    reader.skip_line();
  }
  return true;
}

ChronologySeries read_two_column_series(const std::string& text, const std::string& source) {
  TextReader reader(text, source);
  ChronologySeries series;
  while (!reader.at_end()) {
    const TextReader::Token year_token = reader.next_token();
    if (!year_token.found) break;
    const auto year = parse_integer(year_token.text);
    if (!year) reader.fail_conversion(year_token, "a valid year");
    const double value = reader.read_real();
    reader.skip_line();
    series.years.push_back(*year);
    series.values.push_back(value);
    series.lines.push_back(year_token.line);
  }
  return series;
}

// ---------------------------------------------------------------------------------------
// Tucson decadal format

constexpr int kTucsonMissing = 9990;
constexpr int kTucsonFieldWidth = 7;  // 4 columns of index, 3 of sample depth
constexpr int kTucsonFields = 10;
constexpr std::size_t kTucsonYearWidth = 4;

struct TucsonLine {
  std::string id;
  std::int32_t first_year = 0;
  int fields = 0;
  std::array<std::int32_t, kTucsonFields> index{};
};

// A whole number right-aligned in its columns: blanks, an optional minus, digits up to
// the last column.
std::optional<std::int32_t> right_aligned(std::string_view columns, bool may_be_negative) {
  std::size_t i = 0;
  while (i < columns.size() && columns[i] == ' ') ++i;
  std::string_view number = columns.substr(i);
  std::string_view digits = number;
  if (may_be_negative && !digits.empty() && digits.front() == '-') digits.remove_prefix(1);
  if (digits.empty() || !std::all_of(digits.begin(), digits.end(), is_digit)) return std::nullopt;
  return parse_integer(number);
}

// The line read with an ID of `id_width` columns and `fields` fields after the year.
std::optional<TucsonLine> tucson_fields(std::string_view line, std::size_t id_width, int fields) {
  std::string_view id = line.substr(0, id_width);
  while (!id.empty() && id.back() == ' ') id.remove_suffix(1);
  // An ID is a code of letters and digits; blanks pad it to its columns. Separators and
  // quotes never belong to one, which keeps CSV rows from passing for Tucson lines.
  if (id.empty()) return std::nullopt;
  for (const char c : id) {
    if (is_blank_char(c) || c == ',' || c == ';' || c == '"') return std::nullopt;
  }
  const auto first_year = right_aligned(line.substr(id_width, kTucsonYearWidth), true);
  if (!first_year) return std::nullopt;

  TucsonLine parsed;
  parsed.id = std::string(id);
  parsed.first_year = *first_year;
  parsed.fields = fields;
  std::size_t at = id_width + kTucsonYearWidth;
  for (int k = 0; k < fields; ++k, at += kTucsonFieldWidth) {
    const auto index = right_aligned(line.substr(at, 4), true);
    const auto depth = right_aligned(line.substr(at + 4, 3), false);
    if (!index || !depth) return std::nullopt;
    parsed.index[static_cast<std::size_t>(k)] = *index;
  }
  return parsed;
}

// A Tucson data line, recognised by its shape: an ID of 6 to 8 columns, the year in the
// next 4, and whole fields of 7 columns. The ID's width follows from the line's length
// (the widths 6, 7 and 8 leave different remainders of 7), so the year never has to be
// guessed from the ID's characters. A line longer than ten fields is a data line when the
// ten fields are followed by a blank: the data bank's layout keeps a record number there.
std::optional<TucsonLine> tucson_line(std::string_view line) {
  while (!line.empty() && is_blank_char(line.back())) line.remove_suffix(1);
  constexpr std::size_t kFieldsWidth = kTucsonFieldWidth * kTucsonFields;
  for (std::size_t id_width = 6; id_width <= 8; ++id_width) {
    const std::size_t head = id_width + kTucsonYearWidth;
    if (line.size() < head + kTucsonFieldWidth) continue;
    const std::size_t rest = line.size() - head;
    if (rest % kTucsonFieldWidth != 0 || rest > kFieldsWidth) continue;
    if (auto parsed = tucson_fields(line, id_width, static_cast<int>(rest / kTucsonFieldWidth))) {
      return parsed;
    }
  }
  for (std::size_t id_width = 6; id_width <= 8; ++id_width) {
    const std::size_t head = id_width + kTucsonYearWidth;
    if (line.size() <= head + kFieldsWidth || line[head + kFieldsWidth] != ' ') continue;
    if (auto parsed = tucson_fields(line, id_width, kTucsonFields)) return parsed;
  }
  return std::nullopt;
}

// The last year of the decade that `year` lies in (1948 -> 1949, -15 -> -11).
std::int32_t decade_end(std::int32_t year) {
  const std::int32_t in_decade = ((year % 10) + 10) % 10;
  return year - in_decade + 9;
}

std::vector<ChronologySeries> read_tucson(const std::vector<SourceLine>& lines,
                                          const std::string& source) {
  std::vector<ChronologySeries> all;
  // Per series: the last year its lines have reached and the line that reached it.
  std::vector<std::pair<std::int32_t, int>> reached;
  for (const SourceLine& line : lines) {
    const auto data = tucson_line(line.text);
    if (!data) continue;
    if (all.empty() || all.back().id != data->id) {
      const auto earlier = std::find_if(
          all.begin(), all.end(), [&](const ChronologySeries& s) { return s.id == data->id; });
      if (earlier != all.end()) {
        throw FileError(fmt::format(
            "The chronology file \"{}\" holds the chronology {} again on line {}, after the "
            "chronology {}: the lines of a chronology must follow each other",
            source, data->id, line.number, all.back().id));
      }
      ChronologySeries series;
      series.id = data->id;
      all.push_back(std::move(series));
      reached.emplace_back(0, 0);
    }
    ChronologySeries& series = all.back();
    auto& [last_year, last_line] = reached.back();
    if (last_line != 0 && data->first_year <= last_year) {
      throw FileError(fmt::format(
          "The chronology {} of the file \"{}\" does not hold its years in increasing order: "
          "line {} starts with the year {}, but line {} already reached the year {}",
          series.id, source, line.number, data->first_year, last_line, last_year));
    }
    // A line holds the years from its first one to the end of that decade; fields beyond
    // it can only be padding.
    const std::int32_t last_of_decade = decade_end(data->first_year);
    for (int k = 0; k < data->fields; ++k) {
      const std::int32_t year = data->first_year + k;
      const std::int32_t index = data->index[static_cast<std::size_t>(k)];
      if (year > last_of_decade) {
        if (index == kTucsonMissing) continue;
        throw FileError(fmt::format(
            "The chronology {} of the file \"{}\" holds a value for the year {} on line {}, "
            "which starts with the year {}: a line holds the years up to the end of its "
            "decade, {}",
            series.id, source, year, line.number, data->first_year, last_of_decade));
      }
      if (index == kTucsonMissing) {
        series.missing.push_back({year, line.number});
        continue;
      }
      series.years.push_back(year);
      // The index is stored times 1000. Dividing by 1000, rather than multiplying by
      // 0.001 (which is not exactly a double), gives the very double that the index's
      // decimal text ("0.782" for 782) reads as in the other formats.
      series.values.push_back(static_cast<double>(index) / 1000.0);
      series.lines.push_back(line.number);
    }
    last_year = std::min(last_of_decade, data->first_year + data->fields - 1);
    last_line = line.number;
  }
  return all;
}

// ---------------------------------------------------------------------------------------
// CSV

// Columns separated by runs of blanks.
constexpr char kBlanks = kBlankSeparated;

using Field = CsvField;

std::vector<Field> split_fields(std::string_view line, char separator, int line_number,
                                const std::string& source) {
  return split_csv_fields(line, separator, "chronology", source, line_number);
}

// The separators a line holds outside quoted fields.
struct SeparatorsSeen {
  bool tab = false;
  bool semicolon = false;
  bool comma = false;
};

SeparatorsSeen separators_outside_quotes(std::string_view line) {
  SeparatorsSeen seen;
  bool quoted = false;
  for (const char c : line) {
    if (c == '"') quoted = !quoted;
    if (quoted) continue;
    seen.tab = seen.tab || c == '\t';
    seen.semicolon = seen.semicolon || c == ';';
    seen.comma = seen.comma || c == ',';
  }
  return seen;
}

// Whether a line holds a comma outside a number. "0,782" after the first column of a line
// is a number with a decimal comma, as a two-column file written in a comma locale has it;
// "1948,0.782" is two columns separated by a comma.
bool has_comma_outside_a_number(std::string_view line) {
  std::size_t i = 0;
  int token_number = 0;
  while (i < line.size()) {
    while (i < line.size() && is_blank_char(line[i])) ++i;
    const std::size_t begin = i;
    while (i < line.size() && !is_blank_char(line[i])) ++i;
    if (begin == i) break;
    const std::string_view token = line.substr(begin, i - begin);
    ++token_number;
    const std::size_t comma = token.find(',');
    if (comma == std::string_view::npos) continue;
    std::string_view whole = token.substr(0, comma);
    if (!whole.empty() && (whole.front() == '-' || whole.front() == '+')) whole.remove_prefix(1);
    const std::string_view fraction = token.substr(comma + 1);
    const bool decimal_comma = token_number > 1 && !whole.empty() && !fraction.empty() &&
                               std::all_of(whole.begin(), whole.end(), is_digit) &&
                               std::all_of(fraction.begin(), fraction.end(), is_digit);
    if (!decimal_comma) return true;
  }
  return false;
}

// The file's separator, from the first line that holds one. A tab or a semicolon wins
// over a comma, which may then be a decimal comma; so does a blank before a number with a
// decimal comma.
char csv_separator(const std::vector<SourceLine>& lines) {
  for (const SourceLine& line : lines) {
    const SeparatorsSeen seen = separators_outside_quotes(line.text);
    if (seen.tab) return '\t';
    if (seen.semicolon) return ';';
    if (seen.comma && has_comma_outside_a_number(line.text)) return ',';
  }
  return kBlanks;
}

bool is_missing_value(std::string_view text) {
  return text.empty() || text == "NA";
}

std::optional<double> parse_csv_value(std::string_view text, char separator) {
  // A decimal comma only where the comma does not separate the columns.
  if (separator != ',' && separator != kBlanks && text.find(',') != std::string_view::npos) {
    return parse_general(text, ',');
  }
  return parse_general(text, '.');
}

void fail_field(const TextReader& messages, const std::string& text, int line,
                std::string_view expected) {
  TextReader::Token token;
  token.text = text;
  token.found = true;
  token.line = line;
  messages.fail_conversion(token, expected);
}

ChronologySeries read_csv(const std::vector<SourceLine>& lines, const std::string& source) {
  const char separator = csv_separator(lines);
  // Conversion errors are worded by the token reader, as for the two-column format.
  const TextReader messages(std::string(), source);
  ChronologySeries series;
  bool first_row = true;
  std::size_t header_fields = 0;  // the columns a header row names; 0 without one
  std::int32_t previous_year = 0;
  int previous_line = 0;
  for (const SourceLine& line : lines) {
    if (is_blank_line(line.text)) continue;
    const std::vector<Field> fields = split_fields(line.text, separator, line.number, source);
    const std::string& year_text = fields.empty() ? std::string() : fields[0].text;
    const auto year = parse_general_integer(year_text);
    if (first_row) {
      first_row = false;
      // A first row that names the columns: no year, but names (R leaves the first one
      // empty, as the column of its row names has none).
      const bool names =
          year_text.empty() || std::any_of(fields.begin(), fields.end(), [](const Field& f) {
            return std::any_of(f.text.begin(), f.text.end(), is_letter);
          });
      if (!year && names) {
        header_fields = fields.size();
        continue;
      }
    }
    // A row may have one field more than its header names: R's write.table leaves the
    // header cell of its (quoted) row names out. Beyond that, or an unquoted year with a
    // whole-number index and digits after it where commas separate, the row does not read
    // as its header says: most likely a decimal comma ("1948,0,782"), which would
    // otherwise give the index 0 without a word.
    const auto digits = [](const std::string& t) {
      return !t.empty() &&
             std::all_of(t.begin(), t.end(), [](char c) { return c >= '0' && c <= '9'; });
    };
    const bool decimal_comma = separator == ',' && fields.size() == header_fields + 1 &&
                               !fields[0].quoted && fields.size() >= 3 &&
                               digits(fields[1].text) && digits(fields[2].text);
    if (header_fields != 0 && (fields.size() > header_fields + 1 || decimal_comma)) {
      throw FileError(fmt::format(
          "The chronology file \"{}\" has {} fields on line {} where its header names {}{}",
          source, fields.size(), line.number, header_fields,
          separator == ',' ? "; a decimal comma needs a semicolon or a tab between the fields"
                           : ""));
    }
    if (!year) fail_field(messages, year_text, line.number, "a valid year");
    if (previous_line != 0 && *year <= previous_year) {
      throw FileError(fmt::format(
          "The chronology file \"{}\" does not hold its years in increasing order: line {} "
          "holds the year {} after the year {} on line {}",
          source, line.number, *year, previous_year, previous_line));
    }
    previous_year = *year;
    previous_line = line.number;
    const std::string value_text = fields.size() < 2 ? std::string() : fields[1].text;
    if (is_missing_value(value_text)) {
      series.missing.push_back({*year, line.number});
      continue;
    }
    const auto value = parse_csv_value(value_text, separator);
    if (!value) fail_field(messages, value_text, line.number, "a valid number");
    series.years.push_back(*year);
    series.values.push_back(*value);
    series.lines.push_back(line.number);
  }
  return series;
}

// ---------------------------------------------------------------------------------------
// Telling the formats apart

// Whether a line shows that its text is CSV: a tab or a semicolon, or a comma outside a
// number. A decimal comma between blanks stays the two-column reader's to refuse.
bool has_csv_separator(std::string_view line) {
  if (line.find('\t') != std::string_view::npos) return true;
  if (line.find(';') != std::string_view::npos) return true;
  return has_comma_outside_a_number(line);
}

// A first line that names columns: it holds a letter and does not start with a year.
bool is_header_row(std::string_view line) {
  if (std::none_of(line.begin(), line.end(), is_letter)) return false;
  std::size_t i = 0;
  while (i < line.size() && is_blank_char(line[i])) ++i;
  std::size_t end = i;
  while (end < line.size() && !is_blank_char(line[end])) ++end;
  return !parse_integer(line.substr(i, end - i));
}

ChronologyFormat detect_format(const std::vector<SourceLine>& lines, const std::string& text) {
  if (reads_as_two_columns(text)) return ChronologyFormat::two_column;
  for (const SourceLine& line : lines) {
    if (tucson_line(line.text)) return ChronologyFormat::tucson;
  }
  bool first = true;
  for (const SourceLine& line : lines) {
    if (is_blank_line(line.text)) continue;
    if (has_csv_separator(line.text)) return ChronologyFormat::csv;
    if (first && is_header_row(line.text)) return ChronologyFormat::csv;
    first = false;
  }
  return ChronologyFormat::two_column;
}

struct TakenText {
  Lines lines;
  ChronologyText text;
};

TakenText take_text(TextReader& reader) {
  TakenText taken;
  taken.lines = take_lines(reader);
  taken.text.text = joined_text(taken.lines);
  taken.text.format = detect_format(taken.lines.lines, taken.text.text);
  return taken;
}

}  // namespace

ChronologyFormat detect_chronology_format(std::string_view text) {
  TextReader reader{std::string(text), std::string()};
  return take_text(reader).text.format;
}

ChronologyText take_chronology_text(TextReader& reader) {
  return std::move(take_text(reader).text);
}

std::vector<ChronologySeries> read_chronology_series(const ChronologyText& text,
                                                     const std::string& source) {
  switch (text.format) {
    case ChronologyFormat::tucson:
    case ChronologyFormat::csv: {
      TextReader reader(text.text, source);
      const Lines lines = take_lines(reader);
      if (text.format == ChronologyFormat::tucson) return read_tucson(lines.lines, source);
      return {read_csv(lines.lines, source)};
    }
    case ChronologyFormat::two_column:
      break;
  }
  return {read_two_column_series(text.text, source)};
}

std::vector<ChronologySeries> read_chronology_series(TextReader& reader) {
  return read_chronology_series(take_chronology_text(reader), reader.source());
}

std::vector<std::string> chronology_series_ids(const std::filesystem::path& path) {
  TextReader reader = TextReader::from_file(path);
  const ChronologyText text = take_chronology_text(reader);
  std::vector<std::string> ids;
  if (text.format != ChronologyFormat::tucson) return ids;
  for (const ChronologySeries& series : read_chronology_series(text, reader.source())) {
    ids.push_back(series.id);
  }
  return ids;
}

void take_run_years(const ChronologySeries& series, const std::string& source, std::int32_t BEGYEAR,
                    std::int32_t ENDYEAR, INTEGER100& YEAR, REAL100& GR_RESULT) {
  const std::string subject =
      series.id.empty() ? fmt::format("The chronology file \"{}\"", source)
                        : fmt::format("The chronology {} of the file \"{}\"", series.id, source);
  const auto& years = series.years;
  const std::size_t first = static_cast<std::size_t>(
      std::lower_bound(years.begin(), years.end(), BEGYEAR) - years.begin());
  // Every year of the run is looked for before anything is written; the search ends at the
  // first year without a value, so a run far longer than the file costs nothing.
  std::size_t at = first;
  for (std::int64_t year = BEGYEAR; year <= ENDYEAR; ++year, ++at) {
    if (at < years.size() && years[at] == year) continue;
    const auto marked = std::find_if(series.missing.begin(), series.missing.end(),
                                     [&](const MissingYear& m) { return m.year == year; });
    if (marked != series.missing.end()) {
      throw FileError(fmt::format(
          "{} marks the year {} as missing on line {}, and the run from {} to {} needs a value "
          "for every year",
          subject, year, marked->line, BEGYEAR, ENDYEAR));
    }
    if (years.empty()) {
      throw FileError(
          fmt::format("{} holds no values, so none for the year {}, the first year "
                      "of the run",
                      subject, year));
    }
    if (year < years.front()) {
      throw FileError(fmt::format(
          "{} has no value for the year {}, the first year of the run: its first year is {} "
          "(line {})",
          subject, year, years.front(), series.lines.front()));
    }
    if (year > years.back()) {
      throw FileError(fmt::format(
          "{} has no value for the year {} of the run from {} to {}: its last year is {} "
          "(line {})",
          subject, year, BEGYEAR, ENDYEAR, years.back(), series.lines.back()));
    }
    throw FileError(fmt::format(
        "{} does not hold the year {} of the run from {} to {}: line {} holds the year {} "
        "where the year {} was expected",
        subject, year, BEGYEAR, ENDYEAR, series.lines[at], years[at], year));
  }
  const std::int64_t n = std::int64_t{ENDYEAR} - BEGYEAR + 1;
  for (std::int64_t k = 1; k <= n; ++k) {
    const int position = static_cast<int>(k);
    YEAR[position] = static_cast<std::int32_t>(BEGYEAR + (k - 1));
    GR_RESULT[position] = series.values[first + static_cast<std::size_t>(k - 1)];
  }
}

}  // namespace lignara
