// The main window driven like a user would: the demo site is loaded and calculated,
// sliders are moved and released, parameter files saved; dialogs are answered through
// the fake seam. Every test works on its own copy of the demo site.

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "ui/graphunit.h"
#include "demo_window.h"
#include "fake_dialogs.h"
#include "io/parameter_file.h"
#include "test_paths.h"
#include "ui/main_layout.h"
#include "ui/mainunit.h"
#include "ui/slider_table.h"
#include "ui/track_bar.h"
#include "ui_test.h"

#include "../test_util.h"

namespace fs = std::filesystem;
using lignara::StatLabel;
using lignara::TGraphform;
using lignara::TMainform;
using lignara::test::count_pixels;
using lignara::test::FakeDialogs;
using lignara::test::read_file;
using lignara::test::replace_line;
using lignara::test::write_file;

namespace {

int count_not_white(const QImage& image) {
  return image.width() * image.height() - count_pixels(image, Qt::white);
}

}  // namespace

class MainformTest : public lignara::test::DemoWindow {
  Q_OBJECT

 private slots:
  void window_is_built_as_designed();
  void focus_starts_in_edit1_and_tab_follows_the_tab_order();
  void calculation_with_all_fields_empty_only_uncovers_the_sliders();
  void calculation_fills_both_charts_and_writes_both_files();
  void slider_release_reruns_with_the_remembered_texts();
  void tab_onto_a_slider_reruns_and_a_held_key_reruns_once();
  void temperature_sliders_keep_their_order();
  void calculation_positions_the_sliders();
  void solar_slider_reruns_on_mouse_release_only();
  void save_appends_the_extension_and_reports_the_full_name();
  void save_over_the_parameter_file_of_the_last_run();
  void saves_and_exports_never_replace_a_file_of_the_run();
  void failed_saves_leave_the_old_file_and_show_an_error();
  void unreadable_parameter_file_shows_its_box_and_moves_no_slider();
  void bad_latitude_shows_the_error_box();
  void browse_fills_the_field_and_cancel_keeps_it();
  void browse_starts_in_the_folder_last_used_for_the_field();
  void enter_in_a_field_calculates_and_inputs_are_remembered();
  void southern_site_runs_in_growth_years_from_july();
  void close_ends_the_program_whatever_the_chart_window_does();
  void station_file_with_a_first_year_and_a_chosen_chronology_series();

 private:
  QLineEdit* edit(const char* name) const { return child<QLineEdit>(name); }
  lignara::ui::TrackBar* bar(const char* name) const { return main_->track_bar(name); }
  QString caption(const char* label) const { return child<QLabel>(label)->text(); }
  // Every box shown so far, for failure messages.

};


void MainformTest::window_is_built_as_designed() {
  QCOMPARE(main_->windowTitle(), QStringLiteral("Lignara V 1.36"));
  auto* pages = child<QTabWidget>("PageControl1");
  QCOMPARE(pages->tabText(0), QStringLiteral("Open Data"));
  QCOMPARE(pages->tabText(1), QStringLiteral("Model Parametrization"));
  QCOMPARE(pages->currentIndex(), 0);
  for (const auto& r : lignara::ui::kInputRows) {
    QCOMPARE(caption(r.label.data()), QString::fromUtf8(r.caption.data(), r.caption.size()));
    QVERIFY(edit(r.edit.data())->text().isEmpty());
    if (!r.button.empty()) QCOMPARE(child<QPushButton>(r.button.data())->text(), QStringLiteral("Browse"));
  }
  for (const auto& c : lignara::ui::kCommands) {
    QCOMPARE(child<QPushButton>(c.name.data())->text(),
             QString::fromUtf8(c.caption.data(), c.caption.size()));
  }
  QCOMPARE(child<QPushButton>("Button7")->text(), QStringLiteral("CALCULATION"));
  QCOMPARE(child<QCheckBox>("CheckBox1")->text(), QStringLiteral("Soil Melting"));
  QCOMPARE(child<QCheckBox>("CheckBox2")->text(), QStringLiteral("Mean of total integral growth rates"));
  // The terms are to be read, not changed.
  QVERIFY(child<QPlainTextEdit>("Memo1")->isReadOnly());
  QVERIFY(child<QPlainTextEdit>("Memo1")->toPlainText().startsWith(QStringLiteral("Terms of use")));
  for (std::size_t i = 0; i < lignara::ui::kSliders.size(); ++i) {
    const lignara::ui::SliderSpec& s = lignara::ui::kSliders[i];
    auto* bar = main_->track_bar(s.name);
    QVERIFY2(bar != nullptr, s.name.data());
    QCOMPARE(bar->minimum(), s.min);
    QCOMPARE(bar->maximum(), s.max);
    QCOMPARE(bar->value(), s.start);
    const auto& start = lignara::ui::kStartCaptions[i];
    QCOMPARE(start.label, s.label);
    QCOMPARE(caption(start.label.data()),
             QString::fromUtf8(start.caption.data(), static_cast<int>(start.caption.size())));
  }
  QCOMPARE(caption("Label4"), QStringLiteral("Last changed paramereter is"));
  QCOMPARE(caption("Label28"), QStringLiteral("Rooth depth"));
  // The start captions of C1..C3 carry a Cyrillic Es.
  QVERIFY(caption("Label21").endsWith(QString(QChar(0x0421)) + QLatin1Char('1')));
  QVERIFY(caption("Label23").endsWith(QString(QChar(0x0421)) + QLatin1Char('3')));
  QVERIFY(caption("PreviousKey").contains(QStringLiteral("previous run")));
  QVERIFY(!child<QWidget>("Panel1")->isHidden());
  pages->setCurrentIndex(1);
  QCOMPARE(child<QWidget>("Panel2")->geometry(), child<QWidget>("TabSheet2")->rect());
  // Panel1 covers the soil thaw and solar sliders.
  auto* melting = child<QWidget>("SoilMeltingGroup");
  QCOMPARE(child<QWidget>("Panel1")->geometry(), melting->rect());
  QVERIFY(melting->isAncestorOf(main_->track_bar("TrackBar25")));
}

