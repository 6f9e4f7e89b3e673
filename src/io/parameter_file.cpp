#include "io/parameter_file.h"

#include <algorithm>
#include <array>
#include <limits>
#include <optional>
#include <system_error>
#include <utility>

#include <fmt/format.h>

#include "io/char_class.h"
#include "io/fixed_writer.h"
#include "io/general_format.h"
#include "io/output_file.h"
#include "io/text_reader.h"
#include "model/parameters.h"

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

// Walks lines 1 to 110: `line3` receives line 3 as soon as it is read, `heading(layout)`
// reads the line before each block and `value_line(layout, i)` value line i of each
// block, each leaving the reader at the start of the next line.
template <class Heading, class ValueLine>
void walk_layout(TextReader& reader, std::string& line3, Heading&& heading,
                 ValueLine&& value_line) {
  reader.skip_line();
  reader.skip_line();
  line3 = reader.read_line();
  for (const SectionLayout& layout : kLayout) {
    heading(layout);
    for (int i = 1; i <= layout.slots; ++i) value_line(layout, i);
  }
}

// The line of slot i of a block in a complete file.
constexpr int layout_line(const SectionLayout& of, int i) {
  int line = 3;
  for (const SectionLayout& layout : kLayout) {
    ++line;  // the block's heading
    if (layout.section == of.section) break;
    line += layout.slots;
  }
  return line + i;
}

// The lines of a complete file: its last line holds the last slot of the last block.
constexpr int kFileLines = layout_line(kLayout.back(), kLayout.back().slots);
static_assert(kFileLines == 110);

const SectionLayout& layout_of(Section section) {
  return *std::find_if(kLayout.begin(), kLayout.end(),
                       [&](const SectionLayout& layout) { return layout.section == section; });
}

// The block before `layout`; none before the P lines.
const SectionLayout* block_before(const SectionLayout& layout) {
  const SectionLayout* at = &layout_of(layout.section);
  return at == &kLayout.front() ? nullptr : at - 1;
}

// A block that ran over into the line after it: "the K lines are more than 20 (a line
// repeated or added?)".
std::string too_many_lines(const SectionLayout& block) {
  return fmt::format("the {} lines are more than {} (a line repeated or added?)", block.name,
                     block.slots);
}

// The first word of a text, after blanks.
std::string_view first_word(std::string_view text) {
  text = trim_blanks(text);
  return text.substr(0, static_cast<std::size_t>(
                            std::find_if(text.begin(), text.end(), is_blank_char) - text.begin()));
}

// One slot of the six arrays, as messages name it: "P[8]".
struct Slot {
  Section section;
  int index;

  friend bool operator==(const Slot&, const Slot&) = default;
};

std::string slot_name(Slot slot) {
  return fmt::format("{}[{}]", layout_of(slot.section).name, slot.index);
}

double slot_value(const ParameterSet& set, Slot slot) {
  switch (slot.section) {
    case Section::P:
      return set.P[slot.index];
    case Section::K:
      return set.K[slot.index];
    case Section::KC:
      return set.KC[slot.index];
    case Section::PC:
      return set.PC[slot.index];
    case Section::PS:
      return set.PS[slot.index];
    case Section::KS:
      return set.KS[slot.index];
  }
  return 0.0;
}

template <class T>
bool store(const std::optional<T>& value, T& slot) {
  if (value) slot = *value;
  return value.has_value();
}

// Reads slot i of a block into `set`, or gives the reason why it cannot be read in the
// words of the second line of the run's message. `token` receives the token that was read
// (not found at the end of the file).
std::optional<std::string> read_value(TextReader& reader, const SectionLayout& layout, int i,
                                      ParameterSet& set, TextReader::Token& token) {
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
    std::string cause = fmt::format("line {}: {}[{}] \"{}\" is not {}", token.line, layout.name, i,
                                    token.text, layout.whole ? "a whole number" : "a number");
    // The block's heading where its first value belongs: the block before has a line more.
    const SectionLayout* before = block_before(layout);
    if (i == 1 && before != nullptr && !layout.heading.empty() &&
        token.text == first_word(layout.heading)) {
      cause += ": " + too_many_lines(*before);
    }
    return cause;
  }
  const int last_line = reader.last_line();
  if (last_line == 0) return std::string("the file is empty");
  return fmt::format("the file ends at line {} without a value for {}[{}] (line {})", last_line,
                     layout.name, i, layout_line(layout, i));
}

