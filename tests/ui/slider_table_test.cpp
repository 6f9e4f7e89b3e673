// The slider arithmetic without any window: parameter values from positions, positions
// from the values of a run, and the captions.

#include <QTest>

#include <cmath>
#include <iterator>
#include <string>

#include "ui/slider_table.h"
#include "ui_test.h"

using lignara::SliderValue;
using lignara::SliderValues;
using lignara::ui::find_slider;
using lignara::ui::kSliders;
using lignara::ui::ShownNumber;
using lignara::ui::SliderSpec;

namespace {

// The sliders of the page, written out here in the order in which "CALCULATION"
// positions them, so that a wrong or misplaced row of kSliders fails instead of being
// taken as the truth. Which parameter each slider moves agrees with the labels of the
// parameter file (T1 is P[1], W4 is P[5], Vcr is PC[1] ...).
struct ExpectedSlider {
  // Key for the table: it must equal the name in the same row of kSliders, and it also names the
  // data row in the test output.
  const char* name;
  // Used only in the failure message, because a pointer to member has no readable form to print.
  const char* variable_name;
  // Says which member of SliderValues the slider moves. Pointers to members compare by identity,
  // so a row bound to the wrong variable fails even if its range and texts are right.
  SliderValue SliderValues::*variable;
  int min, max, start;
  const char* label;
  ShownNumber shown;
  // Ends in a space, because the number follows directly: "Soil moisture W2 " becomes "Soil
  // moisture W2 0.6". The comparison is exact, so a lost space fails.
  const char* caption_text;
  const char* release_text;  // empty for the solar slider, which reruns on a mouse release only
};

using V = SliderValues;
using S = ShownNumber;
// Name, slider variable, min, max, start, caption label, shown number;
// caption text; text a release writes into Label4.
// clang-format off
const ExpectedSlider kExpectedSliders[] = {
    {"TrackBar1",  "P1_TB",  &V::P1_TB,  1,  35,  1, "Label9",  S::position,
     "Min temperature T1 ",
     "Last changed paramereter is T1"},
    {"TrackBar2",  "P2_TB",  &V::P2_TB,  1,  36,  1, "Label10", S::position,
     "Temperature T2 ",
     "Last changed paramereter is T2"},
    {"TrackBar3",  "P3_TB",  &V::P3_TB,  1,  37,  1, "Label11", S::position,
     "Temperature T3 ",
     "Last changed paramereter is T3"},
    {"TrackBar4",  "P4_TB",  &V::P4_TB,  1,  38,  1, "Label12", S::position,
     "Maximum temperature T4 ",
     "Last changed paramereter is T4"},
    {"TrackBar5",  "PC1_TB", &V::PC1_TB, 1,  20,  1, "Label13", S::slider_variable,
     "Critical growth rate Vcr ",
     "Last changed paramereter is Vcr"},
    {"TrackBar6",  "P22_TB", &V::P22_TB, 1,  161, 1, "Label14", S::slider_variable,
     "Temperature sum Tbeg ",
     "Last changed paramereter is Tbeg"},
    {"TrackBar7",  "P17_TB", &V::P17_TB, 0,  80,  1, "Label15", S::slider_variable,
     "Minimum soil moisture for tree growth, relative to saturated soil W1 ",
     "Last changed paramereter is W1"},
    {"TrackBar8",  "P18_TB", &V::P18_TB, 4,  40,  4, "Label16", S::slider_variable,
     "Soil moisture W2 ",
     "Last changed paramereter is W2"},
    {"TrackBar9",  "P19_TB", &V::P19_TB, 1,  37,  1, "Label17", S::slider_variable,
     "Soil moisture W3 ",
     "Last changed paramereter is W3"},
    {"TrackBar10", "P5_TB",  &V::P5_TB,  1,  37,  1, "Label18", S::slider_variable,
     "Soil moisture W4 ",
     "Last changed paramereter is W4"},
    {"TrackBar11", "P21_TB", &V::P21_TB, 0,  10,  1, "Label19", S::slider_variable,
     "the rate of drenage water from soil q ",
     "Last changed paramereter is q"},
    {"TrackBar12", "P10_TB", &V::P10_TB, 1,  39,  1, "Label20", S::slider_variable,
     "Initial soil moisture W0 ",
     "Last changed paramereter is W0"},
    {"TrackBar13", "P16_TB", &V::P16_TB, 1,  100, 1, "Label21", S::slider_variable,
     "Fraction of precip. penetrating soil (not caught by crown) C1 ",
     "Last changed paramereter is C1"},
    {"TrackBar14", "P14_TB", &V::P14_TB, 1,  401, 1, "Label22", S::slider_variable,
     "First coefficient for calculation of transpiration C2 ",
     "Last changed paramereter is C2"},
    {"TrackBar15", "P15_TB", &V::P15_TB, 0,  200, 1, "Label23", S::slider_variable,
     "Second coefficient for calculation of transpiration C3 ",
     "Last changed paramereter is C3"},
    {"TrackBar16", "P7_TB",  &V::P7_TB,  1,  10,  1, "Label24", S::slider_variable,
     "Sum of temperature for start soil melting Tm ",
     "Last changed paramereter is Tm"},
    {"TrackBar17", "P8_TB",  &V::P8_TB,  1,  20,  1, "Label25", S::slider_variable,
     "First coefficient of soil melting Sm1 ",
     "Last changed paramereter is Sm1"},
    {"TrackBar18", "P9_TB",  &V::P9_TB,  1,  38,  1, "Label26", S::slider_variable,
     "Second coefficient of soil melting Sm2 ",
     "Last changed paramereter is Sm2"},
    {"TrackBar19", "P11_TB", &V::P11_TB, 20, 100, 20, "Label27", S::position,
     "Maximum daily precipitation for saturated soil Pmax ",
     "Last changed paramereter is Pmax"},
    {"TrackBar20", "P13_TB", &V::P13_TB, 1,  50,  1, "Label28", S::position_times_50,
     "Root depth ",
     "Last changed paramereter is Root depth"},
    {"TrackBar21", "K9_TB",  &V::K9_TB,  5,  15,  5, "Label6",  S::slider_variable,
     "The period of sum temp. to start growth ",
     "The period of sum temp. to start growth"},
    {"TrackBar25", "P31_TB", &V::P31_TB, 0,  40,  40, "Label3",  S::slider_variable,
     "Coefficient for solar modification ",
     ""},
};
// clang-format on

const SliderSpec& named(const QString& name) {
  // The string made here dies at the end of this statement. The result stays usable because
  // find_slider points into kSliders, which caption() also relies on to work out a row number.
  const SliderSpec* s = find_slider(name.toStdString());
  // QVERIFY cannot be used here, since on failure it returns without a value. qFatal ends the
  // program instead, so the dereference below is not reached with a null pointer.
  if (s == nullptr) qFatal("no slider %s", qPrintable(name));
  return *s;
}

}  // namespace

