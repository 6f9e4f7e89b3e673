// What the main window says about the numbers a run uses: tuned slider values against
// another parameter file's, a typed value outside a slider's range, a temperature the run
// raised to keep the order, the previous curve after a rerun that changed nothing, and a
// run that ends before the year asked for.

#include <QComboBox>
#include <QScreen>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

#include <filesystem>
#include <string>

#include "demo_window.h"
#include "ui/dialogs.h"
#include "ui/slider_page.h"
#include "ui/track_bar.h"
#include "ui_test.h"

namespace lignara {

using test::DemoWindow;

class WindowTruthTest : public DemoWindow {
  Q_OBJECT

 private slots:
  void another_parameter_file_asks_which_values_to_use_data();
  void another_parameter_file_asks_which_values_to_use();
  void a_value_outside_the_range_is_refused_in_its_box();
  void a_raised_temperature_is_named_beside_its_slider();
  void a_rerun_that_changed_nothing_draws_no_previous_curve_of_zeros();
  void a_run_shorter_than_asked_says_where_it_ends();
  void the_charts_dock_beside_the_pages_and_come_out_again();
  void a_narrow_screen_starts_with_the_charts_docked();

 private:
  // The demo's parameter file under another name, as a second site would have it.
  std::filesystem::path second_file() const {
    const std::filesystem::path other = site_ / "second site.par";
    std::filesystem::copy_file(site_ / "demo.par", other);
    return other;
  }
  void click_dock(bool on) const {
    auto* button = child<QToolButton>("DockCharts");
    if (button->isChecked() != on) QTest::mouseClick(button, Qt::LeftButton);
  }
  double root_depth() const { return main_->state().result.P_RES[13]; }
};

void WindowTruthTest::another_parameter_file_asks_which_values_to_use_data() {
  QTest::addColumn<int>("answer");  // ui::TunedAnswer
  QTest::addColumn<double>("used");
  QTest::addColumn<int>("choice");  // ui::TunedChoice remembered on the slider page
  QTest::addColumn<bool>("marked");
  QTest::newRow("file") << int(ui::TunedAnswer::use_file) << 500.0
                        << int(ui::TunedChoice::use_file) << false;
  QTest::newRow("keep") << int(ui::TunedAnswer::keep_tuned) << 1000.0
                        << int(ui::TunedChoice::keep_tuned) << true;
}

void WindowTruthTest::another_parameter_file_asks_which_values_to_use() {
  QFETCH(int, answer);
  QFETCH(double, used);
  QFETCH(int, choice);
  QFETCH(bool, marked);
  calculate_demo(Then::show_sliders);
  QLabel* mark = child<QLabel>("FileMarkTrackBar20");
  QVERIFY(!mark->isVisible());
  main_->track_bar("TrackBar20")->setValue(20);  // root depth 1000 mm, the file has 500
  QVERIFY(mark->isVisible());
  QVERIFY(mark->toolTip().contains(QStringLiteral("500 mm")));
  // The same file again: the tuned value is used, nothing is asked.
  click("Button7");
  QCOMPARE(root_depth(), 1000.0);
  QVERIFY(dialogs_->tuned_questions.empty());

  // Another file: asked once, with the slider, the file's value and the tuned one.
  const std::filesystem::path other = second_file();
  child<QLineEdit>("Edit1")->setText(q(other));
  dialogs_->tuned_answers.push_back(static_cast<ui::TunedAnswer>(answer));
  click("Button7");
  QCOMPARE(dialogs_->tuned_questions.size(), std::size_t{1});
  QCOMPARE(dialogs_->tuned_questions[0].count, 1);
  QCOMPARE(dialogs_->tuned_questions[0].list, QStringLiteral("Root depth: 500 \u2192 1000 mm"));
  QVERIFY(dialogs_->tuned_questions[0].text.contains(QStringLiteral("second site.par")));
  QCOMPARE(root_depth(), used);
  QCOMPARE(child<QComboBox>("TunedChoice")->currentIndex(), choice);
  QCOMPARE(mark->isVisible(), marked);

  // The choice holds for the session: back to the first file, nothing is asked again.
  main_->track_bar("TrackBar20")->setValue(20);
  child<QLineEdit>("Edit1")->setText(q(site_ / "demo.par"));
  click("Button7");
  QCOMPARE(dialogs_->tuned_questions.size(), std::size_t{1});
  QCOMPARE(root_depth(), used);
  QVERIFY(dialogs_->errors().empty());
}

void WindowTruthTest::a_value_outside_the_range_is_refused_in_its_box() {
  calculate_demo(Then::show_sliders);
  main_->activateWindow();
  QVERIFY(QTest::qWaitForWindowActive(main_.get()));
  const double r = main_->state().C_COEF;
  QDoubleSpinBox* T3 = main_->value_box("TrackBar3");
  // 99 is neither cut to 9 nor clamped to 37: it stays in the box, refused, and no run.
  type_into(T3, QStringLiteral("99"));
  QCOMPARE(T3->findChild<QLineEdit*>()->text(), QString::fromUtf8("99 \u00b0C"));
  QCOMPARE(main_->state().sliders.P3_TB.TB, 20.0);
  QCOMPARE(main_->state().C_COEF, r);
  QCOMPARE(main_->state().KURS_OLD[1], 0.0);  // no rerun
  QLabel* note = child<QLabel>("NoteTrackBar3");
  QVERIFY(note->isVisible());
  QCOMPARE(note->text(),
           QString::fromUtf8("99 \u00b0C is outside the range of T3, 1 to 37 \u00b0C: not used. "
                             "Type a value in the range, or Esc to take it back."));
  QVERIFY(dialogs_->boxes.empty());
  // Esc takes it back; a value in the range is then taken as typed.
  QTest::keyClick(T3, Qt::Key_Escape);
  QCOMPARE(T3->findChild<QLineEdit*>()->text(), QString::fromUtf8("20 \u00b0C"));
  QVERIFY(!note->isVisible());
  type_into(T3, QStringLiteral("24"));
  QCOMPARE(main_->state().result.P_RES[3], 24.0);
}

void WindowTruthTest::a_raised_temperature_is_named_beside_its_slider() {
  calculate_demo(Then::show_sliders);
  QLabel* note = child<QLabel>("NoteTrackBar3");
  QVERIFY(!note->isVisible());
  // T2 above the file's T3 of 20: the run raises T3, the slider keeps 20 and says so.
  main_->set_typed_value(1, 21);
  QCOMPARE(main_->state().result.P_RES[3], 22.0);
  QCOMPARE(main_->state().sliders.P3_TB.TB, 20.0);
  QVERIFY(note->isVisible());
  QCOMPARE(note->text(),
           QString::fromUtf8("T3 raised to 22 \u00b0C for this run to keep T2 \u2264 T3"));
  // In order again, the note goes.
  main_->set_typed_value(1, 12);
  QVERIFY(!note->isVisible());
}

void WindowTruthTest::a_rerun_that_changed_nothing_draws_no_previous_curve_of_zeros() {
  calculate_demo(Then::show_sliders);
  // A click on a best point at the value the slider holds starts no run.
  main_->move_slider_to("P1_TB", main_->state().sliders.P1_TB.TB);
  QCOMPARE(main_->state().KURS_OLD[1], 0.0);
  QCOMPARE(child<QLabel>("Label4")->text(), QString::fromUtf8("T1 already is 5 \u00b0C"));
  // A reset to the value the slider already has reruns the same set: the new index
  // repeats the outgoing one, and the run before that is none. No previous curve then, in
  // the chart and in its data.
  QTest::mouseClick(child<QToolButton>("ResetTrackBar1"), Qt::LeftButton);
  std::string csv = graph_->data_csv(TGraphform::index_page);
  QVERIFY(csv.starts_with("Year,Model index,Chronology\r\n"));
  QVERIFY(csv.find(",0\r\n") == std::string::npos);
  // A real change: the previous curve is the run before, with its values.
  main_->set_typed_value(0, 6);
  csv = graph_->data_csv(TGraphform::index_page);
  QVERIFY(csv.starts_with("Year,Model index,Chronology,Previous model index\r\n"));
  QVERIFY(main_->state().KURS_OLD[1] != 0.0);
}

void WindowTruthTest::a_run_shorter_than_asked_says_where_it_ends() {
  fill_demo_fields();
  click("Button7");
  QVERIFY(main_->run_notice().isEmpty());
  QVERIFY(graph_->run_notice().isEmpty());
  // The chronology reaches 2012, the climate 2005.
  child<QLineEdit>("Edit8")->setText(QStringLiteral("2010"));
  click("Button7");
  QVERIFY(dialogs_->boxes.empty());
  const QString expected = QStringLiteral(
      "This run ends in 2005, the last year with climate data: the climate holds no year from "
      "2006 to 2010, the last year asked for.");
  QCOMPARE(main_->run_notice(), expected);
  QCOMPARE(graph_->run_notice(), expected);
  QVERIFY(child<QLabel>("RunNotice")->isVisible());
  child<QLineEdit>("Edit8")->setText(QStringLiteral("2005"));
  click("Button7");
  QVERIFY(main_->run_notice().isEmpty());
}

// Docked, the chart window is a panel of the main window; out again, a window of its own.
// The main window gives it back when it goes (cleanup destroys the main window first).
void WindowTruthTest::the_charts_dock_beside_the_pages_and_come_out_again() {
  fill_demo_fields();
  click("Button7");
  QVERIFY(graph_->isWindow());
  click_dock(true);
  QVERIFY(main_->charts_docked());
  QVERIFY(!graph_->isWindow());
  QCOMPARE(graph_->window(), static_cast<QWidget*>(main_.get()));
  QVERIFY(graph_->isVisible());
  // A rerun draws into the panel.
  main_->set_typed_value(0, 6);
  QVERIFY(graph_->isVisible() && !graph_->isWindow());
  click_dock(false);
  QVERIFY(graph_->isWindow());
  QVERIFY(graph_->isVisible());
  click_dock(true);
}

// On a screen narrower than 1600 pixels (the offscreen one is) the charts appear docked
// after the first run; the button takes them out, and they stay out.
void WindowTruthTest::a_narrow_screen_starts_with_the_charts_docked() {
  QVERIFY(main_->screen()->availableGeometry().width() < 1600);
  main_->dock_on_narrow_screens(true);
  fill_demo_fields();
  click("Button7");
  QVERIFY(main_->charts_docked());
  QVERIFY(graph_->isVisible());
  click_dock(false);
  click("Button7");
  QVERIFY(!main_->charts_docked());
  click_dock(true);
}

}  // namespace lignara

LIGNARA_UI_TEST(lignara::WindowTruthTest);
#include "window_truth_test.moc"