// What one value line of the file held.
struct ValueLine {
  Slot slot;
  int line = 0;       // 0: the file ended before the value (a whole number read as 0)
  std::string text;   // the value as written
  std::string label;  // the rest of the line
};

// --- Labels that name a slot -------------------------------------------------------------
//
// A label is free text, but most name their slot: the program writes the slot number after
// every P and K value, and people label the other blocks "KC(1)", "pc2" or "- ps1". A line
// whose label names another slot than the line holds has most likely been swapped with
// another or moved. Only a label that clearly names a slot counts: its first word (after
// blanks and a leading "- ") is
//   - on a P or K line, a whole number (the slot number the program writes), or
//   - an array name with the slot's index, bare or in brackets: P8, P[8], K9, KC(1), pc16, or
//   - the short name that begins one of the program's own P labels, where only one slot
//     has it: T1 ... T4, Tm, sm1, lr, C1, W1 ... (W4 begins two labels, so it names none).
// Letters may be upper or lower case. Anything else ("Vcr", "ncz", "Not used") names none.

bool same_letters(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return to_lower(x) == to_lower(y);
         });
}

// Whether a name ends where `rest` begins: "P1" in "P1 -" or "P1:", not in "P10" or "P1_TB".
bool ends_word(std::string_view rest) {
  return rest.empty() || !(is_letter_or_digit(rest.front()) || rest.front() == '_');
}

// The slot `index` of `section`, if the block has one.
std::optional<Slot> existing_slot(Section section, std::string_view digits) {
  if (digits.empty() || digits.size() > 3) return std::nullopt;
  int index = 0;
  for (const char c : digits) index = index * 10 + (c - '0');
  if (index < 1 || index > layout_of(section).slots) return std::nullopt;
  return Slot{section, index};
}

std::string_view leading_digits(std::string_view text) {
  return text.substr(0, static_cast<std::size_t>(
                            std::find_if_not(text.begin(), text.end(), is_digit) - text.begin()));
}

// "KC(1)", "P[8]", "pc16": an array name, then the index, bare or in brackets.
std::optional<Slot> slot_by_array_name(std::string_view word) {
  // Two-letter names first, so that "PS(1)" is not read as P.
  constexpr std::array<Section, 6> kNameOrder{Section::KC, Section::PC, Section::PS,
                                              Section::KS, Section::P,  Section::K};
  for (const Section section : kNameOrder) {
    const std::string_view name = layout_of(section).name;
    if (word.size() <= name.size() || !same_letters(word.substr(0, name.size()), name)) continue;
    std::string_view rest = word.substr(name.size());
    char close = 0;
    if (rest.front() == '(' || rest.front() == '[') {
      close = rest.front() == '(' ? ')' : ']';
      rest.remove_prefix(1);
    }
    const std::string_view digits = leading_digits(rest);
    rest.remove_prefix(digits.size());
    if (close != 0) {
      if (rest.empty() || rest.front() != close) return std::nullopt;
      rest.remove_prefix(1);
    }
    if (!ends_word(rest)) return std::nullopt;
    return existing_slot(section, digits);
  }
  return std::nullopt;
}

// "Tm", "sm1": the short name of one of the program's own P labels.
std::optional<Slot> slot_by_p_name(std::string_view word) {
  std::optional<Slot> named;
  for (int i = 1; i <= kLabelsP.size(); ++i) {
    const std::string_view label = trim_blanks(kLabelsP[i]);
    const std::string_view name = label.substr(0, std::min(label.find(' '), label.size()));
    if (name.empty() || !is_letter(name.front()) || word.size() < name.size()) continue;
    if (!same_letters(word.substr(0, name.size()), name) || !ends_word(word.substr(name.size()))) {
      continue;
    }
    if (named) return std::nullopt;  // a name that begins two labels names neither
    named = Slot{Section::P, i};
  }
  return named;
}