// Qt Test runs the private slots in the order of their declaration. A slot ending in _data fills a
// table first, and its namesake then runs once per row. The class has no fields, so no case
// depends on what another left behind.
class SliderTableTest : public QObject {
  Q_OBJECT

 private slots:
  void value_from_position_data();
  void value_from_position();
  void every_position_comes_back_after_a_run();
  void position_after_run_data();
  void position_after_run();
  void nearest_position_data();
  void nearest_position();
  void caption_data();
  void caption();
  void ranges_and_release_texts();
  void table_data();
  void table();
  void slider_ends_are_the_ranges_a_run_accepts();
};

// What the command line and a calibration accept for a slider variable is what the slider
// reaches at its two ends, to the bit.
void SliderTableTest::slider_ends_are_the_ranges_a_run_accepts() {
  for (const SliderSpec& s : kSliders) {
    const lignara::SliderBinding* binding = nullptr;
    // The binding is looked up by the variable it moves and not by name, so the two tables are
    // tied together by the member they share. A slider without a binding leaves the pointer null
    // and fails below before it is used.
    for (const auto& b : lignara::kSliderBindings) {
      if (b.member == s.variable) binding = &b;
    }
    QVERIFY2(binding != nullptr, s.name.data());
    // Compared with == because QCOMPARE treats doubles as equal when they are merely close, which
    // would let a difference in the last bit through.
    QVERIFY2(s.from_position(s.min) == binding->min, s.name.data());
    QVERIFY2(s.from_position(s.max) == binding->max, s.name.data());
  }
}

