// The window keeps a parameter file's numbers exactly: values between the sliders' steps
// survive every CALCULATION and a restore from the history, "Save parameters…" writes a
// file that runs the same run again, and the mouse wheel never edits a value it merely
// passes over.

#include <QAbstractSpinBox>
#include <QApplication>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabWidget>
#include <QTest>
#include <QWheelEvent>

#include <filesystem>
#include <string>
#include <vector>

#include "demo_window.h"
#include "io/parameter_file.h"
#include "model/parameters.h"
#include "run/rerun.h"
#include "ui/slider_page.h"
#include "ui/slider_table.h"
#include "ui/track_bar.h"
#include "ui_test.h"
#include "view/silent_view.h"

#include "../test_util.h"

namespace lignara {

using test::DemoWindow;
using test::replace_line;

namespace {

// What a run gave, to the bit: the model index of every year and r.
struct RunBits {
  std::vector<double> index;
  double r = 0.0;
  friend bool operator==(const RunBits&, const RunBits&) = default;
};

RunBits bits_of(const ProgramState& s) {
  RunBits b;
  for (int k = 1; k <= s.NUM; ++k) b.index.push_back(s.ANOTHER_GR_MIDDLE[k]);
  b.r = s.C_COEF;
  return b;
}

QString r_text(const RunBits& b) {
  return QString::number(b.r, 'g', 17);
}

// A turn of the wheel by one notch down over the middle of `w`.
void turn_wheel(QWidget* w) {
  const QPointF at = QRectF(w->rect()).center();
  QWheelEvent turn(at, w->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                   Qt::NoScrollPhase, false);
  QApplication::sendEvent(w, &turn);
}

}  // namespace

class WindowExactTest : public DemoWindow {
  Q_OBJECT

 private slots:
  void values_between_steps_survive_reruns_and_restores();
  void save_parameters_writes_a_file_that_reproduces_the_run();
  void results_go_to_the_folder_named_and_an_unwritable_one_offers_another();
  void the_wheel_scrolls_the_page_and_edits_only_a_focused_control_data();
  void the_wheel_scrolls_the_page_and_edits_only_a_focused_control();