// The slot the label of a line of block `section` names, if it clearly names one.
std::optional<Slot> named_slot(std::string_view label, Section section) {
  label = trim_blanks(label);
  if (label.size() >= 2 && label.front() == '-' && is_blank_char(label[1])) {
    label = trim_blanks(label.substr(1));
  }
  if (label.empty()) return std::nullopt;
  if (section == Section::P || section == Section::K) {
    const std::string_view digits = leading_digits(label);
    if (!digits.empty()) {
      const std::string_view rest = label.substr(digits.size());
      if (rest.empty() || is_blank_char(rest.front())) return existing_slot(section, digits);
      return std::nullopt;
    }
  }
  if (auto slot = slot_by_array_name(label)) return slot;
  return slot_by_p_name(label);
}

// The slot a line's label names when that is another than the line holds.
std::optional<Slot> other_named_slot(const ValueLine& value) {
  const std::optional<Slot> named = named_slot(value.label, value.slot.section);
  if (named && *named != value.slot) return named;
  return std::nullopt;
}

// Mismatches listed one per line, at most this many: when a line has been deleted every
// later label disagrees, and the first few tell where.
constexpr std::size_t kMismatchesListed = 5;

// The note on lines whose label names another slot; none when every label agrees.
std::vector<std::string> label_notes(const std::string& file_name,
                                     const std::vector<ValueLine>& values) {
  std::vector<std::string> mismatches;
  for (const ValueLine& value : values) {
    if (const auto named = other_named_slot(value)) {
      mismatches.push_back(fmt::format("line {} holds {}, its label names {}", value.line,
                                       slot_name(value.slot), slot_name(*named)));
    }
  }
  if (mismatches.empty()) return {};
  std::string note = fmt::format(
      "The parameter file \"{}\" has labels that name another slot than their line holds "
      "(lines swapped or moved?); the values are read by their lines:",
      file_name);
  const std::size_t listed = std::min(mismatches.size(), kMismatchesListed);
  for (std::size_t k = 0; k < listed; ++k) note += "\n" + mismatches[k];
  if (mismatches.size() > listed) {
    note += fmt::format("\nand {} more lines", mismatches.size() - listed);
  }
  return {note};
}

// --- Values that cannot be ------------------------------------------------------------
//
// Limits of what a slot can physically hold, wide enough for any site and any model
// setting the sliders reach; they catch a slipped decimal point or a value in the wrong
// unit, not an unusual tree. Only slots the model reads are checked: the others (the
// cell-model blocks, the switches a run replaces, the slots marked "changed by program")
// are carried as they are.

constexpr double kUnbounded = std::numeric_limits<double>::infinity();

// What a slot can hold, in its unit (empty for a pure number); kUnbounded: no upper limit.
struct Range {
  double lo;
  double hi;
  std::string_view unit;
};

// -100 to 100 degC holds every temperature a tree meets, and every shift of one. A
// temperature sum over n days lies within n times that: 11 days for the soil thaw, at most
// a year for the season start. Relative soil moistures are fractions of saturated soil,
// but W4's slider reaches 1.2 (growth never stopped by wet soil), so they may reach 2. The
// model divides by the root depth: a root zone that holds less than 1 mm of water is no
// soil (and a least value that 4 decimals keep above 0 lets every saved file read back).
constexpr Range kTemperatures{-100.0, 100.0, "°C"};
constexpr Range kThawSums{-1100.0, 1100.0, "degree-days"};
constexpr Range kSeasonSums{-36600.0, 36600.0, "degree-days"};
constexpr Range kMoistures{0.0, 2.0, ""};
constexpr Range kFractions{0.0, 1.0, ""};
constexpr Range kWaterAmounts{0.0, kUnbounded, "mm"};
constexpr Range kRootDepths{1.0, kUnbounded, "mm"};
constexpr Range kFactors{0.0, kUnbounded, ""};
constexpr Range kPeriods{1.0, 366.0, "days"};
constexpr Range kLatewoodPeriods{0.0, 366.0, "days"};

