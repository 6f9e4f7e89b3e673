#include "io/parameter_file.h"

#include <array>
#include <optional>
#include <system_error>
#include <utility>

#include <fmt/format.h>

#include "io/fixed_writer.h"
#include "io/output_file.h"
#include "io/text_reader.h"

namespace lignara {

// The labels as every saved file carries them, blanks and tabs included; files from
// earlier versions line up with these texts, so they are kept character for character.
constexpr Array1<std::string_view, 31> kLabelsP{{{
    "T1   - Minimum temperature for tree growth",
    "T2   - Lower end of range of optimal temperatures ",
    "T3   - Upper end of range of optimal temperatures",
    "T4   - Maximum temperature for tree growth",
    "W4   - Maximum soil moisture for tree growth",
    "     - Coefficient of temperature modulation T+b6",
    "Tm   - Sum of temperature for start soil melting",
    "sm1  - First coefficient of soil melting",
    "sm2  - Second coefficient of soil melting",
    "Wo   - Initial soil moisture",
    "Pmax - Maximum daily precipitation for saturated s",
    "Wmin - Minimum soil moisture (wilting point)",
    "lr   - Root depth",
    "C2   - First coefficient for calculation of transp",
    "C3   - Second coefficient for calculation of trans",
    "C1   - Fraction of precip. penetrating soil (not c",
    "W1   - Minimum soil moisture for tree growth, rela",
    "W2   - Lower end of range of optimal soil moisture",
    "W3   - Upper end of range of optimal soil moisture",
    "W4   - Growth is stoped at this soil moisture",
    "Cd   - Coefficient for water drainage from soil (r",
    "Tg   - Sum of temperature to start growth",
    "Sno  - Initial snowpack",
    "     - Rate of snow melting",
    "     - Minimum temperature snow melting",
    "     - Temperature correction on elevation",
    "     - This parameter is changed by program",
    "     - Coefficient of precipitation modification",
    "     - This parameter is changed by program",
    "     - Delta for parameter",
    "\t     - Coefficient of solar modification",
}}};

constexpr Array1<std::string_view, 20> kLabelsK{{{
    " \t - Soil melting  (1), no (0)",
    "\t - This parameter is changed by program",
    "\t - Estimation with pause for each 5 years if 1, w",
    "\t - Snow melting (1), no (0)",
    "\t - This parameter is changed by program",
    "\t - This parameter is changed by program",
    "\t - This parameter is changed by program",
    "\t - Maximum duration (days) of latewood formation",
    "\t - Period of sum temp. to start growth",
    "\t - Period of sum temp. to start soil melting",
    "\t - This parameter is changed by program",
    "\t - This parameter is changed by program",
    "\t - Options CSCALC 0-4, no calculation (5)",
    "\t - This parameter is changed by program",
    "\t - Period of cell enlargement after last division",
    "\t - This parameter is changed by program",
    "\t - This parameter is changed by program",
    "\t - Number of parameter which is changed",
    "\t - Nnumber of itterations",
    "\t - Skale win 5",
}}};

ParameterFileError::ParameterFileError(const std::string& file_name, std::string detail)
    : FileError("Error reading! File of Parametres" + file_name + " check file please" +
                (detail.empty() ? "" : "\n" + detail)),
      file_name_(file_name),
      detail_(std::move(detail)) {}

namespace {

enum class Section { P, K, KC, PC, PS, KS };

// One block of value lines and the line that comes before it.
struct SectionLayout {
  Section section;
  std::string_view name;
  int slots;
  std::string_view heading;  // the line before the block, as written
  bool whole;                // whole numbers when a run reads the file
  std::size_t label_length;  // longest label kept
};

constexpr std::string_view kFirstLine = "File of parameters";

// After line 1, an empty line 2 and line 3, the blocks follow in this order.
constexpr std::array<SectionLayout, 6> kLayout{{
    {Section::P, "P", 31, "PARAMETERS   FORMAT", false, kShortLabelLength},
    {Section::K, "K", 20, "INTEGER ARRAY K(20)", true, kShortLabelLength},
    {Section::KC, "KC", 10, "", false, kLongLabelLength},
    {Section::PC, "PC", 20, "", false, kShortLabelLength},
    {Section::PS, "PS", 10, "Real array ps(10)", false, kLongLabelLength},
    {Section::KS, "KS", 10, "integer arrey ks(10)", true, kLongLabelLength},
}};

constexpr bool labels_fit() {
  for (int i = 1; i <= kLabelsP.size(); ++i) {
    if (kLabelsP[i].size() > kShortLabelLength) return false;
  }
  for (int i = 1; i <= kLabelsK.size(); ++i) {
    if (kLabelsK[i].size() > kShortLabelLength) return false;
  }
  return true;
}

// Walks lines 1 to 110: `line3` receives line 3 as soon as it is read, and
// `value_line(layout, i)` reads value line i of each block, leaving the reader at the
// start of the next line.
template <class ValueLine>
void walk_layout(TextReader& reader, std::string& line3, ValueLine&& value_line) {
  reader.skip_line();
  reader.skip_line();
  line3 = reader.read_line();
  for (const SectionLayout& layout : kLayout) {
    reader.skip_line();
    for (int i = 1; i <= layout.slots; ++i) value_line(layout, i);
  }
}

// The line of slot i of a block in a complete file.
int layout_line(const SectionLayout& of, int i) {
  int line = 3;
  for (const SectionLayout& layout : kLayout) {
    ++line;  // the block's heading
    if (layout.section == of.section) break;
    line += layout.slots;
  }
  return line + i;
}

template <class T>
bool store(const std::optional<T>& value, T& slot) {
  if (value) slot = *value;
  return value.has_value();
}

// Reads slot i of a block into `set`, or gives the reason why it cannot be read in the
// words of the second line of the run's message.
std::optional<std::string> read_value(TextReader& reader, const SectionLayout& layout, int i,
                                      ParameterSet& set) {
  TextReader::Token token;
  bool read = false;
  switch (layout.section) {
    case Section::P:
      read = store(reader.try_read_real(&token), set.P[i]);
      break;
    case Section::K:
      read = store(reader.try_read_integer(&token), set.K[i]);
      break;
    case Section::KC:
      read = store(reader.try_read_real(&token), set.KC[i]);
      break;
    case Section::PC:
      read = store(reader.try_read_real(&token), set.PC[i]);
      break;
    case Section::PS:
      read = store(reader.try_read_real(&token), set.PS[i]);
      break;
    case Section::KS:
      read = store(reader.try_read_integer(&token), set.KS[i]);
      break;
  }
  if (read) return std::nullopt;
  if (token.found) {
    return fmt::format("line {}: {}[{}] \"{}\" is not {}", token.line, layout.name, i, token.text,
                       layout.whole ? "a whole number" : "a number");
  }
  const int last_line = reader.last_line();
  if (last_line == 0) return std::string("the file is empty");
  return fmt::format("the file ends at line {} without a value for {}[{}] (line {})", last_line,
                     layout.name, i, layout_line(layout, i));
}

// The text of the parameter file, or a ParameterFileError that says why there is none.
std::string parameter_file_text(const std::string& file_name) {
  const auto refuse = [&](std::string cause) {
    return ParameterFileError(file_name, std::move(cause));
  };
  if (file_name.empty()) throw refuse("no parameter file was named");
  const std::filesystem::path path(file_name);
  std::error_code ignored;
  const std::filesystem::file_status status = std::filesystem::status(path, ignored);
  if (status.type() == std::filesystem::file_type::not_found) {
    // A mistyped folder is the likelier slip when the folder is gone as well.
    const std::filesystem::path folder = path.parent_path();
    if (!folder.empty() && !std::filesystem::exists(folder, ignored)) {
      throw refuse(fmt::format("the folder \"{}\" does not exist", folder.string()));
    }
    throw refuse("the file does not exist");
  }
  // A folder would read as an empty file; say what it is instead.
  if (std::filesystem::is_directory(status)) throw refuse("it is a folder, not a file");
  try {
    return read_file(path);
  } catch (const FileError&) {
    throw refuse("the file cannot be opened or read");
  }
}

// Where the label of a value line is kept; P and K lines have the program's own labels.
std::string* carried_label(CarriedLabels& labels, Section section, int i) {
  switch (section) {
    case Section::KC:
      return &labels.KC[i];
    case Section::PC:
      return &labels.PC[i];
    case Section::PS:
      return &labels.PS[i];
    case Section::KS:
      return &labels.KS[i];
    case Section::P:
    case Section::K:
      break;
  }
  return nullptr;
}

// Text written on one line: up to any line end it might hold (which would shift every
// later slot of the file), at most `max_length` characters.
std::string_view one_line(std::string_view text, std::size_t max_length) {
  text = text.substr(0, text.find_first_of("\r\n"));
  return text.substr(0, max_length);
}

void write_value_line(FixedWriter& out, Section section, int i, const ResultSet& result,
                      const CarriedLabels& labels) {
  switch (section) {
    case Section::P:
      out.fixed(result.P_RES[i], 8, 4).integer(i, 4).blanks(1);
      out.text(one_line(kLabelsP[i], kShortLabelLength));
      break;
    case Section::K:
      out.integer(result.K_RES[i], 6).integer(i, 4).blanks(1);
      out.text(one_line(kLabelsK[i], kShortLabelLength));
      break;
    case Section::KC:
      out.fixed(result.KC_RES[i], 2, 2).blanks(1).text(one_line(labels.KC[i], kLongLabelLength));
      break;
    case Section::PC:
      out.fixed(result.PC_RES[i], 2, 2).blanks(1).text(one_line(labels.PC[i], kShortLabelLength));
      break;
    case Section::PS:
      out.fixed(result.PS_RES[i], 2, 2).text(one_line(labels.PS[i], kLongLabelLength));
      break;
    case Section::KS:
      out.fixed(result.KS_RES[i], 2, 0).text(one_line(labels.KS[i], kLongLabelLength));
      break;
  }
  out.end_line();
}

}  // namespace

static_assert(labels_fit(), "a built-in label is longer than a label may be");

void read_parameter_file(const std::string& file_name, ParameterSet& set, std::string& FILT) {
  TextReader reader(parameter_file_text(file_name), file_name);
  ParameterSet read;
  walk_layout(reader, FILT, [&](const SectionLayout& layout, int i) {
    if (auto cause = read_value(reader, layout, i, read)) {
      throw ParameterFileError(file_name, std::move(*cause));
    }
    reader.skip_line();
  });
  set = read;
}

CarriedLabels read_carried_labels(const std::string& file_name) {
  if (file_name.empty()) throw FileError("No parameter file was named to take the labels from");
  TextReader reader = TextReader::from_file(file_name);
  CarriedLabels labels;
  std::string line3;
  walk_layout(reader, line3, [&](const SectionLayout& layout, int i) {
    // The numbers only have to be numbers here; a KS of "7.0" is accepted. A reader error
    // is rethrown, as the same kind of error, with the slot that was being read.
    try {
      if (layout.section == Section::K) {
        reader.read_integer();
      } else {
        reader.read_real();
      }
    } catch (const ConversionError& e) {
      throw ConversionError(fmt::format("Reading {}[{}]: {}", layout.name, i, e.what()));
    } catch (const FileError& e) {
      throw FileError(fmt::format("Reading {}[{}]: {}", layout.name, i, e.what()));
    }
    std::string label = reader.read_rest_of_line(layout.label_length);
    if (std::string* kept = carried_label(labels, layout.section, i)) *kept = std::move(label);
  });
  return labels;
}

std::string format_parameter_file(const ResultSet& result, const std::string& FILT,
                                  const CarriedLabels& labels) {
  FixedWriter out;
  out.reserve(6000);
  out.text(kFirstLine).end_line();
  out.end_line();
  out.text(one_line(FILT, std::string::npos)).end_line();
  for (const SectionLayout& layout : kLayout) {
    out.text(layout.heading).end_line();
    for (int i = 1; i <= layout.slots; ++i) {
      write_value_line(out, layout.section, i, result, labels);
    }
  }
  return out.take();
}

void write_parameter_file(const std::filesystem::path& path, const ResultSet& result,
                          const std::string& FILT, const CarriedLabels& labels) {
  write_file_atomically(path, format_parameter_file(result, FILT, labels));
}

}  // namespace lignara
