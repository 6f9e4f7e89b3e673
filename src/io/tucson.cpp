#include "io/tucson.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <utility>

#include <fmt/format.h>

#include "base/error.h"
#include "io/char_class.h"

namespace lignara {

namespace {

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
  if (!is_digits(digits)) return std::nullopt;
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

}  // namespace

bool is_tucson_data_line(std::string_view line) {
  return tucson_line(line).has_value();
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
      if (index < 0) {
        refuse_negative_index(fmt::format("{} (× 1000)", index), year, line.number,
                              chronology_subject(series.id, source));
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

}  // namespace lignara