struct SlotLimit {
  Slot slot;
  std::string_view what;  // the slot's meaning, as a message names it
  Range range;
};

constexpr Slot p_slot(int i) {
  return {Section::P, i};
}

constexpr std::array<SlotLimit, 30> kSlotLimits{{
    {p_slot(kT1), "T1 (the minimum temperature for growth)", kTemperatures},
    {p_slot(kT2), "T2 (the lower end of the optimal temperatures)", kTemperatures},
    {p_slot(kT3), "T3 (the upper end of the optimal temperatures)", kTemperatures},
    {p_slot(kT4), "T4 (the maximum temperature for growth)", kTemperatures},
    {p_slot(kW4), "W4 (the maximum soil moisture for growth)", kMoistures},
    {p_slot(kTempShift), "the shift of every daily temperature", kTemperatures},
    {p_slot(kTm), "Tm (the temperature sum that starts the soil thaw)", kThawSums},
    {p_slot(kSm1), "sm1 (the thaw per degree)", {0.0, kUnbounded, "mm per °C"}},
    {p_slot(kSm2), "sm2 (the slowing of the thaw with depth)", {0.0, kUnbounded, "per mm"}},
    {p_slot(kW0), "W0 (the initial soil moisture)", kMoistures},
    {p_slot(kPmax), "Pmax (the most water entering the soil in a day)", kWaterAmounts},
    {p_slot(kRootDepth), "the root depth lr", kRootDepths},
    {p_slot(kC2), "C2 (the transpiration per unit of growth rate)", kWaterAmounts},
    {p_slot(kC3), "C3 (the temperature dependence of transpiration)", {0.0, kUnbounded, "per °C"}},
    {p_slot(kC1), "C1 (the fraction of precipitation passing the crown)", kFractions},
    {p_slot(kW1), "W1 (the minimum soil moisture for growth)", kMoistures},
    {p_slot(kW2), "W2 (the lower end of the optimal soil moistures)", kMoistures},
    {p_slot(kW3), "W3 (the upper end of the optimal soil moistures)", kMoistures},
    {p_slot(kCd), "Cd (the fraction of soil water drained per day)", kFractions},
    {p_slot(kTbeg), "Tbeg (the temperature sum that starts growth)", kSeasonSums},
    {p_slot(kSnow0), "the initial snow store", kWaterAmounts},
    {p_slot(kMeanGrowth), "the stored mean growth", kFactors},
    {p_slot(kSnowMeltTemp), "the snow-melt temperature", kTemperatures},
    {p_slot(kTempScale), "the factor on every daily temperature", kFactors},
    {p_slot(kTempOffset), "the addition to every daily temperature", kTemperatures},
    {p_slot(kPrecScale), "the factor on every daily precipitation", kFactors},
    {p_slot(kSolar), "the coefficient of the solar factor", kFactors},
    {{Section::K, kTempSumDays}, "the period of the temperature sum that starts growth", kPeriods},
    {{Section::KC, kLatewoodDays}, "the period of latewood formation", kLatewoodPeriods},
    {{Section::PC, kVcr}, "Vcr (the critical growth rate)", kFactors},
}};

// "lies within -100 to 100 °C", "is at least 0 mm".
std::string range_text(const Range& range) {
  const std::string unit = range.unit.empty() ? "" : " " + std::string(range.unit);
  if (range.hi != kUnbounded) {
    return fmt::format("lies within {} to {}{}", format_general(range.lo, 15, '.'),
                       format_general(range.hi, 15, '.'), unit);
  }
  return fmt::format("is at least {}{}", format_general(range.lo, 15, '.'), unit);
}

