#include <QScreen>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>
#include <QDebug>

#include "demo_window.h"

namespace lignara {

using test::DemoWindow;

class WindowLaptopTest : public QObject, public DemoWindow {
  Q_OBJECT

 private slots:
  void initTestCase() { make_root("window_laptop_test"); }
  void init() { open_windows(); }
  void cleanup() { close_windows(); }
  void cleanupTestCase() { remove_root(); }
  void explore();
};

void WindowLaptopTest::explore() {
  qDebug() << "screen" << main_->screen()->availableGeometry();
  qDebug() << "main" << main_->frameGeometry() << main_->geometry() << main_->minimumSizeHint();
  main_->dock_on_narrow_screens(true);
  fill_demo_fields();
  click("Button7");
  qDebug() << "docked" << main_->charts_docked() << main_->frameGeometry();
  for (const char* b : {"Button7", "Button8", "Button9", "Button10", "SaveParameters"}) {
    auto* w = child<QPushButton>(b);
    qDebug() << b << QRect(w->mapToGlobal(QPoint(0, 0)), w->size());
  }
  auto* dock = child<QToolButton>("DockCharts");
  QTest::mouseClick(dock, Qt::LeftButton);
  QCoreApplication::processEvents();
  qDebug() << "undocked main" << main_->frameGeometry() << "graph" << graph_->frameGeometry();
  for (const char* b : {"Button7", "Button8", "Button9", "Button10", "SaveParameters"}) {
    auto* w = child<QPushButton>(b);
    qDebug() << b << QRect(w->mapToGlobal(QPoint(0, 0)), w->size());
  }
  child<QTabWidget>("PageControl1")->setCurrentIndex(1);
  QCoreApplication::processEvents();
  auto* fit = child<QPushButton>("FitButton");
  qDebug() << "fit" << QRect(fit->mapToGlobal(QPoint(0, 0)), fit->size());
}

}  // namespace lignara

QTEST_MAIN(lignara::WindowLaptopTest)
#include "window_laptop_test.moc"