void MainformTest::focus_starts_in_edit1_and_tab_follows_the_tab_order() {
  main_->activateWindow();
  QVERIFY(QTest::qWaitForWindowActive(main_.get()));
  QCOMPARE(QApplication::focusWidget(), edit("Edit1"));
  // The check boxes come before the commands; SAVE RESULT and "Save parameters…" wait for
  // a run, disabled, and the series list for a file holding several.
  const char* const order[] = {"Button1",   "Edit2",     "Button2", "Edit5",
                               "Button5",   "Edit7",     "Edit8",   "EditFirstYear", "EditResults", "ComboGrowthStart", "CheckBox1",
                               "CheckBox2", "Button7",   "Button9", "Button10", "Memo1"};
  for (const char* name : order) {
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget()->objectName(), QString::fromLatin1(name));
  }
}

void MainformTest::calculation_with_all_fields_empty_only_uncovers_the_sliders() {
  QVERIFY(!child<QWidget>("Panel2")->isHidden());
  child<QCheckBox>("CheckBox2")->setChecked(true);
  click("Button7");
  QVERIFY(child<QWidget>("Panel2")->isHidden());
  QVERIFY(!child<QWidget>("Panel1")->isHidden());
  QCOMPARE(main_->state().MEAN_RATES, 1);
  QVERIFY2(dialogs_->boxes.empty(), qPrintable(shown_boxes()));
  QVERIFY(!graph_->isVisible());
  QCOMPARE(main_->state().NUM, 0);
}

void MainformTest::calculation_fills_both_charts_and_writes_both_files() {
  child<QCheckBox>("CheckBox1")->setChecked(true);
  calculate_demo();
  QVERIFY2(dialogs_->boxes.empty(), qPrintable(shown_boxes()));
  QCOMPARE(main_->state().NUM, 44);  // 1961 to 2005 without 1983
  QCOMPARE(main_->state().K1, 1);
  QVERIFY(child<QWidget>("Panel1")->isHidden());
  QVERIFY(graph_->isVisible());
  QVERIFY(count_not_white(graph_->Image1().image()) > 1000);
  QVERIFY(count_not_white(graph_->Image2().image()) > 1000);
  QVERIFY(count_pixels(graph_->Image1().image(), QColor(0, 0, 128)) > 0);
  QVERIFY(count_pixels(graph_->Image1().image(), QColor(128, 0, 0)) > 0);
  QCOMPARE(count_pixels(graph_->Image1().image(), QColor(0, 128, 0)), 0);
  QVERIFY(graph_->label(StatLabel::Label1)->text() != QStringLiteral("Correlation"));
  QVERIFY(graph_->label(StatLabel::Label2)->text().endsWith(QLatin1Char('%')));
  QVERIFY(graph_->label(StatLabel::Label3)->text() != QStringLiteral("RMSE"));
  const fs::path results = site_ / "demo result";
  QVERIFY(fs::file_size(results / "demo 1961 - 2005.dat") > 0);
  QVERIFY(fs::file_size(results / "demo rate 1961 - 2005.dat") > 0);
  // The sliders stand on the run's values, the captions say so, and the file's values are
  // not taken for tuned ones.
  QCOMPARE(bar("TrackBar1")->value(), 5);
  QCOMPARE(bar("TrackBar8")->value(), 8);
  QCOMPARE(bar("TrackBar20")->value(), 10);
  QCOMPARE(caption("Label28"), QStringLiteral("Root depth 500 mm"));
  QCOMPARE(caption("Label16"), QStringLiteral("Soil moisture W2 0.2"));
  QVERIFY(!main_->state().sliders.P18_TB.L);
}

