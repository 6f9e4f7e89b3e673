// What the window must never do with a scientist's parameters: save a set no run used,
// change a parameter without rerunning, leave unsaved changes without asking, or present
// the charts of a failed run as current. Also the day-366 mean of the growth-rate chart
// and the colours of the first comparison. Each test drives the real windows over a copy
// of the demo site.

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QWheelEvent>

#include <filesystem>
#include <string>

#include "demo_window.h"
#include "fake_dialogs.h"
#include "io/parameter_file.h"
#include "ui/graphunit.h"
#include "ui/mainunit.h"
#include "ui/track_bar.h"
#include "ui_test.h"

#include "../test_util.h"

namespace fs = std::filesystem;
using lignara::StatLabel;
using lignara::test::FakeDialogs;
using lignara::test::read_file;
using lignara::test::ShownBox;

class WindowSafetyTest : public lignara::test::DemoWindow {
  Q_OBJECT

 private slots:
  void save_result_waits_for_a_completed_run();
  void save_after_clear_all_keeps_the_last_runs_labels();
  void wheel_on_a_slider_reruns_once_when_it_settles();
  void day_366_is_the_mean_of_the_leap_years();
  void first_comparison_after_calculation_is_black();
  void leaving_with_unsaved_slider_changes_asks();
  void leaving_with_unsaved_slider_changes_asks_data();
  void latitude_outside_the_globe_is_refused_with_its_message();
  void latitude_outside_the_globe_is_refused_with_its_message_data();
  void failed_run_marks_the_charts_as_the_last_completed_run();

 private:
  QColor label_colour(StatLabel l) const {
    return graph_->label(l)->palette().color(QPalette::WindowText);
  }
};

void WindowSafetyTest::save_result_waits_for_a_completed_run() {
  auto* save = child<QPushButton>("Button8");
  QVERIFY(!save->isEnabled());
  QVERIFY2(save->toolTip().contains(QStringLiteral("completed")), qPrintable(save->toolTip()));
  // A click that reaches it anyway writes nothing.
  const fs::path target = site_ / "zeros.par";
  dialogs_->save_answers.push_back(q(target));
  main_->Button8Click();
  QVERIFY(!fs::exists(target));
  QVERIFY(dialogs_->messages().empty());

  // A run that stops gives nothing to save either.
  fill_demo_fields();
  child<QLineEdit>("Edit7")->setText(QStringLiteral("north"));
  click("Button7");
  QVERIFY(!save->isEnabled());

  child<QLineEdit>("Edit7")->setText(QStringLiteral("56.0"));
  click("Button7");
  QVERIFY(save->isEnabled());
}

void WindowSafetyTest::save_after_clear_all_keeps_the_last_runs_labels() {
  calculate_demo();
  click("Button9");  // CLEAR ALL
  QVERIFY(child<QLineEdit>("Edit1")->text().isEmpty());
  auto* save = child<QPushButton>("Button8");
  QVERIFY(save->isEnabled());
  const fs::path target = site_ / "after clear.par";
  dialogs_->save_answers.push_back(q(target));
  click("Button8");
  QVERIFY2(dialogs_->errors().empty(), qPrintable(shown_boxes()));
  QCOMPARE(dialogs_->messages().size(), std::size_t{1});
  const std::string text = read_file(target);
  QVERIFY(text.find("KC(1) - cell model coefficient, carried unchanged") != std::string::npos);
  lignara::ParameterSet set;
  std::string filt;
  lignara::read_parameter_file(target.string(), set, filt);
  QCOMPARE(set.P[13], 500.0);
}

