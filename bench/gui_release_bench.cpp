// Release to redraw: what a slider release costs on the demo site, the full rerun of 44
// years with both result files (MUP) and the repaint of the chart window that follows.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QSettings>
#include <QLineEdit>

#include <filesystem>

#include "ui/graphunit.h"
#include "test_paths.h"
#include "ui/dialogs.h"
#include "ui/mainunit.h"

namespace {

namespace fs = std::filesystem;

// Dialogs that never wait for anybody; a message during the benchmark is a failure.
class SilentDialogs final : public lignara::ui::Dialogs {
 public:
  bool shown = false;
  QString open_file(QWidget*, const QString&) override { return {}; }
  QString save_file(QWidget*, const QString&, const QString&, const QString&) override {
    return {};
  }
  void message_box(QWidget*, const QString&, const QString&, lignara::ui::MessageIcon) override {
    shown = true;
  }
  void error_box(QWidget*, const QString&) override { shown = true; }
};

QApplication& application() {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  static int argc = 1;
  static char name[] = "gui_release_bench";
  static char* argv[] = {name, nullptr};
  static QApplication app(argc, argv);
  // The window remembers its inputs; the benchmark's must not become the user's.
  static const bool settings_moved = [] {
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope,
                       QString::fromStdString((fs::temp_directory_path() /
                                               "lignara_gui_release_bench_settings")
                                                  .string()));
    return true;
  }();
  (void)settings_moved;
  return app;
}

void BM_SliderReleaseRerun(benchmark::State& state) {
  application();
  const fs::path site =
      fs::temp_directory_path() /
      ("lignara_gui_release_bench_" + std::to_string(QCoreApplication::applicationPid()));
  fs::remove_all(site);
  fs::copy(fs::path(LIGNARA_EXAMPLES_DIR) / "demo", site, fs::copy_options::recursive);

  SilentDialogs dialogs;
  lignara::TGraphform graph;
  lignara::TMainform form(graph, dialogs);
  form.show();
  const auto set = [&form](const char* name, const fs::path& text) {
    form.findChild<QLineEdit*>(QString::fromLatin1(name))
        ->setText(QString::fromStdString(text.string()));
  };
  set("Edit1", site / "demo.par");
  set("Edit2", site / "climate" / "demo1961.cli");
  set("Edit5", site / "demo.crn");
  set("Edit7", "56.0");
  set("Edit8", "2005");
  form.Button7Click();
  QCoreApplication::processEvents();

  for (auto _ : state) {
    form.MUP();
    QCoreApplication::processEvents();  // the chart window repaints from its bitmaps
  }
  if (dialogs.shown || form.state().NUM != 44) state.SkipWithError("the demo run failed");
  fs::remove_all(site);
}
BENCHMARK(BM_SliderReleaseRerun)->Unit(benchmark::kMillisecond);

}  // namespace