void MainformTest::slider_release_reruns_with_the_remembered_texts() {
  calculate_demo();
  const lignara::REAL100 first_index = main_->state().ANOTHER_GR_MIDDLE;
  click("Button9");  // CLEAR ALL: the fields go, the remembered texts stay
  QVERIFY(edit("Edit1")->text().isEmpty());
  QVERIFY(edit("Edit7")->text().isEmpty());
  child<QCheckBox>("CheckBox1")->setChecked(true);  // not read by a rerun
  child<QTabWidget>("PageControl1")->setCurrentIndex(1);

  lignara::ui::TrackBar* w2 = bar("TrackBar8");
  w2->setFocus();
  QTest::keyClick(w2, Qt::Key_Right);  // one step, and the release reruns
  QVERIFY2(dialogs_->boxes.empty(), qPrintable(shown_boxes()));
  QCOMPARE(w2->value(), 9);
  QCOMPARE(main_->state().sliders.P18_TB.TB, 9 * 0.025);
  QCOMPARE(main_->state().sliders.P18_TB.PREV, 9 * 0.025);  // the rerun completed with it
  QCOMPARE(main_->state().result.P_RES[18], 9 * 0.025);
  QCOMPARE(main_->state().K1, 0);
  QCOMPARE(caption("Label4"), QStringLiteral("Last changed paramereter is W2"));
  QCOMPARE(caption("Label16"), QStringLiteral("Soil moisture W2 0.225"));
  QCOMPARE(child<QLabel>("Label16")->toolTip(), QStringLiteral("The previous run used W2 = 0.2"));
  // The outgoing index is the previous curve, drawn in green.
  QCOMPARE(main_->state().KURS_OLD[1], first_index[1]);
  QVERIFY(count_pixels(graph_->Image1().image(), QColor(0, 128, 0)) > 0);

  // A mouse click reruns as well, and names its slider.
  lignara::ui::TrackBar* pmax = bar("TrackBar19");
  QTest::mouseClick(pmax, Qt::LeftButton, {}, pmax->rect().center());
  QCOMPARE(main_->state().result.P_RES[11], main_->state().sliders.P11_TB.TB);
  QCOMPARE(caption("Label4"), QStringLiteral("Last changed paramereter is Pmax"));
  QVERIFY2(dialogs_->boxes.empty(), qPrintable(shown_boxes()));
}

void MainformTest::tab_onto_a_slider_reruns_and_a_held_key_reruns_once() {
  calculate_demo();
  child<QTabWidget>("PageControl1")->setCurrentIndex(1);
  main_->activateWindow();
  QVERIFY(QTest::qWaitForWindowActive(main_.get()));
  bar("TrackBar7")->setFocus();
  QVERIFY(main_->state().result.P_RES[10] == 0.3);
  // Tab is pressed on W1; its release reaches W2, which now has the focus.
  QTest::keyClick(static_cast<QWidget*>(nullptr), Qt::Key_Tab);
  QCOMPARE(QApplication::focusWidget(), bar("TrackBar8"));
  QCOMPARE(caption("Label4"), QStringLiteral("Last changed paramereter is W2"));
  // The rerun kept W0 as the file has it, not as its slider's step gives it
  // ((11 + 1) x 0.025 is 0.30000000000000004).
  QVERIFY(main_->state().result.P_RES[10] == 0.3);
  // The chart window came to the front without taking the keyboard from the slider.
  QVERIFY(graph_->isVisible());
  QCOMPARE(QApplication::focusWidget(), bar("TrackBar8"));

  // A held arrow key: the releases of its auto-repeat rerun nothing, the last one does.
  lignara::ui::TrackBar* w2 = bar("TrackBar8");
  const int start = w2->value();
  const double rerun_value = main_->state().result.P_RES[18];
  for (int i = 0; i < 3; ++i) {
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Right, Qt::NoModifier, QString(), i > 0);
    QApplication::sendEvent(w2, &press);
    if (i < 2) {
      QKeyEvent repeat(QEvent::KeyRelease, Qt::Key_Right, Qt::NoModifier, QString(), true);
      QApplication::sendEvent(w2, &repeat);
    }
  }
  QCOMPARE(w2->value(), start + 3);
  QCOMPARE(main_->state().result.P_RES[18], rerun_value);
  QKeyEvent release(QEvent::KeyRelease, Qt::Key_Right, Qt::NoModifier);
  QApplication::sendEvent(w2, &release);
  QCOMPARE(main_->state().result.P_RES[18], (start + 3) * 0.025);
  QVERIFY2(dialogs_->boxes.empty(), qPrintable(shown_boxes()));
}