 private:
  // The demo's file with values that lie between the sliders' steps, as a fit leaves them.
  void write_fitted_values() const {
    const std::filesystem::path par = site_ / "demo.par";
    replace_line(par, 5, " 4.5991   1 T1   - Minimum temperature for tree growth");
    replace_line(par, 7, " 20.6173   3 T3   - Upper end of range of optimal temperatures");
    replace_line(par, 17, "227.8451  13 lr   - Root depth");
    replace_line(par, 22, "  0.2130  18 W2   - Lower end of range of optimal soil moisture");
    replace_line(par, 25, "  0.0043  21 Cd   - Coefficient for water drainage from soil (r");
  }
  void calculate() const { click("Button7"); }
  // A run of `par` through the core alone, as lignara-run does it.
  RunBits lignara_run_of(const std::filesystem::path& par) const {
    ProgramState s;
    s.K1 = main_->state().K1;
    s.MEAN_RATES = main_->state().MEAN_RATES;
    RunInputs in = last_inputs(main_->state());
    in.FILENAME_1 = par.string();
    SilentView view;
    if (CALCULATION(in, s, view).outcome != RunOutcome::completed) return {};
    return bits_of(s);
  }
};

void WindowExactTest::values_between_steps_survive_reruns_and_restores() {
  write_fitted_values();
  fill_demo_fields();
  const std::filesystem::path par = site_ / "demo.par";
  calculate();
  const RunBits reference = lignara_run_of(par);
  QVERIFY(!reference.index.empty());
  QVERIFY2(bits_of(main_->state()) == reference, qPrintable(r_text(bits_of(main_->state()))));
  // The boxes and captions show the file's values, with no mark of a difference.
  QCOMPARE(main_->value_box("TrackBar20")->value(), 227.8451);
  QCOMPARE(child<QLabel>("Label28")->text(), QStringLiteral("Root depth 227.8451 mm"));
  QCOMPARE(main_->track_bar("TrackBar20")->value(), 5);  // 250 mm, the nearest step
  for (const ui::SliderSpec& s : ui::kSliders) {
    const std::string mark = "FileMark" + std::string(s.name);
    QVERIFY2(!child<QLabel>(mark.c_str())->isVisible(), mark.c_str());
  }
  QVERIFY(!main_->unsaved_changes());
  // 1983 has no climate: no model index, but its chronology value stays for the chart.
  QCOMPARE(main_->state().chronology_gaps, (std::vector<YearValue>{{1983, 1.257}}));

  // Again and again: the same bits as lignara-run of the file.
  calculate();
  QVERIFY2(bits_of(main_->state()) == reference, qPrintable(r_text(bits_of(main_->state()))));
  calculate();
  QVERIFY2(bits_of(main_->state()) == reference, qPrintable(r_text(bits_of(main_->state()))));
  QCOMPARE(main_->state().result.P_RES[kRootDepth], 227.8451);

  // A moved slider takes its step's value; the history's first row brings the file's back.
  main_->track_bar("TrackBar8")->setValue(12);
  QTest::mouseClick(main_->track_bar("TrackBar8"), Qt::LeftButton, {},
                    main_->track_bar("TrackBar8")->rect().center());
  QVERIFY(!(bits_of(main_->state()) == reference));
  main_->restore_run(0);
  QVERIFY2(bits_of(main_->state()) == reference, qPrintable(r_text(bits_of(main_->state()))));
  QCOMPARE(main_->value_box("TrackBar8")->value(), 0.213);

  // Another parameter file: no slider was tuned, so nothing is asked.
  const std::filesystem::path other = site_ / "other.par";
  std::filesystem::copy_file(par, other);
  main_->restore_run(0);
  child<QLineEdit>("Edit1")->setText(q(other));
  calculate();
  QVERIFY(dialogs_->tuned_questions.empty());
  QVERIFY(dialogs_->errors().empty());
}

void WindowExactTest::save_parameters_writes_a_file_that_reproduces_the_run() {
  write_fitted_values();
  fill_demo_fields();
  calculate();
  const RunBits run = bits_of(main_->state());
  // SAVE RESULT keeps the state the run ended in; "Save parameters…" the one it began
  // with. Only the second runs the same run again.
  const std::filesystem::path result = site_ / "result.par";
  const std::filesystem::path started = site_ / "started.par";
  dialogs_->save_answers.push_back(q(result));
  click("Button8");
  dialogs_->save_answers.push_back(q(site_ / "started"));  // ".par" is added
  click("SaveParameters");
  QVERIFY(std::filesystem::exists(started));
  QVERIFY2(lignara_run_of(started) == run, qPrintable(r_text(lignara_run_of(started))));
  ParameterSet saved;
  ParameterSet ended;
  std::string filt;
  read_parameter_file(started.string(), saved, filt);
  read_parameter_file(result.string(), ended, filt);
  QCOMPARE(saved.P[kSnow0], 0.0);  // the demo's winters start without snow
  QVERIFY(ended.P[kSnow0] != 0.0);  // the snowpack the last season ended with
  QCOMPARE(dialogs_->messages().size(), std::size_t{2});
  QVERIFY(dialogs_->messages()[1].text.contains(QStringLiteral("lignara-run of this file")));
  QVERIFY(!main_->unsaved_changes());
  QVERIFY(dialogs_->errors().empty());
}

void WindowExactTest::results_go_to_the_folder_named_and_an_unwritable_one_offers_another() {
  fill_demo_fields();
  namespace fs = std::filesystem;
  const fs::path tables = site_ / "my tables";
  child<QLineEdit>("EditResults")->setText(q(tables));
  calculate();
  QVERIFY(dialogs_->boxes.empty());
  QVERIFY(fs::exists(tables / "demo 1961 - 2005.dat"));
  QVERIFY(fs::exists(tables / "demo rate 1961 - 2005.dat"));
  QVERIFY(!fs::exists(site_ / "demo result"));

  // A folder that cannot be made (a file stands in its path): the error says how to choose
  // another, the folder dialog offers it, and the run goes on there.
  const fs::path chosen = site_ / "chosen";
  fs::create_directories(chosen);
  child<QLineEdit>("EditResults")->setText(q(site_ / "demo.crn" / "tables"));
  dialogs_->folder_answers.push_back(q(chosen));
  calculate();
  QCOMPARE(dialogs_->errors().size(), std::size_t{1});
  QVERIFY(dialogs_->errors()[0].text.contains(QStringLiteral("Choose another folder")));
  QCOMPARE(dialogs_->folder_questions, 1);
  QCOMPARE(child<QLineEdit>("EditResults")->text(), q(chosen));
  QVERIFY(fs::exists(chosen / "demo 1961 - 2005.dat"));

  // Cancelled, nothing more runs.
  child<QLineEdit>("EditResults")->setText(q(site_ / "demo.crn" / "tables"));
  calculate();
  QCOMPARE(dialogs_->errors().size(), std::size_t{2});
  QCOMPARE(dialogs_->folder_questions, 2);
}

void WindowExactTest::the_wheel_scrolls_the_page_and_edits_only_a_focused_control_data() {
  QTest::addColumn<bool>("box");  // the number box, else the slider
  QTest::newRow("number box") << true;
  QTest::newRow("slider") << false;
}

void WindowExactTest::the_wheel_scrolls_the_page_and_edits_only_a_focused_control() {
  QFETCH(bool, box);
  fill_demo_fields();
  calculate();
  child<QTabWidget>("PageControl1")->setCurrentIndex(1);
  // Low enough that the page scrolls.
  main_->resize(900, 420);
  main_->activateWindow();
  QVERIFY(QTest::qWaitForWindowActive(main_.get()));
  QScrollBar* scroll = child<QScrollArea>("SliderScroll")->verticalScrollBar();
  QVERIFY(scroll->maximum() > 0);
  QWidget* control = box ? static_cast<QWidget*>(main_->value_box("TrackBar20"))
                         : static_cast<QWidget*>(main_->track_bar("TrackBar20"));
  const auto value = [&] {
    return box ? main_->value_box("TrackBar20")->value()
               : static_cast<double>(main_->track_bar("TrackBar20")->value());
  };
  const double before = value();
  const int scrolled = scroll->value();
  turn_wheel(control);
  QCOMPARE(value(), before);
  QVERIFY(scroll->value() > scrolled);
  QTest::qWait(ui::TrackBar::kWheelSettleMilliseconds + 100);
  QCOMPARE(main_->state().sliders.P13_TB.TB, 500.0);
  QCOMPARE(main_->state().KURS_OLD[1], 0.0);  // nothing ran
  QVERIFY(!main_->unsaved_changes());

  // Chosen by a click or Tab, the control takes the wheel.
  control->setFocus(Qt::TabFocusReason);
  QVERIFY(control->hasFocus());
  turn_wheel(control);
  QVERIFY(value() != before);
}

}  // namespace lignara

LIGNARA_UI_TEST(lignara::WindowExactTest);
#include "window_exact_test.moc"
