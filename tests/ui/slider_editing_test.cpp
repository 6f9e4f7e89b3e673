// Editing a parameter beside its slider: the number box with its unit, a typed value taken
// exactly, the resets to the parameter file's values; and the slider page at the sizes of
// common screens.

#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

#include "base/error.h"
#include "demo_window.h"
#include "fake_dialogs.h"
#include "ui/mainunit.h"
#include "ui/slider_table.h"
#include "ui/track_bar.h"
#include "ui_test.h"

class SliderEditingTest : public lignara::test::DemoWindow {
  Q_OBJECT

 private slots:
  void number_boxes_show_the_value_with_its_unit();
  void typed_value_is_taken_exactly_and_reruns();
  void typed_value_is_taken_exactly_and_reruns_data();
  void reset_puts_sliders_back_to_the_file();
  void every_slider_can_be_reached_on_a_small_screen();
  void every_slider_can_be_reached_on_a_small_screen_data();
  void maximised_the_window_fills_the_screen();
};

void SliderEditingTest::number_boxes_show_the_value_with_its_unit() {
  // Leaving a box without typing runs nothing, before a run or after it.
  emit main_->value_box("TrackBar8")->editingFinished();
  QVERIFY2(dialogs_->boxes.empty(), qPrintable(shown_boxes()));
  calculate_demo(Then::show_sliders);
  emit main_->value_box("TrackBar8")->editingFinished();
  QCOMPARE(main_->state().KURS_OLD[1], 0.0);
  QDoubleSpinBox* w2 = main_->value_box("TrackBar8");
  QCOMPARE(w2->value(), 0.2);
  QCOMPARE(w2->minimum(), 4 * 0.025);
  QCOMPARE(w2->maximum(), 40 * 0.025);
  QCOMPARE(main_->value_box("TrackBar20")->suffix(), QStringLiteral(" mm"));
  QCOMPARE(main_->value_box("TrackBar20")->value(), 500.0);
  QCOMPARE(main_->value_box("TrackBar1")->suffix(), QString::fromUtf8(" \u00b0C"));
  QCOMPARE(main_->value_box("TrackBar21")->suffix(), QStringLiteral(" d"));
  QCOMPARE(main_->value_box("TrackBar21")->decimals(), 0);
  // A slider moved by hand shows its value in the box.
  main_->track_bar("TrackBar8")->setValue(12);
  QCOMPARE(w2->value(), 12 * 0.025);
}

void SliderEditingTest::typed_value_is_taken_exactly_and_reruns_data() {
  QTest::addColumn<QString>("slider");
  QTest::addColumn<QString>("typed");
  QTest::addColumn<double>("value");
  QTest::addColumn<int>("slot");  // of P in the run's result
  QTest::addColumn<int>("position");
  QTest::addColumn<QString>("label4");
  QTest::addColumn<QString>("shown");  // in the box afterwards, as a parameter file keeps it
  // Between two steps of the slider's grid: the slider goes to the nearer step.
  QTest::newRow("W2 off the grid") << "TrackBar8" << "0.2130" << 0.213 << 18 << 9
                                   << "Last changed paramereter is W2" << "0.213";
  QTest::newRow("root depth") << "TrackBar20" << "725" << 725.0 << 13 << 14
                              << "Last changed paramereter is Root depth" << "725";
  QTest::newRow("T1 with a fraction") << "TrackBar1" << "6.25" << 6.25 << 1 << 6
                                      << "Last changed paramereter is T1" << "6.25";
  // Four decimals, as a parameter file keeps P; the fifth cannot be typed.
  QTest::newRow("q in the fourth decimal") << "TrackBar11" << "0.00061" << 0.0006 << 21 << 1
                                           << "Last changed paramereter is q" << "0.0006";
}

void SliderEditingTest::typed_value_is_taken_exactly_and_reruns() {
  QFETCH(QString, slider);
  QFETCH(QString, typed);
  QFETCH(double, value);
  QFETCH(int, slot);
  QFETCH(int, position);
  QFETCH(QString, label4);
  QFETCH(QString, shown);
  calculate_demo(Then::show_sliders);
  main_->activateWindow();
  QVERIFY(QTest::qWaitForWindowActive(main_.get()));
  const std::string name = slider.toStdString();
  type_into(main_->value_box(name), typed);
  QVERIFY2(dialogs_->boxes.empty(), qPrintable(shown_boxes()));
  QCOMPARE(main_->state().result.P_RES[slot], value);
  QCOMPARE(main_->track_bar(name)->value(), position);
  QCOMPARE(child<QLabel>("Label4")->text(), label4);
  QCOMPARE(main_->value_box(name)->cleanText(), shown);
  QVERIFY(main_->unsaved_changes());
  // The rerun drew the previous curve: it was a rerun, not a new calculation.
  QVERIFY(main_->state().KURS_OLD[1] != 0.0);

  // Outside the range: refused with the range, nothing runs.
  const double before = main_->state().result.P_RES[slot];
  const auto index = static_cast<std::size_t>(lignara::ui::find_slider(name) -
                                              lignara::ui::kSliders.data());
  QVERIFY_THROWS_EXCEPTION(lignara::ConversionError, main_->set_typed_value(index, 1e6));
  QCOMPARE(main_->state().result.P_RES[slot], before);
}

