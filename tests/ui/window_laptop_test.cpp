// The two windows on a laptop's screen (1366 x 768): an undocked chart window never covers
// the main window's commands, when it first appears beside it and when it comes out again
// after docking. CTest gives the process a screen of that size (laptop_screen.json).

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QScreen>
#include <QSpinBox>
#include <QScrollArea>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

#include "demo_window.h"
#include "ui_test.h"

namespace lignara {

using test::DemoWindow;

class WindowLaptopTest : public DemoWindow {
  Q_OBJECT

 private slots:
  void initTestCase();

  void an_undocked_chart_window_leaves_the_commands_free_data();
  void an_undocked_chart_window_leaves_the_commands_free();
  void docked_after_a_fit_the_pages_need_no_horizontal_scroll();

 private:
  void click_dock(bool on) const {
    auto* button = child<QToolButton>("DockCharts");
    if (button->isChecked() != on) QTest::mouseClick(button, Qt::LeftButton);
    QCoreApplication::processEvents();
  }
  // The names of the commands whose place on the screen the chart window's frame covers.
  QStringList covered_commands() const;
};

void WindowLaptopTest::initTestCase() {
  make_root();
  QCOMPARE(QGuiApplication::primaryScreen()->availableGeometry(), QRect(0, 0, 1366, 768));
}

QStringList WindowLaptopTest::covered_commands() const {
  QStringList covered;
  const QRect chart = graph_->frameGeometry();
  auto* pages = child<QTabWidget>("PageControl1");
  const auto look_at = [&](const char* name) {
    auto* button = child<QPushButton>(name);
    const QRect on_screen(button->mapToGlobal(QPoint(0, 0)), button->size());
    if (chart.intersects(on_screen)) {
      covered << QStringLiteral("%1 at %2,%3 %4x%5 under the charts at %6,%7 %8x%9")
                     .arg(QLatin1String(name))
                     .arg(on_screen.x()).arg(on_screen.y()).arg(on_screen.width()).arg(on_screen.height())
                     .arg(chart.x()).arg(chart.y()).arg(chart.width()).arg(chart.height());
    }
  };
  pages->setCurrentIndex(0);
  QCoreApplication::processEvents();
  for (const char* name : {"Button7", "Button8", "Button9", "Button10", "SaveParameters"}) {
    look_at(name);
  }
  // FIT closes the slider page, which scrolls: wherever it is scrolled to.
  pages->setCurrentIndex(1);
  QCoreApplication::processEvents();
  auto* fit = child<QPushButton>("FitButton");
  child<QScrollArea>("SliderScroll")->ensureWidgetVisible(fit);
  QCoreApplication::processEvents();
  look_at("FitButton");
  pages->setCurrentIndex(0);
  return covered;
}

void WindowLaptopTest::an_undocked_chart_window_leaves_the_commands_free_data() {
  QTest::addColumn<bool>("docked_first");
  QTest::addColumn<int>("main_width");  // 0: as the main window opens
  QTest::newRow("appearing beside the main window") << false << 0;
  QTest::newRow("appearing beside a main window made wide") << false << 1100;
  QTest::newRow("out again after docking, twice") << true << 0;
}

void WindowLaptopTest::an_undocked_chart_window_leaves_the_commands_free() {
  QFETCH(bool, docked_first);
  QFETCH(int, main_width);
  if (main_width != 0) main_->resize(main_width, main_->height());
  main_->dock_on_narrow_screens(docked_first);
  fill_demo_fields();
  click("Button7");
  QCOMPARE(main_->charts_docked(), docked_first);
  for (int round = 0; round < (docked_first ? 2 : 1); ++round) {
    click_dock(false);
    QVERIFY(!main_->charts_docked());
    QVERIFY(graph_->isVisible());
    QVERIFY(QTest::qWaitForWindowExposed(graph_.get()));
    const QStringList covered = covered_commands();
    QVERIFY2(covered.isEmpty(), qPrintable(covered.join(QStringLiteral("; "))));
    // On this screen both windows fit side by side: the charts cover no part of the pages.
    QVERIFY(!graph_->frameGeometry().intersects(main_->frameGeometry()));
    // A readable chart, entirely on the screen.
    QVERIFY(graph_->width() >= 400);
    QVERIFY(QGuiApplication::primaryScreen()->availableGeometry().contains(graph_->frameGeometry()));
    if (docked_first) click_dock(true);
  }
  // A rerun leaves the commands free too.
  click_dock(false);
  click("Button7");
  QVERIFY(covered_commands().isEmpty());
}

// Docked beside the charts, the slider page with the fit's results (its longest lines)
// fits the page's width: FIT and every line are in sight without scrolling sideways.
void WindowLaptopTest::docked_after_a_fit_the_pages_need_no_horizontal_scroll() {
  main_->dock_on_narrow_screens(true);
  fill_demo_fields();
  click("Button7");
  QVERIFY(main_->charts_docked());
  child<QTabWidget>("PageControl1")->setCurrentIndex(1);
  child<QSpinBox>("FitEvaluations")->setValue(300);
  child<QCheckBox>("FitEnsemble")->setChecked(true);
  child<QSpinBox>("FitEnsembleSize")->setValue(2);
  click("FitButton");
  QVERIFY(QTest::qWaitFor([this] { return !main_->fit_running(); }, 60000));
  QVERIFY(!child<QLabel>("FitStatistics")->text().isEmpty());
  QCoreApplication::processEvents();
  auto* scroll = child<QScrollArea>("SliderScroll");
  QVERIFY2(scroll->widget()->width() <= scroll->viewport()->width(),
           qPrintable(QStringLiteral("%1 > %2").arg(scroll->widget()->width()).arg(scroll->viewport()->width())));
  for (const char* name : {"FitButton", "FitStatus", "FitStatistics", "FitEnsembleSummary"}) {
    auto* w = child<QWidget>(name);
    const QRect on_viewport(w->mapTo(scroll->viewport(), QPoint(0, 0)), w->size());
    QVERIFY2(on_viewport.left() >= 0 && on_viewport.right() < scroll->viewport()->width(), name);
  }
  // The charts beside the pages, on the screen.
  QVERIFY(main_->frameGeometry().right() <= 1366 + 2);
}

}  // namespace lignara

LIGNARA_UI_TEST(lignara::WindowLaptopTest);
#include "window_laptop_test.moc"