void SliderTableTest::value_from_position_data() {
  QTest::addColumn<QString>("slider");
  QTest::addColumn<int>("p");
  QTest::addColumn<double>("value");
  QTest::newRow("T1") << "TrackBar1" << 7 << 7.0;
  QTest::newRow("Vcr") << "TrackBar5" << 4 << 0.04;
  // Tbeg is offset from its position by 39: position 1 gives 40 and position 161 gives 200.
  QTest::newRow("Tbeg lowest") << "TrackBar6" << 1 << 40.0;
  QTest::newRow("Tbeg highest") << "TrackBar6" << 161 << 200.0;
  QTest::newRow("W1") << "TrackBar7" << 20 << 20 * 0.0025;
  QTest::newRow("W2") << "TrackBar8" << 24 << 24 * 0.025;
  // The expected value is one division of whole numbers, 350 / 1000.0, so it is rounded only once.
  // The comparison is exact, so the way an expected value is written matters here.
  QTest::newRow("W3 whole dividend") << "TrackBar9" << 11 << 350 / 1000.0;
  // Written as quotient plus offset and not as 0.45, because the two forms may differ in the last
  // bit and the test accepts no difference.
  QTest::newRow("W4 whole product") << "TrackBar10" << 7 << 150 / 1000.0 + 0.3;
  QTest::newRow("q") << "TrackBar11" << 4 << 0.004;
  // The multiplier is one more than the position: 11 gives 12 * 0.025, about 0.3. Sm2 below is
  // shifted in the same way, 9 giving 10 * 0.0005.
  QTest::newRow("W0") << "TrackBar12" << 11 << 12 * 0.025;
  QTest::newRow("C1") << "TrackBar13" << 70 << 0.7;
  QTest::newRow("C2 lowest is 0") << "TrackBar14" << 1 << 0.0;
  QTest::newRow("C3") << "TrackBar15" << 30 << 30 * 0.005;
  QTest::newRow("Tm") << "TrackBar16" << 5 << 50.0;
  QTest::newRow("Sm1") << "TrackBar17" << 5 << 5.0;
  QTest::newRow("Sm2") << "TrackBar18" << 9 << 10 * 0.0005;
  QTest::newRow("Pmax") << "TrackBar19" << 20 << 20.0;
  QTest::newRow("root depth") << "TrackBar20" << 20 << 1000.0;
  QTest::newRow("growth period") << "TrackBar21" << 10 << 10.0;
  QTest::newRow("solar lowest") << "TrackBar25" << 0 << 0.6;
  // The solar scale starts at 0.6 and rises by 0.01 a step, so 39 gives about 0.99 and the top
  // position, 40, gives 1.
  QTest::newRow("solar") << "TrackBar25" << 39 << 39 * 0.01 + 0.6;
}

void SliderTableTest::value_from_position() {
  QFETCH(QString, slider);
  QFETCH(int, p);
  QFETCH(double, value);
  // Exactly, not within QCOMPARE's tolerance: the last bit decides where "CALCULATION"
  // puts the slider back.
  const double got = named(slider).from_position(p);
  // Seventeen significant digits tell any two doubles apart, so the message shows a difference
  // even if it is only in the last bit.
  QVERIFY2(got == value, qPrintable(QString::number(got, 'g', 17)));
}

