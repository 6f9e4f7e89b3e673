#pragma once
// The parameter file (.par): 110 lines in a fixed order.
//
//   1        "File of parameters"              skipped on reading
//   2        empty                             skipped
//   3        free text, kept in FILT           taken whole
//   4        "PARAMETERS   FORMAT"             skipped
//   5-35     P[1]..P[31]:  value, slot number, blank, label
//   36       "INTEGER ARRAY K(20)"             skipped
//   37-56    K[1]..K[20]:  whole number, slot number, blank, label
//   57       empty                             skipped
//   58-67    KC[1]..KC[10]: value, blank, label
//   68       empty                             skipped
//   69-88    PC[1]..PC[20]: value, blank, label
//   89       "Real array ps(10)"               skipped
//   90-99    PS[1]..PS[10]: value immediately followed by its label
//   100      "integer arrey ks(10)"            skipped
//   101-110  KS[1]..KS[10]: whole number immediately followed by its label
//
// A value is the next token of the stream (see text_reader.h); the rest of its line is
// ignored, so an empty line where a value is expected shifts every later slot by a line.
// The P and K labels are the program's own; the KC, PC, PS and KS labels have no fixed
// text and are carried over from the file named when saving.

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "base/array1.h"
#include "base/error.h"
#include "io/parameter_set.h"

namespace lignara {

// A parameter file that a run cannot read. The text is what the user is shown: the
// program's own first line, with the file name exactly as the run received it, then, on
// a second line, the cause (detail()) in the user's words:
//   Error reading! File of Parametres/data/pine.par check file please
//   line 12: P[8] "5,0" is not a number
class ParameterFileError : public FileError {
 public:
  ParameterFileError(const std::string& file_name, std::string detail);
  const std::string& file_name() const { return file_name_; }
  const std::string& detail() const { return detail_; }

 private:
  std::string file_name_;
  std::string detail_;
};

// Title of the message box that shows a ParameterFileError.
inline constexpr std::string_view kParameterFileErrorTitle = "Внимание";

// Reads the parameter file `file_name` into `set` and its line 3 into `FILT`.
// K and KS take whole numbers only. At the end of the file a missing whole number is 0; a
// missing real is 0 only if a blank, tab or line end came before the end, else an error.
// So a file that stops after its PS lines reads KS as 0, while one that stops after its P
// lines fails at KC[1]. Only blank lines may follow the last KS line.
// Throws ParameterFileError when the file cannot be opened (an empty name included), a
// token does not convert, a real is missing at the end, the file has more value lines
// than the layout or a value lies outside what its slot can physically hold (the limits
// are listed in parameter_file.cpp). Its cause is one of
//   no parameter file was named
//   the file does not exist            the folder "/data/old" does not exist
//   it is a folder, not a file         the file cannot be opened or read
//   line 40: K[4] "1.0" is not a whole number
//   line 12: P[8] "5,0" is not a number
//   the file ends at line 35 without a value for KC[1] (line 58)
//   the file is empty
//   line 111: the file holds more lines than the 110 of a parameter file (a line
//     repeated or added?)
//   line 8: P[4] cannot be "1e20": T4 (the maximum temperature for growth) lies within
//     -100 to 100 °C
// `FILT` is replaced as soon as line 3 has been read, even if a later value fails; `set`
// is changed only on success.
// Returns the notes on a file that was read but looks wrong, for the user to see while the
// run goes on: at most one, listing the lines whose label names another slot than the line
// holds (lines swapped?). Empty for a sound file.
std::vector<std::string> read_parameter_file(const std::string& file_name, ParameterSet& set,
                                             std::string& FILT);

// Longest labels kept: P, K and PC labels are cut after 50 characters, KC, PS and KS
// labels after 62.
inline constexpr std::size_t kShortLabelLength = 50;
inline constexpr std::size_t kLongLabelLength = 62;

// The labels of the KC, PC, PS and KS lines of a parameter file. Each is the text that
// follows the number on its line (normally beginning with the blank or tab after it).
struct CarriedLabels {
  Array1<std::string, 10> KC;
  Array1<std::string, 20> PC;
  Array1<std::string, 10> PS;
  Array1<std::string, 10> KS;

  friend bool operator==(const CarriedLabels&, const CarriedLabels&) = default;
};

// Re-reads a parameter file for its carried labels. The layout and token rules are those
// of read_parameter_file, but every number except those of K is read as a real (a KS of
// "7.0" is accepted) and the numbers are not used. Throws FileError or ConversionError
// naming the file, the line and the slot.
CarriedLabels read_carried_labels(const std::string& file_name);

// The program's own labels of the P and K lines.
extern const Array1<std::string_view, 31> kLabelsP;
extern const Array1<std::string_view, 20> kLabelsK;

// The 110 lines of a parameter file holding `result`, with line 3 = FILT, CR LF line ends.
// P: 4 decimals in 8 characters, then the slot number in 4, a blank and the label;
// K: width 6, slot number in 4, a blank and the label; KC and PC: 2 decimals, a blank and
// the carried label; PS: 2 decimals and the label; KS: no decimals in 2 characters and the
// label. Numbers that need more room widen their field.
std::string format_parameter_file(const ResultSet& result, const std::string& FILT,
                                  const CarriedLabels& labels);

// The value a parameter file keeps of `value` in the slot a slider stands for: written
// with the decimals of the slot's section (4 for P, 2 for PC, none for K) and read back.
// A fit searches only among such values, so that the file it writes, and the file SAVE
// RESULT writes, hold exactly the set that was scored.
double stored_slot_value(const SliderBinding& binding, double value);

// Writes that text as the file `path`, replacing it; a failure leaves no half-written file
// under that name. Throws FileError.
void write_parameter_file(const std::filesystem::path& path, const ResultSet& result,
                          const std::string& FILT, const CarriedLabels& labels);

}  // namespace lignara