void MainformTest::temperature_sliders_keep_their_order() {
  lignara::ui::TrackBar* t1 = bar("TrackBar1");
  lignara::ui::TrackBar* t2 = bar("TrackBar2");
  t1->setValue(10);
  QCOMPARE(main_->state().sliders.P1_TB.TB, 10.0);
  t2->setValue(7);
  QCOMPARE(t2->value(), 11);
  QCOMPARE(main_->state().sliders.P2_TB.TB, 11.0);
  QVERIFY(main_->state().sliders.P2_TB.L);
  QCOMPARE(caption("Label10"), QString::fromUtf8("Temperature T2 11 \u00b0C"));

  t1->setValue(35);
  t2->setValue(30);
  QCOMPARE(t2->value(), 36);  // one above T1, held at the maximum
  QCOMPARE(main_->state().sliders.P2_TB.TB, 36.0);
  QCOMPARE(caption("Label10"), QString::fromUtf8("Temperature T2 36 \u00b0C"));

  // T3 below T2 goes one above T2; T4 below T3 one above T3.
  bar("TrackBar3")->setValue(20);
  QCOMPARE(bar("TrackBar3")->value(), 37);
  QCOMPARE(main_->state().sliders.P3_TB.TB, 37.0);
  QCOMPARE(caption("Label11"), QString::fromUtf8("Temperature T3 37 \u00b0C"));
  bar("TrackBar4")->setValue(3);
  QCOMPARE(bar("TrackBar4")->value(), 38);
  QCOMPARE(main_->state().sliders.P4_TB.TB, 38.0);
  QCOMPARE(caption("Label12"), QString::fromUtf8("Maximum temperature T4 38 \u00b0C"));

  // T1 has no such rule.
  t1->setValue(1);
  QCOMPARE(t2->value(), 36);
  QVERIFY2(dialogs_->boxes.empty(), qPrintable(shown_boxes()));
}

void MainformTest::calculation_positions_the_sliders() {
  const fs::path par = site_ / "demo.par";
  replace_line(par, 5, "  1.4000   1 T1   - Minimum temperature for tree growth");
  replace_line(par, 15, "150.0000  11 Pmax - Maximum daily precipitation for saturated s");
  calculate_demo();
  QVERIFY2(dialogs_->boxes.empty(), qPrintable(shown_boxes()));
  // Above the range: the slider stands at its maximum, the value stays the file's.
  QCOMPARE(bar("TrackBar19")->value(), 100);
  QCOMPARE(main_->state().sliders.P11_TB.TB, 150.0);
  QVERIFY(!main_->state().sliders.P11_TB.L);
  QCOMPARE(caption("Label27"),
           QStringLiteral("Maximum daily precipitation for saturated soil Pmax 150 mm/d"));
  // Between two steps: the slider at the nearer, the value as the file has it.
  QCOMPARE(bar("TrackBar1")->value(), 1);
  QCOMPARE(main_->state().sliders.P1_TB.TB, 1.4);
  QVERIFY(!main_->state().sliders.P1_TB.L);
  QCOMPARE(caption("Label9"), QString::fromUtf8("Min temperature T1 1.4 \u00b0C"));
  // The next run uses the file's values again, not the sliders' steps.
  click("Button7");
  QCOMPARE(main_->state().result.P_RES[11], 150.0);
  QCOMPARE(main_->state().result.P_RES[1], 1.4);
}

