#include "io/parameter_file.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include <fmt/format.h>

#include "base/error.h"
#include "io/text_reader.h"
#include "model/parameters.h"
#include "temp_folder.h"
#include "test_paths.h"
#include "test_util.h"

namespace lignara {
namespace {

namespace fs = std::filesystem;
using test::join_lines;
using test::split_lines;
using ::testing::_;
using ::testing::AllOf;
using ::testing::AnyOf;
using ::testing::HasSubstr;
using ::testing::Not;
using ::testing::Property;
using ::testing::Throws;
using ::testing::WhenDynamicCastTo;

const std::string kSampleFile = std::string(LIGNARA_TEST_DATA_DIR) + "/params/sample.par";

// Line n (1-based) of a text written with CR LF.
std::string line_of(const std::string& text, int n) {
  return split_lines(text).at(static_cast<std::size_t>(n - 1));
}

// The values of tests/data/params/sample.par, slot by slot.
ParameterSet sample_set() {
  ParameterSet s;
  const double P[] = {5,    10,     22,   32,    0.45, 0,    20,  10,   0.3, 0.3,   20,
                      0.01, 500,    0.12, 0.175, 0.72, 0.05, 0.2, 0.35, 0.5, 0.005, 90,
                      0,    1.2345, 0,    1,     0,    1,    0,   0.1,  1};
  const std::int32_t K[] = {1, 0, 0, 1, 0, 0, 0, 20, 7, 10, 0, 0, 5, 0, 10, 0, 0, 1, 100, 5};
  const double KC[] = {2, 0.5, 1, 0, 3, 0.04, 1.5, 8, 0, 0};
  const double PC[] = {0.04, 0.25, 0.3, 1, 2.5, 0, 0.1, 0, 0, 12, 0, 0, 0, 0, 0, 8, 0, 0, 0, -1};
  const double PS[] = {0.5, 1, 0, 0, 0, 0, 0, 0, 0, 2.25};
  const std::int32_t KS[] = {1, 0, 7, 0, 0, 0, 0, 0, 0, 12};
  for (int i = 1; i <= 31; ++i) s.P[i] = P[i - 1];
  for (int i = 1; i <= 20; ++i) s.K[i] = K[i - 1];
  for (int i = 1; i <= 10; ++i) s.KC[i] = KC[i - 1];
  for (int i = 1; i <= 20; ++i) s.PC[i] = PC[i - 1];
  for (int i = 1; i <= 10; ++i) s.PS[i] = PS[i - 1];
  for (int i = 1; i <= 10; ++i) s.KS[i] = KS[i - 1];
  return s;
}

const std::string kSampleLine3 = "Scots pine, Tura site, fitted 2023  \tv2";

class ParameterFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = std::make_unique<test::TempFolder>();
    dir_ = folder_->path();
    sample_ = test::read_file(kSampleFile);
  }
  void TearDown() override { folder_.reset(); }
  std::unique_ptr<test::TempFolder> folder_;

  // Writes `text` as a file of the test folder and returns its name.
  std::string put(const std::string& name, const std::string& text) const {
    const fs::path path = dir_ / name;
    test::write_file(path, text);
    return path.string();
  }
  // The sample with its line n (1-based) replaced.
  std::string sample_with_line(int n, const std::string& line) const {
    auto lines = split_lines(sample_);
    lines.at(static_cast<std::size_t>(n - 1)) = line;
    return join_lines(lines);
  }
  // The first `count` lines of the sample, each with its line end.
  std::string sample_head(int count) const {
    auto lines = split_lines(sample_);
    lines.resize(static_cast<std::size_t>(count));
    return join_lines(lines);
  }
  // Reads `text` from a file as a run does.
  ParameterSet read_text(const std::string& text, std::string* filt = nullptr) {
    ParameterSet set;
    std::string line3;
    read_parameter_file(put("case.par", text), set, line3);
    if (filt) *filt = line3;
    return set;
  }

  // Why reading `text` fails, the second line of the message ("" when it does not fail).
  std::string failure_detail(const std::string& text) {
    try {
      read_text(text);
    } catch (const ParameterFileError& e) {
      return e.detail();
    }
    return "";
  }

  fs::path dir_;
  std::string sample_;
};

TEST_F(ParameterFileTest, ReadsEverySlotOfTheSampleWithCrLfLfOrCrAlone) {
  ParameterSet set;
  std::string FILT;
  read_parameter_file(kSampleFile, set, FILT);
  EXPECT_EQ(set, sample_set());
  EXPECT_EQ(FILT, kSampleLine3);  // tab and inner blanks kept, no line end

  // The blank lines of the layout (line 2, before the KC and PC blocks) are lines in
  // every convention, an old Mac's lone CR included.
  for (const char drop : {'\r', '\n'}) {
    SCOPED_TRACE(drop == '\r' ? "LF" : "CR");
    std::string one_end;
    for (char c : sample_) {
      if (c != drop) one_end += c;
    }
    std::string filt;
    EXPECT_EQ(read_text(one_end, &filt), sample_set());
    EXPECT_EQ(filt, kSampleLine3);
  }
}