// Why the value of a line cannot be, in the words of the second line of the run's message;
// nothing when it can.
std::optional<std::string> impossible_value(const ValueLine& value, const ParameterSet& set) {
  const auto limit = std::find_if(kSlotLimits.begin(), kSlotLimits.end(),
                                  [&](const SlotLimit& l) { return l.slot == value.slot; });
  if (limit == kSlotLimits.end() || value.line == 0) return std::nullopt;
  const double v = slot_value(set, value.slot);
  if (v >= limit->range.lo && v <= limit->range.hi) return std::nullopt;
  std::string cause =
      fmt::format("line {}: {} cannot be \"{}\": {} {}", value.line, slot_name(value.slot),
                  value.text, limit->what, range_text(limit->range));
  // A value in another slot's range is most often another slot's value.
  if (const auto named = other_named_slot(value)) {
    cause += fmt::format(" (the line's label names {}: lines swapped?)", slot_name(*named));
  }
  return cause;
}

// After the last value line only blank lines may follow: a line repeated or added shifts
// every later value by one slot, and the last line would be left unread.
std::optional<std::string> extra_lines(TextReader& reader) {
  const TextReader::Token extra = reader.next_token();
  if (!extra.found) return std::nullopt;
  return fmt::format(
      "line {}: the file holds more lines than the {} of a parameter file (a line repeated or "
      "added?)",
      extra.line, kFileLines);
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
  if (is_device_or_fifo(path)) throw refuse("it is a device or a FIFO, not a file");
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

std::vector<std::string> read_parameter_file(const std::string& file_name, ParameterSet& set,
                                             std::string& FILT) {
  TextReader reader(parameter_file_text(file_name), file_name);
  const auto refuse = [&](std::string cause) {
    return ParameterFileError(file_name, std::move(cause));
  };
  ParameterSet read;
  std::vector<ValueLine> values;
  const auto heading = [&](const SectionLayout& layout) {
    // The empty line before the KC and the PC lines holding a number is the last value
    // line of the block before, one line further down than it belongs.
    const int line = reader.line();
    const std::string text = reader.read_line();
    const SectionLayout* before = block_before(layout);
    if (layout.heading.empty() && before != nullptr && parse_real(first_word(text))) {
      throw refuse(fmt::format("line {} should be empty but holds a value: {}", line,
                               too_many_lines(*before)));
    }
  };
  walk_layout(reader, FILT, heading, [&](const SectionLayout& layout, int i) {
    TextReader::Token token;
    if (auto cause = read_value(reader, layout, i, read, token)) throw refuse(std::move(*cause));
    ValueLine& value = values.emplace_back();
    value.slot = {layout.section, i};
    if (token.found) {
      value.line = token.line;
      value.text = token.text;
    }
    value.label = reader.read_line();
  });
  // A file that is longer than the layout has shifted values, so that is said before any
  // value is judged.
  if (auto cause = extra_lines(reader)) throw refuse(std::move(*cause));
  for (const ValueLine& value : values) {
    if (auto cause = impossible_value(value, read)) throw refuse(std::move(*cause));
  }
  set = read;
  return label_notes(file_name, values);
}

CarriedLabels read_carried_labels(const std::string& file_name) {
  if (file_name.empty()) throw FileError("No parameter file was named to take the labels from");
  TextReader reader = TextReader::from_file(file_name);
  CarriedLabels labels;
  std::string line3;
  const auto heading = [&](const SectionLayout&) { reader.skip_line(); };
  walk_layout(reader, line3, heading, [&](const SectionLayout& layout, int i) {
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

double stored_slot_value(const SliderBinding& binding, double value) {
  const int decimals = binding.array == SlotArray::P ? 4 : binding.array == SlotArray::PC ? 2 : 0;
  FixedWriter out;
  out.fixed(value, 1, decimals);
  // The writer's text is a plain decimal number with a point, which the reader of every
  // parameter file takes back to the nearest double.
  return *parse_general(out.str(), '.');
}

}  // namespace lignara