// Whatever position a slider has, the value it gives must lead "CALCULATION" back to the
// same position, or every run would creep the slider along; and a fitted value on the
// grid must show at its own position.
void SliderTableTest::every_position_comes_back_after_a_run() {
  for (const SliderSpec& s : kSliders) {
    // Both ends are included, so the limits applied to a position are tested along with the steps
    // between them.
    for (int p = s.min; p <= s.max; ++p) {
      // A fresh set for each position, with only the slider's own variable filled in, as
      // position_after_run takes the whole set and finds the variable through the spec.
      SliderValues values;
      (values.*s.variable).TB = s.from_position(p);
      // This is the delicate direction, because position_after_run cuts fractions: a quotient that
      // came out as 19.999999 instead of 20 would put the slider one step lower. nearest_position,
      // checked next, rounds and so absorbs such an error.
      QCOMPARE(lignara::ui::position_after_run(s, values), p);
      QCOMPARE(lignara::ui::nearest_position(s, s.from_position(p)), p);
    }
  }
}

// Values as a run may hold them, on and off the slider's grid. Between two steps the lower
// position is expected, and outside the range the nearer end.
void SliderTableTest::position_after_run_data() {
  QTest::addColumn<QString>("slider");
  QTest::addColumn<double>("value");
  QTest::addColumn<int>("position");
  // The demo site's values.
  QTest::newRow("T1 5") << "TrackBar1" << 5.0 << 5;
  // Cutting gives 5 where rounding would give 6; nearest_position_data has the opposite case for
  // the same slider.
  QTest::newRow("T1 5.7 is cut") << "TrackBar1" << 5.7 << 5;
  QTest::newRow("T1 1.4") << "TrackBar1" << 1.4 << 1;
  QTest::newRow("Vcr 0.04") << "TrackBar5" << 0.04 << 4;
  // The inverse of the offset of 39: 90 - 39 = 51.
  QTest::newRow("Tbeg 90") << "TrackBar6" << 90.0 << 51;
  QTest::newRow("W1 0.05") << "TrackBar7" << 0.05 << 20;
  QTest::newRow("W2 0.2") << "TrackBar8" << 0.2 << 8;
  QTest::newRow("W3 0.35") << "TrackBar9" << 0.35 << 11;
  QTest::newRow("W4 0.45") << "TrackBar10" << 0.45 << 7;
  QTest::newRow("q 0.004") << "TrackBar11" << 0.004 << 4;
  QTest::newRow("W0 0.3") << "TrackBar12" << 0.3 << 11;
  QTest::newRow("C1 0.7") << "TrackBar13" << 0.7 << 70;
  // C2 is 0 at position 1, so 0.12 lies 48 steps of 0.0025 above it, at position 49.
  QTest::newRow("C2 0.12") << "TrackBar14" << 0.12 << 49;
  QTest::newRow("C3 0.15") << "TrackBar15" << 0.15 << 30;
  QTest::newRow("Tm 50") << "TrackBar16" << 50.0 << 5;
  QTest::newRow("Sm1 5") << "TrackBar17" << 5.0 << 5;
  QTest::newRow("Sm2 0.005") << "TrackBar18" << 0.005 << 9;
  QTest::newRow("Pmax 20") << "TrackBar19" << 20.0 << 20;
  QTest::newRow("Pmax 150 above the range") << "TrackBar19" << 150.0 << 100;
  QTest::newRow("root depth 500") << "TrackBar20" << 500.0 << 10;
  QTest::newRow("root depth 1000") << "TrackBar20" << 1000.0 << 20;
  // 1049.9 / 50 is 20.998, which is cut to 20 although 1050 would be the nearer step.
  QTest::newRow("root depth 1049.9 in whole mm") << "TrackBar20" << 1049.9 << 20;
  QTest::newRow("growth period 10") << "TrackBar21" << 10.0 << 10;
  QTest::newRow("growth period 4 below the range") << "TrackBar21" << 4.0 << 5;
  QTest::newRow("solar 1") << "TrackBar25" << 1.0 << 40;
  QTest::newRow("solar 0.8") << "TrackBar25" << 0.8 << 20;
  // Counting back from 0.6 in steps of 0.01 would give -60, so the result is held at the slider's
  // minimum, 0.
  QTest::newRow("solar 0 below the range") << "TrackBar25" << 0.0 << 0;
  QTest::newRow("W4 0 below the range") << "TrackBar10" << 0.0 << 1;
}

