// The user manual's pictures of the window, taken on a real display (Xvfb):
//   xvfb-run -s '-screen 0 1366x768x24' build/tests/ui/lignara_screenshots docs 1366
// Not a test: it checks nothing, it only shows. It runs the demo with values between the
// sliders' steps (as a fit leaves them), a fit with an ensemble, and the southern site with
// growth years from July, and saves the whole screen and the chart window's pages as PNG
// files named after the screen width, and the index chart as a figure 85 x 60 mm at 300 dpi.

#include <QApplication>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPixmap>
#include <QScreen>
#include <QScrollArea>
#include <QSettings>
#include <QTabWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QSpinBox>
#include <QTest>

#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "fake_dialogs.h"
#include "test_paths.h"
#include "ui/chart_export.h"
#include "ui/daily_view.h"
#include "ui/graphunit.h"
#include "ui/mainunit.h"
#include "ui/open_data_page.h"

#include "../test_util.h"

namespace fs = std::filesystem;
using lignara::test::replace_line;

namespace {

QString q(const fs::path& p) {
  return QString::fromStdString(p.string());
}

void settle() {
  for (int i = 0; i < 20; ++i) {
    QApplication::processEvents();
    QTest::qWait(50);
  }
}

void save_screen(const fs::path& file) {
  settle();
  QGuiApplication::primaryScreen()->grabWindow(0).save(q(file));
  std::cout << file.string() << "\n";
}

void save_widget(QWidget* w, const fs::path& file) {
  settle();
  w->grab().save(q(file));
  std::cout << file.string() << "\n";
}

template <class T>
T* child(QWidget* w, const char* name) {
  return w->findChild<T*>(QString::fromLatin1(name));
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  if (argc < 3) {
    std::cerr << "usage: lignara_screenshots FOLDER WIDTH\n";
    return 2;
  }
  const fs::path out = argv[1];
  const std::string width = argv[2];
  const fs::path work = fs::temp_directory_path() / "lignara_screenshots";
  fs::remove_all(work);
  fs::create_directories(work);
  QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, q(work / "settings"));
  fs::copy(fs::path(LIGNARA_EXAMPLES_DIR), work / "examples", fs::copy_options::recursive);
  const fs::path demo = work / "examples" / "demo";
  replace_line(demo / "demo.par", 5, " 4.5991   1 T1   - Minimum temperature for tree growth");
  replace_line(demo / "demo.par", 17, "227.8451  13 lr   - Root depth");
  replace_line(demo / "demo.par", 22, "  0.2130  18 W2   - Lower end of range of optimal soil moisture");

  lignara::test::FakeDialogs dialogs;
  lignara::TGraphform graph;
  lignara::TMainform main(graph, dialogs);
  main.show();
  settle();
  const auto fill = [&](const fs::path& par, const fs::path& climate, const fs::path& crn,
                        const char* latitude, int first_month) {
    child<QLineEdit>(&main, "Edit1")->setText(q(par));
    child<QLineEdit>(&main, "Edit2")->setText(q(climate));
    child<QLineEdit>(&main, "Edit5")->setText(q(crn));
    child<QLineEdit>(&main, "Edit7")->setText(QString::fromLatin1(latitude));
    child<QLineEdit>(&main, "Edit8")->setText(QStringLiteral("2005"));
    child<QComboBox>(&main, "ComboGrowthStart")->setCurrentIndex(first_month - 1);
  };
  fill(demo / "demo.par", demo / "climate" / "demo1961.cli", demo / "demo.crn", "56.0", 1);
  main.Button7Click();
  main.Button7Click();  // twice: the values between the steps stay
  save_screen(out / ("window-open-data-" + width + ".png"));
  child<QTabWidget>(&main, "PageControl1")->setCurrentIndex(1);
  save_screen(out / ("window-exact-values-" + width + ".png"));

  // Out of the main window again: beside it, never over its commands.
  if (main.charts_docked()) {
    main.dock_charts(false);
    child<QTabWidget>(&main, "PageControl1")->setCurrentIndex(0);
    save_screen(out / ("window-undocked-" + width + ".png"));
    main.dock_charts(true);
  }
  // A fit with an ensemble: its periods shaded and its band on the index chart, the
  // statistics on it, on screen and as a figure one column wide.
  child<QTabWidget>(&main, "PageControl1")->setCurrentIndex(1);
  child<QSpinBox>(&main, "FitEvaluations")->setValue(600);
  child<QCheckBox>(&main, "FitEnsemble")->setChecked(true);
  child<QSpinBox>(&main, "FitEnsembleSize")->setValue(4);
  main.FitClick();
  while (main.fit_running()) settle();
  settle();
  child<QCheckBox>(&graph, "StatisticsOnChart")->setChecked(true);
  graph.pages()->setCurrentIndex(lignara::TGraphform::index_page);
  save_widget(&graph, out / ("view-ensemble-band-" + width + ".png"));
  graph.save_chart(lignara::TGraphform::index_page, out / "figure-index-85mm.png",
                   QSize(lignara::ui::pixels_of_mm(85, 300), lignara::ui::pixels_of_mm(60, 300)),
                   300);
  std::cout << (out / "figure-index-85mm.png").string() << "\n";
  child<QCheckBox>(&graph, "StatisticsOnChart")->setChecked(false);
  child<QScrollArea>(&main, "SliderScroll")->ensureWidgetVisible(child<QWidget>(&main, "FitPanel"));
  graph.pages()->setCurrentIndex(lignara::TGraphform::sensitivity_page);
  save_screen(out / ("window-fit-panel-" + width + ".png"));
  graph.pages()->setCurrentIndex(lignara::TGraphform::index_page);

  graph.daily_view()->select_year(1969);
  graph.pages()->setCurrentIndex(lignara::TGraphform::daily_page);
  save_widget(&graph, out / ("view-daily-release-" + width + ".png"));

  const fs::path south = work / "examples" / "southern";
  fill(south / "southern.par", south / "southern.csv", south / "southern.crn", "-56", 7);
  main.Button7Click();
  graph.pages()->setCurrentIndex(lignara::TGraphform::rate_page);
  save_widget(&graph, out / ("view-rates-july-" + width + ".png"));
  graph.daily_view()->select_year(1975);
  graph.pages()->setCurrentIndex(lignara::TGraphform::daily_page);
  save_widget(&graph, out / ("view-daily-july-" + width + ".png"));
  fs::remove_all(work);
  return 0;
}