void WindowSafetyTest::wheel_on_a_slider_reruns_once_when_it_settles() {
  calculate_demo();
  child<QTabWidget>("PageControl1")->setCurrentIndex(1);
  lignara::ui::TrackBar* w2 = main_->track_bar("TrackBar8");
  const int start = w2->value();
  const double before = main_->state().result.P_RES[18];
  // The slider chosen with Tab takes the wheel (unchosen, the wheel scrolls the page).
  main_->activateWindow();
  QVERIFY(QTest::qWaitForWindowActive(main_.get()));
  w2->setFocus(Qt::TabFocusReason);
  // Two quick notches of the wheel over the slider.
  for (int i = 0; i < 2; ++i) {
    const QPoint at = w2->rect().center();
    QWheelEvent wheel(at, w2->mapToGlobal(at), QPoint(), QPoint(0, 120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(w2, &wheel);
  }
  const int moved = w2->value();
  QVERIFY(moved != start);
  // Still turning: no rerun yet.
  QCOMPARE(main_->state().result.P_RES[18], before);
  QVERIFY(QTest::qWaitFor(
      [&] { return main_->state().result.P_RES[18] == main_->state().sliders.P18_TB.TB; }, 3000));
  QCOMPARE(main_->state().result.P_RES[18], moved * 0.025);
  QCOMPARE(child<QLabel>("Label4")->text(), QStringLiteral("Last changed paramereter is W2"));
  // Exactly one rerun: the curve before it is the calculation's, and none lies before that.
  QTest::qWait(600);
  QVERIFY(main_->state().KURS_OLD[1] != 0.0);
  QCOMPARE(main_->state().KURS_OLDER[1], 0.0);
  QVERIFY2(dialogs_->boxes.empty(), qPrintable(shown_boxes()));
}

void WindowSafetyTest::day_366_is_the_mean_of_the_leap_years() {
  calculate_demo();
  const lignara::ProgramState& st = main_->state();
  double soil = 0.0, temperature = 0.0;
  int leap_years = 0;
  for (const auto& days : st.evaluation.days) {
    if (days.M < 366) continue;
    soil += days.SM_DOUBLE[366];
    temperature += days.GRTEMP[366];
    ++leap_years;
  }
  QCOMPARE(leap_years, 11);  // 1964 ... 2004
  QCOMPARE(st.GRW[366], soil / leap_years);
  QCOMPARE(st.GRT[366], temperature / leap_years);
  // The last day of the year lies beside the day before, not at a quarter of it (the
  // temperature response is 0 in a December at 56 degrees north).
  QVERIFY(st.GRW[366] > 0.5 * st.GRW[365]);
}

void WindowSafetyTest::first_comparison_after_calculation_is_black() {
  calculate_demo();
  for (StatLabel l : {StatLabel::Label1, StatLabel::Label2, StatLabel::Label3}) {
    QCOMPARE(label_colour(l), QColor(Qt::black));
  }
  // A slider rerun compares with the run before it.
  child<QTabWidget>("PageControl1")->setCurrentIndex(1);
  lignara::ui::TrackBar* w2 = main_->track_bar("TrackBar8");
  w2->setFocus();
  QTest::keyClick(w2, Qt::Key_Right);
  const QColor green(0, 128, 0), red(255, 0, 0);
  const QColor r = label_colour(StatLabel::Label1);
  QVERIFY2(r == green || r == red, qPrintable(r.name()));
  // A new CALCULATION compares with nothing again.
  click("Button7");
  QCOMPARE(label_colour(StatLabel::Label1), QColor(Qt::black));
}

void WindowSafetyTest::leaving_with_unsaved_slider_changes_asks_data() {
  QTest::addColumn<bool>("by_close_button");
  QTest::addColumn<int>("answer");
  QTest::addColumn<bool>("closes");
  QTest::addColumn<bool>("saves");
  using A = lignara::ui::UnsavedAnswer;
  QTest::newRow("CLOSE, cancel") << true << int(A::cancel) << false << false;
  QTest::newRow("CLOSE, discard") << true << int(A::discard) << true << false;
  QTest::newRow("CLOSE, save") << true << int(A::save) << true << true;
  QTest::newRow("window, cancel") << false << int(A::cancel) << false << false;
  QTest::newRow("window, save") << false << int(A::save) << true << true;
}

void WindowSafetyTest::leaving_with_unsaved_slider_changes_asks() {
  QFETCH(bool, by_close_button);
  QFETCH(int, answer);
  QFETCH(bool, closes);
  QFETCH(bool, saves);
  calculate_demo();
  // Nothing changed yet: the window closes without a question.
  QVERIFY(main_->close());
  QCOMPARE(dialogs_->unsaved_questions, 0);
  main_->show();

  child<QTabWidget>("PageControl1")->setCurrentIndex(1);
  lignara::ui::TrackBar* w2 = main_->track_bar("TrackBar8");
  w2->setFocus();
  QTest::keyClick(w2, Qt::Key_Right);
  dialogs_->unsaved_answers.push_back(static_cast<lignara::ui::UnsavedAnswer>(answer));
  const fs::path target = site_ / "tuned.par";
  dialogs_->save_answers.push_back(q(target));
  if (by_close_button) {
    click("Button10");
  } else {
    main_->close();
  }
  QCOMPARE(dialogs_->unsaved_questions, 1);
  QCOMPARE(main_->isVisible(), !closes);
  QCOMPARE(fs::exists(target), saves);
  if (saves) {
    lignara::ParameterSet set;
    std::string filt;
    lignara::read_parameter_file(target.string(), set, filt);
    QCOMPARE(set.P[18], main_->state().sliders.P18_TB.TB);
    // Saved: leaving asks no more.
    main_->show();
    QVERIFY(main_->close());
    QCOMPARE(dialogs_->unsaved_questions, 1);
  }
}

void WindowSafetyTest::latitude_outside_the_globe_is_refused_with_its_message_data() {
  QTest::addColumn<QString>("latitude");
  QTest::newRow("north of the pole") << QStringLiteral("95");
  QTest::newRow("south of the pole") << QStringLiteral("-90.5");
}

void WindowSafetyTest::latitude_outside_the_globe_is_refused_with_its_message() {
  QFETCH(QString, latitude);
  fill_demo_fields();
  child<QLineEdit>("Edit7")->setText(latitude);
  click("Button7");
  QCOMPARE(dialogs_->boxes.size(), std::size_t{1});
  QCOMPARE(dialogs_->boxes[0].text, QStringLiteral("The latitude \"") + latitude +
                                        QStringLiteral("\" lies outside -90 to 90 (decimal "
                                                       "degrees, north positive)"));
  QVERIFY(!graph_->isVisible());
}

void WindowSafetyTest::failed_run_marks_the_charts_as_the_last_completed_run() {
  calculate_demo();
  auto* notice = graph_->findChild<QLabel*>(QStringLiteral("StaleNotice"));
  QVERIFY(notice != nullptr);
  QVERIFY(notice->isHidden());
  const std::string series = graph_->data_csv(lignara::TGraphform::index_page);

  // One year leaves nothing to compare: the run stops.
  child<QLineEdit>("Edit8")->setText(QStringLiteral("1961"));
  click("Button7");
  QCOMPARE(dialogs_->errors().size(), std::size_t{1});
  QVERIFY(!notice->isHidden());
  QVERIFY(notice->text().contains(QStringLiteral("last completed run")));
  // The charts are those of the completed run, drawn at the size the notice leaves them.
  QCOMPARE(graph_->data_csv(lignara::TGraphform::index_page), series);
  QCoreApplication::processEvents();
  lignara::QImageCanvas expected(graph_->Image1().width(), graph_->Image1().height());
  graph_->draw(lignara::TGraphform::index_page, expected);
  QCOMPARE(graph_->Image1().image(), expected.image());

  // A failed slider rerun says so too; a completed run takes the notice away.
  child<QLineEdit>("Edit8")->setText(QStringLiteral("2005"));
  click("Button7");
  QVERIFY(notice->isHidden());
  fs::remove(site_ / "demo.crn");
  child<QTabWidget>("PageControl1")->setCurrentIndex(1);
  lignara::ui::TrackBar* w2 = main_->track_bar("TrackBar8");
  w2->setFocus();
  QTest::keyClick(w2, Qt::Key_Right);
  QCOMPARE(dialogs_->errors().size() + dialogs_->messages().size(), std::size_t{2});
  QVERIFY(!notice->isHidden());
}

LIGNARA_UI_TEST(WindowSafetyTest);
#include "window_safety_test.moc"