void SliderTableTest::position_after_run() {
  QFETCH(QString, slider);
  QFETCH(double, value);
  QFETCH(int, position);
  const SliderSpec& s = named(slider);
  SliderValues values;
  (values.*s.variable).TB = value;
  QCOMPARE(lignara::ui::position_after_run(s, values), position);
}

// Where a slider stands for a fitted value that it does not hold.
void SliderTableTest::nearest_position_data() {
  QTest::addColumn<QString>("slider");
  QTest::addColumn<double>("value");
  QTest::addColumn<int>("position");
  QTest::newRow("T1 11.18 down") << "TrackBar1" << 11.18 << 11;
  QTest::newRow("T1 11.6 up, where CALCULATION cuts") << "TrackBar1" << 11.6 << 12;
  // 0.213 / 0.025 is 8.52: step 8 (0.2) is 0.013 away and step 9 (0.225) only 0.012, so the slider
  // goes up.
  QTest::newRow("W2 0.213 nearer 0.225") << "TrackBar8" << 0.213 << 9;
  QTest::newRow("q 0.0006 nearer 0.001") << "TrackBar11" << 0.0006 << 1;
  QTest::newRow("q 0.0004 nearer 0") << "TrackBar11" << 0.0004 << 0;
  // 725 is exactly between 700 (position 14) and 750 (position 15). A tie goes to the lower step,
  // which ordinary rounding of halves away from zero would not give.
  QTest::newRow("root depth 725 halfway, the lower") << "TrackBar20" << 725.0 << 14;
  QTest::newRow("root depth 730") << "TrackBar20" << 730.0 << 15;
  QTest::newRow("Tbeg 90.4") << "TrackBar6" << 90.4 << 51;
  // Just under a step, as rounding errors in a computed value may leave it; it must still count as
  // position 11 and not fall to 10.
  QTest::newRow("W3 0.35 a hair below") << "TrackBar9" << 0.35 - 1e-12 << 11;
  QTest::newRow("W4 0.4374") << "TrackBar10" << 0.4376 << 7;
  // 0.0051 / 0.0005 is 10.2, which rounds to 10; less the shift of one, that is position 9.
  QTest::newRow("Sm2 0.0051") << "TrackBar18" << 0.0051 << 9;
  // 0.996 is 39.6 steps above 0.6, so it goes up to 40, which stands for 1.
  QTest::newRow("solar 0.996") << "TrackBar25" << 0.996 << 40;
  QTest::newRow("Pmax 150 above the range") << "TrackBar19" << 150.0 << 100;
  QTest::newRow("W4 0 below the range") << "TrackBar10" << 0.0 << 1;
}

void SliderTableTest::nearest_position() {
  QFETCH(QString, slider);
  QFETCH(double, value);
  QFETCH(int, position);
  QCOMPARE(lignara::ui::nearest_position(named(slider), value), position);
}

void SliderTableTest::caption_data() {
  // The caption carries the value in use, as the box beside it shows it: a value between
  // the slider's steps (read from a file, fitted or typed) stands as it is.
  QTest::addColumn<QString>("slider");
  QTest::addColumn<double>("value");
  QTest::addColumn<char>("separator");
  QTest::addColumn<QString>("caption");
  QTest::newRow("W2 on a step") << "TrackBar8" << 0.6 << '.' << "Soil moisture W2 0.6";
  // The nearest step is 12, but the caption must show all four decimals of the value itself,
  // followed by the unit.
  QTest::newRow("T1 between steps")
      << "TrackBar1" << 11.5991 << '.' << "Min temperature T1 11.5991 \u00b0C";
  QTest::newRow("root depth between steps, not its step of 50")
      << "TrackBar20" << 227.8451 << '.' << "Root depth 227.8451 mm";
  QTest::newRow("Pmax") << "TrackBar19" << 37.0 << '.'
                        << "Maximum daily precipitation for saturated soil Pmax 37 mm/d";
  // The separator is passed in by the caller, so the expected text does not depend on the locale
  // of the machine that runs the test.
  QTest::newRow("comma in force") << "TrackBar8" << 0.6 << ',' << "Soil moisture W2 0,6";
  QTest::newRow("C1 with a Latin C")
      << "TrackBar13" << 0.7 << '.'
      << "Fraction of precip. penetrating soil (not caught by crown) C1 0.7";
  // Vcr is rounded to two decimals, so 0.123 shows as 0.12, while T1 and the root depth above keep
  // four.
  QTest::newRow("Vcr keeps the two decimals of PC")
      << "TrackBar5" << 0.123 << '.' << "Critical growth rate Vcr 0.12";
  QTest::newRow("growth period, a whole number")
      << "TrackBar21" << 12.0 << '.' << "The period of sum temp. to start growth 12 d";
}