void MainformTest::solar_slider_reruns_on_mouse_release_only() {
  child<QCheckBox>("CheckBox1")->setChecked(true);  // uncovers the soil and solar sliders
  calculate_demo();
  QCOMPARE(bar("TrackBar25")->value(), 40);
  const QString label4 = caption("Label4");
  lignara::ui::TrackBar* solar = bar("TrackBar25");
  solar->setFocus();
  QTest::keyClick(solar, Qt::Key_Left);
  QCOMPARE(solar->value(), 39);
  QCOMPARE(main_->state().sliders.P31_TB.TB, 39 * 0.01 + 0.6);
  QCOMPARE(caption("Label3"), QStringLiteral("Coefficient for solar modification 0.99"));
  // No rerun: DELGRAF has not kept the outgoing index, the last run still used 1.
  QCOMPARE(main_->state().KURS_OLD[1], 0.0);
  QCOMPARE(main_->state().result.P_RES[31], 1.0);
  QCOMPARE(caption("Label4"), label4);

  QTest::mouseClick(solar, Qt::LeftButton, {}, QPoint(solar->width() - 3, solar->height() / 2));
  QVERIFY2(dialogs_->boxes.empty(), qPrintable(shown_boxes()));
  QVERIFY(main_->state().KURS_OLD[1] != 0.0);
  QCOMPARE(main_->state().result.P_RES[31], main_->state().sliders.P31_TB.TB);
  QCOMPARE(caption("Label4"), label4);
}

void MainformTest::save_appends_the_extension_and_reports_the_full_name() {
  calculate_demo();
  dialogs_->save_answers.push_back(q(site_ / "test"));
  click("Button8");
  QCOMPARE(dialogs_->save_title, QStringLiteral("Save Rara file as"));
  QCOMPARE(dialogs_->save_filter, QStringLiteral("text file *.par (*.par)"));
  QCOMPARE(dialogs_->save_suffix, QStringLiteral("par"));
  const fs::path saved = site_ / "test.par";
  QVERIFY(fs::exists(saved));
  QVERIFY(!fs::exists(site_ / "test"));
  QCOMPARE(dialogs_->boxes.size(), std::size_t{1});
  // The first line as it always was; the second says what the file holds.
  const QStringList lines = dialogs_->boxes[0].text.split(QLatin1Char('\n'));
  QCOMPARE(lines.size(), 2);
  QCOMPARE(lines[0], QStringLiteral("Changing in parameters is saved in") + q(saved));
  QVERIFY(lines[1].contains(QStringLiteral("state to continue from")));
  QCOMPARE(dialogs_->boxes[0].title, QStringLiteral("Attention"));
  // A run reads the saved file as it read the original.
  lignara::ParameterSet set;
  std::string filt;
  lignara::read_parameter_file(saved.string(), set, filt);
  QCOMPARE(set.P[13], 500.0);
  QCOMPARE(set.K[9], 10);
  QCOMPARE(filt, main_->state().FILT);

  // Cancelling writes nothing and says nothing.
  click("Button8");
  QCOMPARE(dialogs_->boxes.size(), std::size_t{1});
}

void MainformTest::save_over_the_parameter_file_of_the_last_run() {
  calculate_demo();
  bar("TrackBar20")->setValue(20);  // root depth 1000
  click("Button7");                 // ... used by the next run
  const fs::path par = site_ / "demo.par";
  dialogs_->save_answers.push_back(q(par));
  click("Button8");
  QCOMPARE(dialogs_->errors().size(), std::size_t{0});
  QCOMPARE(dialogs_->messages().size(), std::size_t{1});
  lignara::ParameterSet set;
  std::string filt;
  lignara::read_parameter_file(par.string(), set, filt);
  QCOMPARE(set.P[13], 1000.0);
  // The carried labels came from the file itself, read before it was replaced.
  const std::string text = read_file(par);
  QVERIFY(text.find("KC(1) - cell model coefficient, carried unchanged") != std::string::npos);
}