TEST_F(ParameterFileTest, OnlyTheFirstTokenOfAValueLineCounts) {
  EXPECT_EQ(read_text(sample_with_line(5, "12.5 anything at all")).P[1], 12.5);
  EXPECT_EQ(read_text(sample_with_line(40, "\t3\t\tlabel 99")).K[4], 3);
  // Header lines are skipped whatever they hold, even numbers.
  auto set = read_text(sample_with_line(36, "77 88"));
  EXPECT_EQ(set, sample_set());
}

TEST_F(ParameterFileTest, AnEmptyLineWhereAValueIsExpectedIsPassedOver) {
  // P[2] comes from the next line that holds a token; every later slot is one line
  // further down, and the set read is the same.
  auto lines = split_lines(sample_);
  lines.insert(lines.begin() + 5, "");
  lines.insert(lines.begin() + 60, "   \t ");
  EXPECT_EQ(read_text(join_lines(lines)), sample_set());

  // The slot after the empty line takes the next number, and the file runs out of lines
  // one slot early: the last KS is missing and reads as 0.
  lines = split_lines(sample_);
  lines.insert(lines.begin() + 100, "");
  lines.pop_back();
  auto expected = sample_set();
  expected.KS[10] = 0;
  EXPECT_EQ(read_text(join_lines(lines)), expected);
}

TEST_F(ParameterFileTest, FileEndingEarly) {
  // Stops right after the last PS line: KS is 0, no error.
  auto expected = sample_set();
  for (int i = 1; i <= 10; ++i) expected.KS[i] = 0;
  EXPECT_EQ(read_text(sample_head(99)), expected);

  // Stops after the last P line: K reads as 0, then KC[1] is missing.
  ParameterSet set = sample_set();
  set.P[1] = -99.0;
  const ParameterSet before = set;
  std::string FILT = "old";
  const std::string name = put("short.par", sample_head(35));
  EXPECT_THAT([&] { read_parameter_file(name, set, FILT); },
              Throws<ParameterFileError>(
                  Property("detail", &ParameterFileError::detail, HasSubstr("KC[1]"))))
      << "a real missing at the end of the file must fail";
  EXPECT_EQ(set, before);         // nothing of the failed read reaches the set
  EXPECT_EQ(FILT, kSampleLine3);  // but line 3 had been read
}

TEST_F(ParameterFileTest, RealsAtTheEndNeedASeparatorBeforeTheEnd) {
  // The last PC line without its line end: PS[1] meets the end with nothing passed over.
  std::string text = sample_head(88);
  text.resize(text.size() - 2);
  EXPECT_EQ(failure_detail(text), "the file ends at line 88 without a value for PS[1] (line 90)");
  // Blanks after the PS heading: PS[1] passes them and reads as 0, PS[2] fails.
  EXPECT_EQ(failure_detail(sample_head(89) + "  "),
            "the file ends at line 90 without a value for PS[2] (line 91)");
  // Whole numbers never fail at the end: the file stops right after PS[10]'s number.
  text = sample_head(99);
  text.resize(text.size() - std::string(" - ps10 Not used\r\n").size());
  const ParameterSet set = read_text(text);
  EXPECT_EQ(set.PS[10], 2.25);
  EXPECT_EQ(set.KS, INTEGER10{});
}

TEST_F(ParameterFileTest, WholeNumberSectionsRefuseReals) {
  struct Case {
    int line;
    std::string text;
    std::string slot;
  };
  const Case cases[] = {
      {40, "1.0   4 label", "K[4]"}, {37, "1e0", "K[1]"},  {103, " 7.0 - ks3", "KS[3]"},
      {5, "5,0 T1", "P[1]"},         {58, "abc", "KC[1]"}, {90, "0.50- ps1", "PS[1]"},
  };
  for (const auto& c : cases) {
    EXPECT_THAT([&] { read_text(sample_with_line(c.line, c.text)); },
                Throws<ParameterFileError>(
                    Property("detail", &ParameterFileError::detail,
                             AllOf(HasSubstr(c.slot), HasSubstr(fmt::format("line {}", c.line))))))
        << "line " << c.line << " \"" << c.text << "\" must not read";
  }
}