void SliderEditingTest::reset_puts_sliders_back_to_the_file() {
  auto* reset_all = child<QPushButton>("ResetAll");
  QVERIFY(!reset_all->isEnabled());  // no file read yet
  calculate_demo(Then::show_sliders);
  QVERIFY(reset_all->isEnabled());
  main_->track_bar("TrackBar8")->setValue(20);    // W2 0.5
  main_->track_bar("TrackBar20")->setValue(20);   // root depth 1000
  click("Button7");
  QCOMPARE(main_->state().result.P_RES[13], 1000.0);

  // One slider: W2 goes back to the file's 0.2 and the model runs again.
  QTest::mouseClick(child<QToolButton>("ResetTrackBar8"), Qt::LeftButton);
  QVERIFY2(dialogs_->boxes.empty(), qPrintable(shown_boxes()));
  QCOMPARE(main_->state().result.P_RES[18], 0.2);
  QCOMPARE(main_->track_bar("TrackBar8")->value(), 8);
  QCOMPARE(main_->value_box("TrackBar8")->value(), 0.2);
  QCOMPARE(main_->state().result.P_RES[13], 1000.0);
  QVERIFY(main_->unsaved_changes());

  // All of them: nothing differs from the file, nothing is left to save.
  click("ResetAll");
  QCOMPARE(main_->state().result.P_RES[13], 500.0);
  QCOMPARE(main_->track_bar("TrackBar20")->value(), 10);
  QVERIFY(!main_->unsaved_changes());
  QVERIFY2(dialogs_->boxes.empty(), qPrintable(shown_boxes()));
}

void SliderEditingTest::every_slider_can_be_reached_on_a_small_screen_data() {
  QTest::addColumn<QSize>("size");
  QTest::newRow("1366 x 768") << QSize(1366, 740);
  QTest::newRow("1920 x 1080") << QSize(1920, 1050);
  QTest::newRow("small") << QSize(640, 480);
}

void SliderEditingTest::every_slider_can_be_reached_on_a_small_screen() {
  QFETCH(QSize, size);
  child<QCheckBox>("CheckBox1")->setChecked(true);
  calculate_demo(Then::show_sliders);
  main_->resize(size);
  QCoreApplication::processEvents();
  auto* scroll = child<QScrollArea>("SliderScroll");
  QVERIFY(scroll->viewport()->height() < size.height());
  for (const lignara::ui::SliderSpec& s : lignara::ui::kSliders) {
    lignara::ui::TrackBar* bar = main_->track_bar(s.name);
    scroll->ensureWidgetVisible(bar, 0, 0);
    QCoreApplication::processEvents();
    const QRect on_viewport(bar->mapTo(scroll->viewport(), QPoint(0, 0)), bar->size());
    QVERIFY2(scroll->viewport()->rect().contains(on_viewport), s.name.data());
    QVERIFY(bar->isVisibleTo(main_.get()));
  }
  // On a wide screen the whole page fits without scrolling.
  if (size.width() >= 1366) {
    QVERIFY(scroll->widget()->width() <= scroll->viewport()->width());
  }
}

void SliderEditingTest::maximised_the_window_fills_the_screen() {
  main_->showMaximized();
  QVERIFY(QTest::qWaitFor([this] { return main_->isMaximized(); }, 2000));
  QCoreApplication::processEvents();
  const QRect avail = main_->screen()->availableGeometry();
  QCOMPARE(main_->frameGeometry().size(), avail.size());
  // The pages follow: the commands move with the window's right half.
  auto* pages = child<QTabWidget>("PageControl1");
  QVERIFY(pages->width() >= avail.width() - 10);
  QVERIFY(child<QPushButton>("Button10")->mapTo(main_.get(), QPoint(0, 0)).x() > avail.width() / 2);
}

LIGNARA_UI_TEST(SliderEditingTest);
#include "slider_editing_test.moc"