void MainformTest::failed_saves_leave_the_old_file_and_show_an_error() {
  calculate_demo();
  const fs::path keep = site_ / "keep.par";
  write_file(keep, "an earlier parameter file\r\n");

  // The file in Edit1 cannot be read: nothing is written.
  edit("Edit1")->setText(q(site_ / "missing.par"));
  dialogs_->save_answers.push_back(q(keep));
  click("Button8");
  QCOMPARE(dialogs_->messages().size(), std::size_t{0});
  QCOMPARE(dialogs_->errors().size(), std::size_t{1});
  QVERIFY(dialogs_->errors()[0].text.contains(QStringLiteral("missing.par")));
  QVERIFY(dialogs_->errors()[0].text.contains(QStringLiteral("not saved")));
  QCOMPARE(read_file(keep), std::string("an earlier parameter file\r\n"));

  // The target folder does not exist.
  edit("Edit1")->setText(q(site_ / "demo.par"));
  dialogs_->save_answers.push_back(q(site_ / "no such folder" / "x.par"));
  click("Button8");
  QCOMPARE(dialogs_->messages().size(), std::size_t{0});
  QCOMPARE(dialogs_->errors().size(), std::size_t{2});
  QVERIFY(dialogs_->errors()[1].text.contains(QStringLiteral("x.par")));
  QVERIFY(!fs::exists(site_ / "no such folder"));

  // Nothing remains of the failures: the next save works.
  dialogs_->save_answers.push_back(q(keep));
  click("Button8");
  QCOMPARE(dialogs_->messages().size(), std::size_t{1});
  QVERIFY(read_file(keep).size() > 1000);
}

void MainformTest::saves_and_exports_never_replace_a_file_of_the_run() {
  calculate_demo();
  const fs::path chronology = site_ / "demo.crn";
  const std::string before = read_file(chronology);
  const QString clash = QStringLiteral("would replace the chronology of the run");

  dialogs_->save_answers.push_back(q(chronology));
  click("Button8");
  QCOMPARE(dialogs_->errors().size(), std::size_t{1});
  QVERIFY2(dialogs_->errors()[0].text.contains(clash), qPrintable(dialogs_->errors()[0].text));

  // The chart window's exports, chart and data alike.
  for (const char* button : {"SaveChart", "SaveData"}) {
    dialogs_->save_answers.push_back(q(chronology));
    QPushButton* save = graph_->findChild<QPushButton*>(QString::fromLatin1(button));
    QVERIFY(save != nullptr);
    save->click();
  }
  QCOMPARE(dialogs_->errors().size(), std::size_t{3});
  QVERIFY(dialogs_->errors()[1].text.startsWith(QStringLiteral("The chart file")));
  QVERIFY(dialogs_->errors()[2].text.startsWith(QStringLiteral("The chart data file")));
  QVERIFY(dialogs_->errors()[2].text.contains(clash));
  QCOMPARE(read_file(chronology), before);
}

void MainformTest::unreadable_parameter_file_shows_its_box_and_moves_no_slider() {
  fill_demo_fields();
  const QString missing = q(site_ / "missing.par");
  edit("Edit1")->setText(missing);
  click("Button7");
  QCOMPARE(dialogs_->boxes.size(), std::size_t{1});
  QCOMPARE(dialogs_->boxes[0].text, QStringLiteral("Error reading! File of Parametres") + missing +
                                        QStringLiteral(" check file please\nthe file does not exist"));
  QCOMPARE(dialogs_->boxes[0].title, QString::fromUtf8("Внимание"));
  QCOMPARE(dialogs_->boxes[0].kind, lignara::test::ShownBox::Kind::message);
  // No run has given the sliders any value: none of them moves or is marked as changed.
  QCOMPARE(bar("TrackBar7")->value(), 1);
  QCOMPARE(bar("TrackBar25")->value(), 40);
  QVERIFY(!main_->state().sliders.P17_TB.L);
  QVERIFY(!main_->state().sliders.P31_TB.L);

  // With the right file the run uses the file's values.
  edit("Edit1")->setText(q(site_ / "demo.par"));
  click("Button7");
  QCOMPARE(dialogs_->boxes.size(), std::size_t{1});
  QCOMPARE(main_->state().result.P_RES[17], 0.05);
  QCOMPARE(main_->state().result.P_RES[21], 0.004);
  QCOMPARE(main_->state().result.P_RES[31], 1.0);
}

void MainformTest::bad_latitude_shows_the_error_box() {
  fill_demo_fields();
  edit("Edit7")->setText(QStringLiteral("north"));
  click("Button7");
  QCOMPARE(dialogs_->boxes.size(), std::size_t{1});
  QCOMPARE(dialogs_->boxes[0].kind, lignara::test::ShownBox::Kind::error);
  QVERIFY(dialogs_->boxes[0].text.contains(QStringLiteral("\"north\"")));
  QVERIFY(!main_->state().sliders.P1_TB.L);  // the command ended before the sliders
  // The window goes on working.
  edit("Edit7")->setText(QStringLiteral("56.0"));
  click("Button7");
  QCOMPARE(dialogs_->boxes.size(), std::size_t{1});
  QCOMPARE(main_->state().NUM, 44);
}