TEST_F(ParameterFileTest, ErrorTextIsTheUsersMessageWithTheNameAsReceived) {
  // The GUI shows every FileError in its box; this one carries the user's own text on its
  // first line, and the cause on a second.
  static_assert(std::is_base_of_v<FileError, ParameterFileError>);
  const std::vector<std::string> names = {
      (dir_ / "no such file ü.par").string(),  // cannot be opened
      put("bad k.par", sample_with_line(41, "1.0")), put("short.par", sample_head(35)),
      "",  // an empty name is a file that cannot be opened
  };
  for (const auto& name : names) {
    SCOPED_TRACE(name);
    ParameterSet set;
    std::string FILT;
    test::expect_error<ParameterFileError>(
        [&] { read_parameter_file(name, set, FILT); },
        ::testing::StartsWith("Error reading! File of Parametres" + name + " check file please\n"));
  }
}

// The second line of the message says what is wrong in the user's words: where the file
// or its folder is not, or the line and slot that cannot be read and what stands there.
TEST_F(ParameterFileTest, TheCauseIsTheSecondLineOfTheMessage) {
  const std::string no_folder = (dir_ / "no such" / "pine.par").string();
  const std::string folder = (dir_ / "a folder.par").string();
  fs::create_directory(folder);
  auto blank_line = split_lines(sample_);
  blank_line.insert(blank_line.begin() + 40, "");  // K[4] onward one line down
  blank_line.resize(56);
  struct Case {
    const char* name;
    std::string file_name;
    std::string cause;
  };
  const Case cases[] = {
      {"no name", "", "no parameter file was named"},
      {"no such file", (dir_ / "pine.par").string(), "the file does not exist"},
      {"no such folder", no_folder,
       "the folder \"" + (dir_ / "no such").string() + "\" does not exist"},
      {"a folder", folder, "it is a folder, not a file"},
      {"a decimal comma", put("comma.par", sample_with_line(12, "  5,0000   8 sm1")),
       "line 12: P[8] \"5,0000\" is not a number"},
      {"a real among whole numbers", put("k.par", sample_with_line(40, "  1.0   4 snow")),
       "line 40: K[4] \"1.0\" is not a whole number"},
      {"a letter in a KS", put("ks.par", sample_with_line(110, "1O - ks10")),
       "line 110: KS[10] \"1O\" is not a whole number"},
      {"nan", put("nan.par", sample_with_line(70, "nan  PC2")),
       "line 70: PC[2] \"nan\" is not a number"},
      {"ends after the P lines", put("short.par", sample_head(35)),
       "the file ends at line 35 without a value for KC[1] (line 58)"},
      {"ends in the middle of line 3", put("three.par", sample_.substr(0, 25)),
       "the file ends at line 3 without a value for P[1] (line 5)"},
      {"ends early after an empty line", put("blank.par", join_lines(blank_line)),
       "the file ends at line 56 without a value for KC[1] (line 58)"},
      {"empty", put("empty.par", ""), "the file is empty"},
      {"only a byte-order mark", put("mark.par", "\xEF\xBB\xBF"), "the file is empty"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ParameterSet set;
    std::string FILT;
    test::expect_error<ParameterFileError>(
        [&] { read_parameter_file(c.file_name, set, FILT); },
        "Error reading! File of Parametres" + c.file_name + " check file please\n" + c.cause);
  }
}

// The slot a value cannot be in is named with its line and the value as written, and
// what the slot can hold. A value in another slot's range most often is another slot's:
// when the line's label names that slot, the message says so.
TEST_F(ParameterFileTest, RefusesValuesNoSlotCanPhysicallyHold) {
  auto swapped = split_lines(sample_);
  std::swap(swapped[7], swapped[8]);  // T4 and W4
  struct Case {
    const char* name;
    std::string text;
    std::string cause;
  };
  const Case cases[] = {
      {"a temperature threshold of 1e20", sample_with_line(8, "1e20   4 T4"),
       "line 8: P[4] cannot be \"1e20\": T4 (the maximum temperature for growth) lies within "
       "-100 to 100 °C"},
      {"a temperature just below -100", sample_with_line(5, "-100.01   1 T1"),
       "line 5: P[1] cannot be \"-100.01\": T1 (the minimum temperature for growth) lies within "
       "-100 to 100 °C"},
      {"a root depth of 0", sample_with_line(17, "  0.0000  13 lr"),
       "line 17: P[13] cannot be \"0.0000\": the root depth lr is at least 1 mm"},
      {"a negative thaw rate", sample_with_line(12, "-1   8 sm1"),
       "line 12: P[8] cannot be \"-1\": sm1 (the thaw per degree) is at least 0 mm per °C"},
      {"a fraction above 1", sample_with_line(20, "1.5  16 C1"),
       "line 20: P[16] cannot be \"1.5\": C1 (the fraction of precipitation passing the crown) "
       "lies within 0 to 1"},
      {"a soil moisture in percent", sample_with_line(22, "20  18 W2"),
       "line 22: P[18] cannot be \"20\": W2 (the lower end of the optimal soil moistures) lies "
       "within 0 to 2"},
      {"a season-start sum beyond a year of 100 degrees", sample_with_line(26, "40000  22 Tg"),
       "line 26: P[22] cannot be \"40000\": Tbeg (the temperature sum that starts growth) lies "
       "within -36600 to 36600 degree-days"},
      {"a thaw sum beyond 11 days of 100 degrees", sample_with_line(11, "1200   7 Tm"),
       "line 11: P[7] cannot be \"1200\": Tm (the temperature sum that starts the soil thaw) "
       "lies within -1100 to 1100 degree-days"},
      {"a temperature-sum period of no day", sample_with_line(45, "     0   9"),
       "line 45: K[9] cannot be \"0\": the period of the temperature sum that starts growth lies "
       "within 1 to 366 days"},
      {"a latewood period beyond a year", sample_with_line(65, "400.00  kc8"),
       "line 65: KC[8] cannot be \"400.00\": the period of latewood formation lies within 0 to "
       "366 days"},
      {"a negative critical growth rate", sample_with_line(69, "-0.04  Vcr"),
       "line 69: PC[1] cannot be \"-0.04\": Vcr (the critical growth rate) is at least 0"},
      {"T4 and W4 swapped", join_lines(swapped),
       "line 9: P[5] cannot be \"32.0000\": W4 (the maximum soil moisture for growth) lies "
       "within 0 to 2 (the line's label names P[4]: lines swapped?)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(failure_detail(c.text), c.cause);
  }
}

// The limits are generous: a value on a limit is accepted, and the slots the model does not
// read hold anything.
TEST_F(ParameterFileTest, AcceptsEveryValueWithinTheLimits) {
  struct Case {
    int line;
    std::string text;
    std::function<double(const ParameterSet&)> slot;
    double expected;
  };
  const auto p = [](int i) { return [i](const ParameterSet& s) { return s.P[i]; }; };
  const Case cases[] = {
      {5, "-100   1 T1", p(kT1), -100.0},
      {8, "100   4 T4", p(kT4), 100.0},
      {9, "2   5 W4", p(kW4), 2.0},
      {17, "1  13 lr", p(kRootDepth), 1.0},
      {20, "1  16 C1", p(kC1), 1.0},
      {25, "0  21 Cd", p(kCd), 0.0},
      {26, "-36600  22 Tg", p(kTbeg), -36600.0},
      {16, "-1e30  12 Wmin", p(12), -1e30},  // not read by the model
      {34, "1e30  30", p(30), 1e30},
      {45, "366   9", [](const ParameterSet& s) { return s.K[kTempSumDays]; }, 366.0},
      {44, "-5   8", [](const ParameterSet& s) { return s.K[8]; }, -5.0},
      {69, "0  Vcr", [](const ParameterSet& s) { return s.PC[kVcr]; }, 0.0},
      {88, "-1e9  pc20", [](const ParameterSet& s) { return s.PC[20]; }, -1e9},
      {110, "-12 - ks10", [](const ParameterSet& s) { return s.KS[10]; }, -12.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(c.slot(read_text(sample_with_line(c.line, c.text))), c.expected);
  }
}

// Every parameter file that comes with the program or its tests as a sound site reads
// without a refusal and without a note: the demo, the test data, the command-line cases'
// shared site and the site.par of every case that has its own (the cases' deliberately
// broken files carry other names).
TEST(ShippedParameterFiles, ReadWithoutRefusalOrNote) {
  std::vector<fs::path> files;
  for (const fs::path& root : {fs::path(LIGNARA_EXAMPLES_DIR), fs::path(LIGNARA_TEST_DATA_DIR)}) {
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
      if (entry.path().extension() == ".par") files.push_back(entry.path());
    }
  }
  const fs::path cli = fs::path(LIGNARA_TEST_DATA_DIR).parent_path() / "cli";
  files.push_back(cli / "site" / "site.par");
  for (const auto& entry : fs::directory_iterator(cli / "cases")) {
    if (fs::exists(entry.path() / "site.par")) files.push_back(entry.path() / "site.par");
  }
  ASSERT_GE(files.size(), 3u);
  for (const fs::path& file : files) {
    SCOPED_TRACE(file.string());
    ParameterSet set;
    std::string FILT;
    EXPECT_EQ(read_parameter_file(file.string(), set, FILT), std::vector<std::string>{});
  }
}

// A line repeated or added shifts every later value of its block by one slot, so a block
// that runs over into the line after it, or a file longer than the layout, is refused,
// naming the first line too many. Blank lines after the last value are no lines of values.
TEST_F(ParameterFileTest, RefusesMoreValueLinesThanTheLayoutHolds) {
  const std::string too_long =
      "the file holds more lines than the 110 of a parameter file (a line repeated or added?)";
  const auto repeated = [&](int line) {
    auto lines = split_lines(sample_);
    lines.insert(lines.begin() + line, lines[static_cast<std::size_t>(line - 1)]);
    return join_lines(lines);
  };
  auto blank_inside = split_lines(sample_);
  blank_inside.insert(blank_inside.begin() + 60, "");
  struct Case {
    const char* name;
    std::string text;
    std::string cause;  // "" when the file is read
  };
  const Case cases[] = {
      // K[8] twice would make K[9] 20 and leave the real K[20] unread.
      {"a K line repeated", repeated(44),
       "line 57 should be empty but holds a value: the K lines are more than 20 (a line "
       "repeated or added?)"},
      {"a KC line repeated", repeated(60),
       "line 68 should be empty but holds a value: the KC lines are more than 10 (a line "
       "repeated or added?)"},
      {"a P line repeated", repeated(20),
       "line 37: K[1] \"INTEGER\" is not a whole number: the P lines are more than 31 (a line "
       "repeated or added?)"},
      {"a PS line repeated", repeated(95),
       "line 101: KS[1] \"integer\" is not a whole number: the PS lines are more than 10 (a "
       "line repeated or added?)"},
      {"a KS line repeated", repeated(103), "line 111: " + too_long},
      {"a number after the last line", sample_ + "0\r\n", "line 111: " + too_long},
      {"a word after blank lines", sample_ + "\r\n \t\r\nend\r\n", "line 113: " + too_long},
      {"an empty line inside and a line too many", join_lines(blank_inside) + "1 - ks11",
       "line 112: " + too_long},
      {"blank lines at the end", sample_ + "\r\n  \r\n\t\n\n", ""},
      {"an empty line inside", join_lines(blank_inside), ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(failure_detail(c.text), c.cause);
  }
}

// Which slot a label names, seen through the note on a line whose label names another.
TEST_F(ParameterFileTest, NotesALabelThatNamesAnotherSlot) {
  struct Case {
    int line;
    std::string text;
    std::string named;  // "" when the label names no other slot
  };
  const Case cases[] = {
      // P and K lines: the slot number the program writes after the value.
      {12, " 10.0000   9 sm1  - First coefficient", "P[9]"},
      {12, " 10.0000   8 sm2", ""},  // the number decides, the name after it does not
      {44, "    20  18 \t - Maximum duration", "K[18]"},
      {44, "    20  21 \t - no such slot", ""},
      {12, " 10.0000 8.5 sm1", ""},
      // Array names with the index, bare or in brackets, in either case.
      {60, "1.00 KC(1) - carried", "KC[1]"},
      {60, "1.00  kc3  - Not used", ""},
      {60, "1.00 P[8] sm1", "P[8]"},
      {60, "1.00\tK9", "K[9]"},
      {60, "1.00 pc16 - copy of kc8", "PC[16]"},
      {60, "1.00 - ks3 Not used", "KS[3]"},
      {60, "1.00 PS(2):", "PS[2]"},
      {60, "1.00 KC(11)", ""},  // no such slot
      {60, "1.00 KC(1", ""},    // an open bracket
      {60, "1.00 P1_TB", ""},   // a slider, not a slot
      {60, "1.00 P10x", ""},
      {60, "1.00 3 cells", ""},  // a bare number names a slot on P and K lines only
      // The short names of the program's own P labels, where one slot has the name.
      {60, "1.00 T4 - maximum", "P[4]"},
      {60, "1.00 tm", "P[7]"},
      {60, "1.00 Pmax", "P[11]"},
      {60, "1.00 W4", ""},  // begins the labels of P[5] and P[20]
      {60, "1.00 Vcr", ""},
      {60, "1.00 T45", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    ParameterSet set;
    std::string FILT;
    const std::string name = put("labels.par", sample_with_line(c.line, c.text));
    const std::vector<std::string> notes = read_parameter_file(name, set, FILT);
    if (c.named.empty()) {
      EXPECT_EQ(notes, std::vector<std::string>{});
      continue;
    }
    const std::string holds = c.line == 12 ? "P[8]" : (c.line == 44 ? "K[8]" : "KC[3]");
    EXPECT_EQ(notes,
              std::vector<std::string>{
                  "The parameter file \"" + name +
                  "\" has labels that name another slot than their line holds (lines "
                  "swapped or moved?); the values are read by their lines:\nline " +
                  std::to_string(c.line) + " holds " + holds + ", its label names " + c.named});
  }
}

// Swapped lines are read as they stand, and the one note lists them; when a line has gone
// missing, every later label disagrees and the first five tell where.
TEST_F(ParameterFileTest, OneNoteListsTheLinesWithOtherSlotsLabels) {
  const std::string head =
      "\" has labels that name another slot than their line holds (lines "
      "swapped or moved?); the values are read by their lines:\n";
  auto swapped = split_lines(sample_);
  std::swap(swapped[11], swapped[12]);  // sm1 and sm2
  ParameterSet set;
  std::string FILT;
  const std::string swapped_name = put("swapped.par", join_lines(swapped));
  EXPECT_EQ(read_parameter_file(swapped_name, set, FILT),
            std::vector<std::string>{"The parameter file \"" + swapped_name + head +
                                     "line 12 holds P[8], its label names P[9]\n"
                                     "line 13 holds P[9], its label names P[8]"});
  EXPECT_EQ(set.P[kSm1], 0.3);  // by its line
  EXPECT_EQ(set.P[kSm2], 10.0);

  auto missing = split_lines(sample_);
  missing.erase(missing.begin() + 100);  // KS[1]: the later values move up, KS[10] is 0
  const std::string missing_name = put("missing.par", join_lines(missing));
  EXPECT_EQ(read_parameter_file(missing_name, set, FILT),
            std::vector<std::string>{"The parameter file \"" + missing_name + head +
                                     "line 101 holds KS[1], its label names KS[2]\n"
                                     "line 102 holds KS[2], its label names KS[3]\n"
                                     "line 103 holds KS[3], its label names KS[4]\n"
                                     "line 104 holds KS[4], its label names KS[5]\n"
                                     "line 105 holds KS[5], its label names KS[6]\n"
                                     "and 4 more lines"});
  EXPECT_EQ(set.KS[10], 0);
}

TEST_F(ParameterFileTest, AByteOrderMarkIsNotPartOfTheFile) {
  const std::string name = put("marked.par", "\xEF\xBB\xBF" + sample_);
  ParameterSet set;
  std::string FILT;
  read_parameter_file(name, set, FILT);
  EXPECT_EQ(set, sample_set());
  EXPECT_EQ(FILT, kSampleLine3);
  EXPECT_EQ(read_carried_labels(name), read_carried_labels(kSampleFile));
}

// The reader is handed only the set and line 3 (the program's FILT): a read that fails
// after line 3 has replaced FILT, as the program always did, and leaves the set whole.
TEST_F(ParameterFileTest, AFailedReadTouchesOnlyFilt) {
  std::string FILT = "old line 3";
  ParameterSet set = sample_set();
  // Line 3 is read, then P[1] is not a number.
  const std::string bad = put("bad.par", sample_head(2) + "new line 3\r\nPARAMETERS\r\nx\r\n");
  EXPECT_THROW(read_parameter_file(bad, set, FILT), ParameterFileError);
  EXPECT_EQ(FILT, "new line 3");
  EXPECT_EQ(set, sample_set());
}

TEST(ParameterFileFormat, ValueFieldsAndLabels) {
  ResultSet r;
  r.P_RES[1] = 5.0;
  r.P_RES[2] = 0.25;
  r.P_RES[31] = 1.0;
  r.K_RES[1] = 1;
  r.K_RES[4] = 1;
  r.KC_RES[1] = 1.5;
  r.PC_RES[1] = 1.5;
  r.PS_RES[1] = 1.5;
  r.KS_RES[3] = 7.0;
  CarriedLabels labels;
  labels.KC[1] = " kc label";
  labels.PC[1] = "\tpc label";
  labels.PS[1] = "\t- ps1";
  labels.KS[3] = " - ks3";
  const std::string text = format_parameter_file(r, "site\tline", labels);

  struct Case {
    int line;
    std::string expected;
  };
  const Case cases[] = {
      {1, "File of parameters"},
      {2, ""},
      {3, "site\tline"},
      {4, "PARAMETERS   FORMAT"},
      {5, "  5.0000   1 T1   - Minimum temperature for tree growth"},
      {6, "  0.2500   2 T2   - Lower end of range of optimal temperatures "},
      {35, "  1.0000  31 \t     - Coefficient of solar modification"},
      {36, "INTEGER ARRAY K(20)"},
      {37, "     1   1  \t - Soil melting  (1), no (0)"},
      {40, "     1   4 \t - Snow melting (1), no (0)"},
      {56, "     0  20 \t - Skale win 5"},
      {57, ""},
      {58, "1.50  kc label"},
      {67, "0.00 "},
      {68, ""},
      {69, "1.50 \tpc label"},
      {89, "Real array ps(10)"},
      {90, "1.50\t- ps1"},
      {100, "integer arrey ks(10)"},
      {103, " 7 - ks3"},
      {110, " 0"},
  };
  for (const auto& c : cases) EXPECT_EQ(line_of(text, c.line), c.expected) << "line " << c.line;
  EXPECT_EQ(split_lines(text).size(), 110u);
  EXPECT_EQ(text.substr(text.size() - 2), "\r\n");
}

TEST(ParameterFileFormat, RoundsToTheWrittenDecimals) {
  struct Case {
    double value;
    std::string p_field;   // 4 decimals, width 8
    std::string kc_field;  // 2 decimals, width 2
  };
  // Halfway cases are decided on the double's exact value, exact halves go to even.
  const Case cases[] = {
      {0.25, "  0.2500", "0.25"},
      {1.23456, "  1.2346", "1.23"},
      {0.125, "  0.1250", "0.12"},
      {0.375, "  0.3750", "0.38"},
      {12.345, " 12.3450", "12.35"},
      {-0.5, " -0.5000", "-0.50"},
      {123456.7, "123456.7000", "123456.70"},
      {0.00005, "  0.0001", "0.00"},
  };
  for (const auto& c : cases) {
    ResultSet r;
    r.P_RES[7] = c.value;
    r.KC_RES[2] = c.value;
    r.KS_RES[1] = 123.0;
    const std::string text = format_parameter_file(r, "", CarriedLabels{});
    EXPECT_EQ(line_of(text, 11), c.p_field + "   7 " + std::string(kLabelsP[7])) << c.value;
    EXPECT_EQ(line_of(text, 59), c.kc_field + " ") << c.value;
    EXPECT_EQ(line_of(text, 101), "123");
  }
}

TEST(ParameterFileFormat, NoLabelOrLine3CanBreakTheLayout) {
  CarriedLabels labels;
  labels.KC[1] = std::string(70, 'k');
  labels.PC[1] = std::string(70, 'p');
  labels.PS[1] = std::string(70, 's');
  labels.KS[1] = " first\r\nsecond";
  const std::string text = format_parameter_file(ResultSet{}, "line 3\nextra", labels);
  EXPECT_EQ(split_lines(text).size(), 110u);
  EXPECT_EQ(line_of(text, 3), "line 3");
  EXPECT_EQ(line_of(text, 58), "0.00 " + std::string(62, 'k'));
  EXPECT_EQ(line_of(text, 69), "0.00 " + std::string(50, 'p'));
  EXPECT_EQ(line_of(text, 90), "0.00" + std::string(62, 's'));
  EXPECT_EQ(line_of(text, 101), " 0 first");
}

TEST_F(ParameterFileTest, SavingBeforeAnyRunWritesZeros) {
  const CarriedLabels labels = read_carried_labels(kSampleFile);
  const auto lines = split_lines(format_parameter_file(ResultSet{}, "", labels));
  ASSERT_EQ(lines.size(), 110u);
  EXPECT_EQ(lines[2], "");
  struct Range {
    int first, last;
    std::string value;
  };
  const Range ranges[] = {{5, 35, "  0.0000"}, {37, 56, "     0"}, {58, 67, "0.00 "},
                          {69, 88, "0.00 "},   {90, 99, "0.00"},   {101, 110, " 0"}};
  for (const auto& range : ranges) {
    for (int n = range.first; n <= range.last; ++n) {
      EXPECT_EQ(lines[static_cast<std::size_t>(n - 1)].substr(0, range.value.size()), range.value)
          << "line " << n;
    }
  }
  EXPECT_EQ(lines[57], "0.00 " + labels.KC[1]);
  EXPECT_EQ(lines[109], " 0" + labels.KS[10]);
}

TEST_F(ParameterFileTest, CarriedLabelsAreTheTextAfterTheNumber) {
  const CarriedLabels labels = read_carried_labels(kSampleFile);
  EXPECT_EQ(labels.KC[1], "  ncz  - Cells in the cambial zone at the season start");
  EXPECT_EQ(labels.KC[5], " \tkc5  - Cells at the end of enlargement");
  EXPECT_EQ(labels.KC[10], " ");
  EXPECT_EQ(labels.PC[1], "  Vcr  - Critical growth rate ending the season");
  EXPECT_EQ(labels.PS[1], "\t- ps1 Not used");
  EXPECT_EQ(labels.PS[3], "   - ps3 Not used");
  EXPECT_EQ(labels.KS[3], "\t- ks3 Not used");
  EXPECT_EQ(labels.KS[10], " - ks10 Not used");

  // Longer labels are cut: 62 characters on KC, PS and KS lines, 50 on PC lines. A
  // number that ends its line has an empty label. KS numbers may be written as reals.
  const std::string long_text = " " + std::string(80, 'x');
  auto lines = split_lines(sample_);
  lines[57] = "2.00" + long_text;
  lines[68] = "0.04" + long_text;
  lines[89] = "0.50" + long_text;
  lines[100] = "7.0" + long_text;
  lines[101] = "1";
  const CarriedLabels cut = read_carried_labels(put("long.par", join_lines(lines, "\n")));
  EXPECT_EQ(cut.KC[1], long_text.substr(0, 62));
  EXPECT_EQ(cut.PC[1], long_text.substr(0, 50));
  EXPECT_EQ(cut.PS[1], long_text.substr(0, 62));
  EXPECT_EQ(cut.KS[1], long_text.substr(0, 62));
  EXPECT_EQ(cut.KS[2], "");
  EXPECT_EQ(cut.KS[3], labels.KS[3]);
}

TEST_F(ParameterFileTest, ReReadingForLabelsReportsItsOwnErrors) {
  struct Case {
    std::string name;
    std::string expected_part;
  };
  const Case cases[] = {
      {(dir_ / "missing.par").string(), "missing.par"},
      {put("k.par", sample_with_line(40, "1.0 x")), "K[4]"},
      {put("kc.par", sample_with_line(60, "one")), "KC[3]"},
      // Every section but K is read as reals here, so a file that stops after its PS
      // lines, which a run accepts, has no KS labels to give.
      {put("ps.par", sample_head(99)), "KS[1]"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto read = [&] { read_carried_labels(c.name); };
    test::expect_error<Error>(read, AllOf(HasSubstr(c.name), HasSubstr(c.expected_part)));
    // The reader's own file or conversion error, not the run's "check file please".
    EXPECT_THAT(read, Throws<Error>(AllOf(Not(WhenDynamicCastTo<const ParameterFileError&>(_)),
                                          AnyOf(WhenDynamicCastTo<const FileError&>(_),
                                                WhenDynamicCastTo<const ConversionError&>(_)))));
  }
  EXPECT_THROW(read_carried_labels(""), FileError);
}

TEST_F(ParameterFileTest, EachSaveAddsOneBlankBeforeKcAndPcLabelsOnly) {
  ParameterSet set;
  std::string FILT;
  read_parameter_file(kSampleFile, set, FILT);
  const ResultSet result = make_result_set(set);

  // Saving over the file that the labels are read from, twice.
  const std::string name = put("pine.par", sample_);
  std::vector<std::string> expected = split_lines(sample_);
  for (int save = 1; save <= 2; ++save) {
    write_parameter_file(name, result, FILT, read_carried_labels(name));
    for (int n = 58; n <= 88; ++n) {
      if (n == 68) continue;
      auto& line = expected[static_cast<std::size_t>(n - 1)];
      line.insert(line.find(' '), " ");
    }
    EXPECT_EQ(test::read_file(name), join_lines(expected)) << "save " << save;
  }
  EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 1);
}

TEST_F(ParameterFileTest, AWrittenFileReadsBackRoundedToTheWrittenDecimals) {
  ResultSet r;
  for (int i = 1; i <= 31; ++i) r.P_RES[i] = i * 1.2345678 - 7.0;
  // Relative soil moistures and fractions stay within what they can be.
  for (int i : {kW4, kW0, kC1, kW1, kW2, kW3, kCd}) r.P_RES[i] = i * 0.012345678;
  for (int i = 1; i <= 20; ++i) r.K_RES[i] = i * 37 - 300;
  r.K_RES[1] = 1;  // the soil-melting box of the last run
  for (int i = 1; i <= 10; ++i) r.KC_RES[i] = i * 0.3333;
  for (int i = 1; i <= 20; ++i) r.PC_RES[i] = 100.0 - i * 4.567;
  for (int i = 1; i <= 10; ++i) r.PS_RES[i] = -i * 0.05;
  for (int i = 1; i <= 10; ++i) r.KS_RES[i] = i * 11 - 50;
  const std::string FILT = "  Larch, Taimyr \t 1950-2010 ";
  const std::string name = (dir_ / "round trip.par").string();
  write_parameter_file(name, r, FILT, read_carried_labels(kSampleFile));

  ParameterSet back;
  std::string back_filt;
  read_parameter_file(name, back, back_filt);
  EXPECT_EQ(back_filt, FILT);
  auto rounded = [](double value, int decimals) {
    return std::strtod(fmt::format("{:.{}f}", value, decimals).c_str(), nullptr);
  };
  for (int i = 1; i <= 31; ++i) EXPECT_EQ(back.P[i], rounded(r.P_RES[i], 4)) << "P " << i;
  EXPECT_EQ(back.P[2], -4.5309);
  EXPECT_EQ(back.K, r.K_RES);
  for (int i = 1; i <= 10; ++i) EXPECT_EQ(back.KC[i], rounded(r.KC_RES[i], 2)) << "KC " << i;
  for (int i = 1; i <= 20; ++i) EXPECT_EQ(back.PC[i], rounded(r.PC_RES[i], 2)) << "PC " << i;
  for (int i = 1; i <= 10; ++i) EXPECT_EQ(back.PS[i], rounded(r.PS_RES[i], 2)) << "PS " << i;
  for (int i = 1; i <= 10; ++i) EXPECT_EQ(back.KS[i], i * 11 - 50) << "KS " << i;
}

TEST_F(ParameterFileTest, WritingIntoAMissingFolderLeavesNoFile) {
  const fs::path target = dir_ / "missing" / "x.par";
  EXPECT_THROW(write_parameter_file(target, ResultSet{}, "", CarriedLabels{}), FileError);
  EXPECT_FALSE(fs::exists(target.parent_path()));
}

}  // namespace
}  // namespace lignara
