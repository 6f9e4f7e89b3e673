/*
 * Turns chronology text of unknown format into series or into the run's arrays. The rest of the
 * reader is taken once, rejoined with LF line ends and classified; parsing then works on that
 * copy, because the original reader is already consumed. A two-column run goes through
 * read_chronology over a fresh reader, while Tucson and CSV text becomes a list of series from
 * which one is chosen and copied by take_run_years. The file-based functions open a reader and
 * hand it to the same steps.
 */
#include "io/chronology_formats.h"

#include <algorithm>
#include <utility>

#include <fmt/format.h>
#include <fmt/ranges.h>

#include "base/error.h"
#include "io/chronology_csv.h"
#include "io/chronology_file.h"
#include "io/tucson.h"

namespace lignara {

namespace {

// Whether the last line was ended is carried over, since a text cut off in mid-line must still
// look cut off to the token reader: lines "1900 1.0" and "1901 0.9" with no final line end give
// one '\n', not two.
std::string joined_text(const SourceLines& taken) {
  std::string text;
  for (std::size_t i = 0; i < taken.lines.size(); ++i) {
    text += taken.lines[i].text;
    if (i + 1 < taken.lines.size() || taken.last_line_ended) text += '\n';
  }
  return text;
}

// The formats in the order in which they claim a text: the two-column reader first, so
// that what it has always read keeps its reading.
ChronologyFormat detect_format(const std::vector<SourceLine>& lines, const std::string& text) {
  if (reads_as_two_columns(text)) return ChronologyFormat::two_column;
  // One line of the Tucson shape is enough, so titles and notes around the data do not matter.
  // This test comes before the CSV one, so a Tucson file with a comma in a title stays Tucson.
  if (std::any_of(lines.begin(), lines.end(),
                  [](const SourceLine& line) { return is_tucson_data_line(line.text); })) {
    return ChronologyFormat::tucson;
  }
  if (looks_like_chronology_csv(lines)) return ChronologyFormat::csv;
  // Text that nothing claims goes to the two-column reader, whose conversion error then tells the
  // user what is wrong.
  return ChronologyFormat::two_column;
}

struct TakenText {
  SourceLines lines;
  ChronologyText text;
};

// The order is fixed: the lines are taken first, the text is built from them, and the format is
// judged from both.
TakenText take_text(TextReader& reader) {
  TakenText taken;
  taken.lines = take_lines(reader);
  taken.text.text = joined_text(taken.lines);
  taken.text.format = detect_format(taken.lines.lines, taken.text.text);
  return taken;
}

}  // namespace

ChronologyFormat detect_chronology_format(std::string_view text) {
  // Works on a private copy without a source name. Control characters are not refused here, unlike
  // in take_chronology_text, because detection must give an answer instead of an error.
  TextReader reader{std::string(text), std::string()};
  return take_text(reader).text.format;
}

ChronologyText take_chronology_text(TextReader& reader) {
  // Every format separates by tabs or ignores the lines that hold one (Tucson).
  reader.refuse_control_characters("chronology", true);
  return std::move(take_text(reader).text);
}

std::vector<ChronologySeries> read_chronology_series(const ChronologyText& text,
                                                     const std::string& source) {
  switch (text.format) {
    case ChronologyFormat::tucson:
    case ChronologyFormat::csv: {
      // The lines are split again from the LF text. It has one LF per original line end, so line
      // numbers in messages still match the file.
      TextReader reader(text.text, source);
      const SourceLines lines = take_lines(reader);
      if (text.format == ChronologyFormat::tucson) return read_tucson(lines.lines, source);
      return {read_chronology_csv(lines.lines, source)};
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
  // Returns before the values are parsed, so a bad value in a two-column or CSV file does not
  // surface when only the IDs are wanted.
  if (text.format != ChronologyFormat::tucson) return ids;
  for (const ChronologySeries& series : read_chronology_series(text, reader.source())) {
    ids.push_back(series.id);
  }
  return ids;
}

void READING(const std::filesystem::path& NAMEFILE, std::int32_t BEGYEAR, std::int32_t ENDYEAR,
             INTEGER100& YEAR, REAL100& GR_RESULT) {
  read_chronology_file(NAMEFILE, BEGYEAR, ENDYEAR, std::string(), YEAR, GR_RESULT);
}

ChronologyChoice read_chronology_any_format(TextReader& reader, std::int32_t BEGYEAR,
                                            std::int32_t ENDYEAR, const std::string& series,
                                            INTEGER100& YEAR, REAL100& GR_RESULT) {
  // A run that cannot be is refused before the file is read, whatever its format, as the
  // two-column reader refuses it.
  run_length(BEGYEAR, ENDYEAR);
  ChronologyText text = take_chronology_text(reader);
  ChronologyChoice choice;
  choice.format = text.format;
  // Checked before parsing: an ID asked of a format without IDs is a wrong request, whatever the
  // values are.
  if (text.format != ChronologyFormat::tucson && !series.empty()) {
    throw FileError(fmt::format(
        "The chronology file \"{}\" holds one chronology without an ID, not the chronology {}",
        reader.source(), series));
  }
  if (text.format == ChronologyFormat::two_column) {
    // The text is moved out here, which is allowed because this branch returns without using it
    // again.
    TextReader again(std::move(text.text), reader.source());
    read_chronology(again, BEGYEAR, ENDYEAR, YEAR, GR_RESULT);
    return choice;
  }

  const std::vector<ChronologySeries> all = read_chronology_series(text, reader.source());
  if (all.empty()) {
    throw FileError(fmt::format("The chronology file \"{}\" holds no chronology", reader.source()));
  }
  // With an ID that occurs twice, the first series in file order is taken.
  const auto chosen = series.empty()
                          ? all.begin()
                          : std::find_if(all.begin(), all.end(),
                                         [&](const ChronologySeries& s) { return s.id == series; });
  if (chosen == all.end()) {
    std::vector<std::string> ids;
    for (const ChronologySeries& s : all) ids.push_back(s.id);
    throw FileError(fmt::format(
        "The chronology file \"{}\" holds no chronology with the ID {}; its chronologies are {}",
        reader.source(), series, fmt::join(ids, ", ")));
  }
  // Throws before the choice is filled in or the arrays are touched, so a caller never gets a
  // choice for a failed reading.
  take_run_years(*chosen, reader.source(), BEGYEAR, ENDYEAR, YEAR, GR_RESULT);
  choice.series = chosen->id;
  for (const ChronologySeries& s : all) {
    // Compares addresses, not IDs, so a second series with the same ID as the chosen one is still
    // listed.
    if (&s != &*chosen) choice.other_series.push_back(s.id);
  }
  return choice;
}

ChronologyChoice read_chronology_file(const std::filesystem::path& NAMEFILE, std::int32_t BEGYEAR,
                                      std::int32_t ENDYEAR, const std::string& series,
                                      INTEGER100& YEAR, REAL100& GR_RESULT) {
  TextReader reader = TextReader::from_file(NAMEFILE);
  return read_chronology_any_format(reader, BEGYEAR, ENDYEAR, series, YEAR, GR_RESULT);
}

}  // namespace lignara