void MainformTest::browse_fills_the_field_and_cancel_keeps_it() {
  dialogs_->open_answers = {q(site_ / "demo.par"), q(site_ / "climate" / "demo1961.cli"),
                            q(site_ / "demo.crn"), QString()};
  click("Button1");
  click("Button2");
  click("Button5");
  edit("Edit1")->setText(QStringLiteral("kept.par"));
  click("Button1");  // cancelled
  const QString all = QStringLiteral(";;All files (*)");
  QCOMPARE(dialogs_->open_filters,
           (std::vector<QString>{
               "text file (*.par)" + all,
               "Climate: per-year, GHCN-Daily or CSV (*.cli *.Cli *.CLI *.dly *.DLY *.csv *.CSV)" +
                   all,
               "Chronology: Tucson, two-column or CSV (*.crn *.CRN *.rwl *.RWL *.csv *.CSV *.txt "
               "*.TXT)" + all,
               "text file (*.par)" + all}));
  QCOMPARE(edit("Edit1")->text(), QStringLiteral("kept.par"));
  QCOMPARE(edit("Edit2")->text(), q(site_ / "climate" / "demo1961.cli"));
  QCOMPARE(edit("Edit5")->text(), q(site_ / "demo.crn"));
}

void MainformTest::browse_starts_in_the_folder_last_used_for_the_field() {
  // Nothing used yet: the platform chooses.
  dialogs_->open_answers = {q(site_ / "climate" / "demo1961.cli")};
  click("Button2");
  QCOMPARE(dialogs_->open_folders.back(), QString());
  // The field's file names its folder.
  click("Button2");
  QCOMPARE(dialogs_->open_folders.back(), q(site_ / "climate"));
  // An emptied field: the folder last used for that field, not another field's.
  dialogs_->open_answers = {q(site_ / "demo.par")};
  click("Button1");
  click("Button9");
  click("Button2");
  QCOMPARE(dialogs_->open_folders.back(), q(site_ / "climate"));
  click("Button1");
  QCOMPARE(dialogs_->open_folders.back(), q(site_));
}

void MainformTest::enter_in_a_field_calculates_and_inputs_are_remembered() {
  fill_demo_fields();
  child<QCheckBox>("CheckBox1")->setChecked(true);
  QTest::keyClick(edit("Edit8"), Qt::Key_Return);
  QVERIFY2(dialogs_->boxes.empty(), qPrintable(shown_boxes()));
  QCOMPARE(main_->state().NUM, 44);
  QVERIFY(graph_->isVisible());

  // The next session starts with the inputs of this one.
  const QString par = edit("Edit1")->text();
  close_windows();
  dialogs_ = std::make_unique<FakeDialogs>();
  graph_ = std::make_unique<TGraphform>();
  main_ = std::make_unique<TMainform>(*graph_, *dialogs_);
  QCOMPARE(edit("Edit1")->text(), par);
  QCOMPARE(edit("Edit7")->text(), QStringLiteral("56.0"));
  QCOMPARE(edit("Edit8")->text(), QStringLiteral("2005"));
  QVERIFY(child<QCheckBox>("CheckBox1")->isChecked());
  QVERIFY(!child<QCheckBox>("CheckBox2")->isChecked());
}

void MainformTest::close_ends_the_program_whatever_the_chart_window_does() {
  calculate_demo();
  QVERIFY(graph_->isVisible());
  // The chart window does not keep the program alive; the main window alone does.
  QVERIFY(!graph_->testAttribute(Qt::WA_QuitOnClose));
  QVERIFY(main_->testAttribute(Qt::WA_QuitOnClose));
  click("Button10");
  QVERIFY(!main_->isVisible());
}