void SliderTableTest::caption() {
  QFETCH(QString, slider);
  QFETCH(double, value);
  QFETCH(char, separator);
  QFETCH(QString, caption);
  // slider_caption takes a row number, found here as the distance from the start of kSliders. That
  // works only because named() returns a reference to the table's own element; a copy would make
  // the subtraction meaningless.
  const std::size_t i = static_cast<std::size_t>(&named(slider) - kSliders.data());
  QCOMPARE(QString::fromStdString(lignara::ui::slider_caption(i, value, separator)), caption);
}

void SliderTableTest::ranges_and_release_texts() {
  QCOMPARE(kSliders.size(), std::size_t{22});
  for (const SliderSpec& s : kSliders) {
    // A start value outside the range could not be shown by the slider as it stands in the table.
    QVERIFY2(s.min <= s.start && s.start <= s.max, s.name.data());
    // The solar slider is the one exception in both checks: releasing a key does not rerun the
    // model for it, and it has no text for Label4.
    QCOMPARE(s.key_release_reruns, s.name != "TrackBar25");
    QCOMPARE(s.release_text.empty(), s.name == "TrackBar25");
  }
  QCOMPARE(std::string(named("TrackBar20").release_text),
           std::string("Last changed paramereter is Root depth"));
  // This text lacks the "Last changed paramereter is" of the other sliders; it repeats the caption
  // without its final space.
  QCOMPARE(std::string(named("TrackBar21").release_text),
           std::string("The period of sum temp. to start growth"));
}

void SliderTableTest::table_data() {
  // The column carries just the row number, so ExpectedSlider need not be made known to Qt's type
  // system; table() fetches the rest from the array.
  QTest::addColumn<int>("row");
  for (int row = 0; row < static_cast<int>(std::size(kExpectedSliders)); ++row) {
    QTest::newRow(kExpectedSliders[row].name) << row;
  }
}

void SliderTableTest::table() {
  QFETCH(int, row);
  // Must come first: a failure returns from the function, so a kSliders that is too short is not
  // indexed past its end below, and surplus rows in it do not go unnoticed.
  QCOMPARE(kSliders.size(), std::size(kExpectedSliders));
  const ExpectedSlider& want = kExpectedSliders[row];
  // Rows are matched by position and not looked up by name, so two rows that changed places fail
  // as well.
  const SliderSpec& got = kSliders[static_cast<std::size_t>(row)];
  // Both sides become std::string so that the characters are compared, not the addresses of the
  // literals.
  QCOMPARE(std::string(got.name), std::string(want.name));
  QVERIFY2(got.variable == want.variable,
           qPrintable(QStringLiteral("does not move ") + QLatin1String(want.variable_name)));
  QCOMPARE(got.min, want.min);
  QCOMPARE(got.max, want.max);
  QCOMPARE(got.start, want.start);
  QCOMPARE(std::string(got.label), std::string(want.label));
  QCOMPARE(std::string(got.caption_text), std::string(want.caption_text));
  QCOMPARE(got.shown, want.shown);
  QCOMPARE(std::string(got.release_text), std::string(want.release_text));
  // No column of its own is needed: an empty release text, whose first character is the
  // terminator, means that a key release must not rerun the model.
  QCOMPARE(got.key_release_reruns, *want.release_text != '\0');
}

// Defines a static object that enters the class in ui_tests() before main() runs. Its key is this
// file's name without the extension, so renaming the file changes the argument that selects these
// tests.
LIGNARA_UI_TEST(SliderTableTest);
#include "slider_table_test.moc"