void MainformTest::station_file_with_a_first_year_and_a_chosen_chronology_series() {
  // A GHCN-Daily file of 1999 to 2002 (2001 missing) and a Tucson file holding a flat
  // chronology first and the site's own second.
  const fs::path cli = fs::path(LIGNARA_TEST_DATA_DIR).parent_path() / "cli";
  fs::copy_file(cli / "site" / "site.par", site_ / "site.par");
  for (const char* name : {"site.dly", "site.crn"}) {
    fs::copy_file(cli / "cases" / "station_files" / name, site_ / name);
  }
  auto* series = child<QComboBox>("ComboSeries");
  QVERIFY(!series->isEnabled());
  edit("Edit1")->setText(q(site_ / "site.par"));
  edit("Edit2")->setText(q(site_ / "site.dly"));
  edit("Edit5")->setText(q(site_ / "site.crn"));
  edit("Edit7")->setText(QStringLiteral("56.0"));
  edit("Edit8")->setText(QStringLiteral("2002"));
  QVERIFY(series->isEnabled());
  QCOMPARE(series->count(), 3);
  QCOMPARE(series->itemText(1), QStringLiteral("SITE0R"));
  QCOMPARE(series->itemText(2), QStringLiteral("SITE01"));

  // The first chronology is flat: the comparison cannot be made, and says so.
  click("Button7");
  QCOMPARE(dialogs_->boxes.size(), std::size_t{1});
  dialogs_->boxes.clear();

  series->setCurrentIndex(2);
  child<QCheckBox>("CheckBox1")->setChecked(true);
  click("Button7");
  QVERIFY2(dialogs_->boxes.empty(), qPrintable(shown_boxes()));
  QCOMPARE(main_->state().NUM, 3);
  QCOMPARE(main_->state().YEARS_ARRAY[1], 1999);
  QVERIFY(fs::exists(site_ / "site result" / "site rate 1999 - 2002.dat"));

  // A later first year; a slider rerun keeps it and the series.
  edit("EditFirstYear")->setText(QStringLiteral("2000"));
  click("Button7");
  QVERIFY2(dialogs_->boxes.empty(), qPrintable(shown_boxes()));
  QCOMPARE(main_->state().NUM, 2);
  QCOMPARE(main_->state().YEARS_ARRAY[1], 2000);
  QCOMPARE(main_->state().inputs.SERIES, std::string("SITE01"));
  QCOMPARE(main_->state().inputs.FIRSTYEAR_STR, std::string("2000"));
}

void MainformTest::southern_site_runs_in_growth_years_from_july() {
  const fs::path south = fs::path(LIGNARA_EXAMPLES_DIR) / "southern";
  for (const char* name : {"southern.par", "southern.csv", "southern.crn"}) {
    fs::copy_file(south / name, site_ / name);
  }
  edit("Edit1")->setText(q(site_ / "southern.par"));
  edit("Edit2")->setText(q(site_ / "southern.csv"));
  edit("Edit5")->setText(q(site_ / "southern.crn"));
  edit("Edit7")->setText(QStringLiteral("-56"));
  edit("Edit8")->setText(QStringLiteral("2005"));
  auto* start = child<QComboBox>("ComboGrowthStart");
  QCOMPARE(start->currentText(), QStringLiteral("January"));

  // Calendar years at a southern latitude: the run goes on, with a notice.
  click("Button7");
  QCOMPARE(main_->state().NUM, 45);  // calendar years: 1961 holds July to December only
  QCOMPARE(dialogs_->boxes.size(), std::size_t{1});
  QVERIFY(shown_boxes().contains(QStringLiteral("Consider a growth year that starts in July")));
  dialogs_->boxes.clear();

  start->setCurrentIndex(6);
  QCOMPARE(start->currentText(), QStringLiteral("July"));
  click("Button7");
  QVERIFY2(dialogs_->boxes.empty(), qPrintable(shown_boxes()));
  QCOMPARE(main_->state().inputs.growth_year_start, 7);
  QCOMPARE(main_->state().NUM, 44);
  QCOMPARE(main_->state().YEARS_ARRAY[1], 1961);
  const fs::path daily = site_ / "southern result" / "southern rate 1961 - 2005.dat";
  QVERIFY(fs::exists(daily));
  QVERIFY(read_file(daily).find("  1961-07-01\r\n") != std::string::npos);

  // The next session starts in July again.
  close_windows();
  dialogs_ = std::make_unique<FakeDialogs>();
  graph_ = std::make_unique<TGraphform>();
  main_ = std::make_unique<TMainform>(*graph_, *dialogs_);
  QCOMPARE(child<QComboBox>("ComboGrowthStart")->currentText(), QStringLiteral("July"));
  click("Button9");  // CLEAR ALL
  QCOMPARE(child<QComboBox>("ComboGrowthStart")->currentText(), QStringLiteral("January"));
}

LIGNARA_UI_TEST(MainformTest);
#include "mainform_test.moc"
