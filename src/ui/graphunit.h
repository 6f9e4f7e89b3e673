#pragma once
// The chart window Graphform: the two charts of a run, each drawn at the size of its page
// and drawn again whenever the page changes size, with the three statistics over the index
// chart; the views that explain the model (daily course, model against chronology,
// sensitivity, run history); and the commands that save the chart of any page as PNG,
// SVG or PDF, save the series behind it as CSV or copy it to the clipboard
// (chart_export.h).

#include <QWidget>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "io/output_guard.h"
#include "ui/qt_canvas.h"
#include "ui/run_charts.h"
#include "view/canvas.h"
#include "view/run_view.h"

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QSpinBox;
class QTabWidget;
class QVBoxLayout;

namespace lignara {

namespace ui {
class Dialogs;
class DailyView;
class HistoryView;
class PlotView;
class ScatterView;
class SensitivityView;
}  // namespace ui

class TGraphform final : public QWidget {
 public:
  // The pages in the order of their tabs. After the two charts of a run come the views
  // that explain the model.
  enum Page {
    index_page = 0,
    rate_page = 1,
    daily_page = 2,
    scatter_page = 3,
    sensitivity_page = 4,
    history_page = 5,
  };

  explicit TGraphform(QWidget* parent = nullptr);
  ~TGraphform() override;

  // Visible and in front, on whichever page the user left it. The first time it opens
  // entirely on the available screen, beside the companion window where there is room.
  // Later it stays where it is; brought forward over the companion's focused widget (the
  // slider being moved), it puts the companion back on top.
  void show_window();
  // Out of the main window again: the chart window goes beside `main` (the main window's
  // frame as it is being restored, which the window system may not report yet) and shows.
  void show_window_beside(const QRect& main);
  void set_companion(QWidget* companion) { companion_ = companion; }
  // Shown as a panel inside the main window (docked) rather than as a window of its own:
  // then show_window only makes it visible. Undocked it is placed anew as on its first
  // appearance.
  void set_docked(bool docked);
  bool docked() const { return docked_; }
  void set_dialogs(ui::Dialogs* dialogs) { dialogs_ = dialogs; }
  // The files of the last run, which no export may replace.
  void set_run_files(const std::vector<GuardedFile>* files) { run_files_ = files; }

  // The bitmaps the two charts of a run are shown from.
  QImageCanvas& Image1();
  QImageCanvas& Image2();

  // Caption and font colour of one of the statistics labels.
  void set_label(StatLabel label, std::string_view text, Rgb colour);
  QLabel* label(StatLabel label) const;

  QTabWidget* pages() const { return PageControl1; }
  // The view "Sensitivity": the main window starts its sweep after every run and moves a
  // slider when a best point is clicked.
  ui::SensitivityView* sensitivity_view() const { return sensitivity_; }
  // The view "Run history": the main window records every completed run in it and
  // restores the run whose row is picked.
  ui::HistoryView* history_view() const { return history_; }
  // The view "Model against chronology", shown anew after every completed run.
  ui::ScatterView* scatter_view() const { return scatter_; }
  // The view "Daily course", shown anew after every completed run.
  ui::DailyView* daily_view() const { return daily_; }
  // A click at `at` on the index chart: the year whose point lies nearest across, within
  // half a year's step, is shown on the page "Daily course". Returns whether one was.
  bool pick_year_at(QPoint at);

  // The charts of a completed run: kept, so that they can be drawn again at any size, and
  // drawn now. Takes away the notice of a failed run.
  void show_run(const IndexSeries& index, const RateSeries& rate);
  bool has_run() const { return has_run_; }
  // The band of an ensemble behind the model index of the run shown, or none; the index
  // chart is drawn again with it.
  void set_index_band(std::optional<IndexBand> band);
  const std::optional<IndexBand>& index_band() const { return index_.band; }
  // The calibration and verification years the index chart shades, after a fit.
  const std::optional<FitPeriods>& index_periods() const { return index_.periods; }
  // A model index that is no run's yet (the best set of a running fit), drawn over the
  // index chart until the charts are drawn again.
  void show_preview(const IndexSeries& index);
  // Both charts drawn again from the kept series, over whatever was drawn since.
  void redraw_all();
  // After a run that stopped: the charts stay those of the last completed run, and the
  // window says so.
  void show_failed_run();
  // What the last completed run did differently from what was asked (a shorter range),
  // above the pages; empty: nothing.
  void set_run_notice(const QString& text);
  QString run_notice() const;

  // Draws the chart of a page on any canvas, at the canvas' size.
  void draw(Page page, Canvas& canvas) const;
  // Whether each point's value is written beside it ("Show values").
  bool show_values() const;

  // The chart of a page in a file whose extension (png, svg, pdf) names the format, at
  // `size` pixels of `dpi` per inch (chart_export.h). Throws FileError when it cannot be
  // written.
  void save_chart(Page page, const std::filesystem::path& file, QSize size, int dpi = 96) const;
  // The series behind the chart of a page as CSV (comma-separated, point decimals).
  void save_data(Page page, const std::filesystem::path& file) const;
  std::string data_csv(Page page) const;
  // The chart of a page, as shown, on the clipboard.
  void copy_chart(Page page) const;
  // The size a saved chart gets in pixels: the size shown, or the one typed in the size
  // row (in pixels, millimetres or inches), at export_dpi() pixels per inch.
  QSize export_size(Page page) const;
  // 96 for a size shown or typed in pixels; the resolution typed for one in mm or inches.
  int export_dpi() const;
  // Whether r, Sync and RMSE are written on the index chart ("Statistics on the chart").
  bool statistics_on_chart() const;

 private:
  // The index chart's page: the statistics and the values switch above the chart.
  QWidget* make_index_page();
  // The view of a run's chart on `page_widget`, drawing the chart of `page`.
  ui::PlotView* make_run_chart(QWidget* page_widget, const char* name, Page page);
  // The export row and the size row below the pages, with their commands.
  void add_export_rows(QVBoxLayout* layout);
  // Beside `main` (the main window's frame; empty: as the window system reports it).
  void place_on_screen(QRect main = {});
  void fit_on_screen();
  // What a page of a run's chart shows: the chart of the kept series, blank before any run.
  void draw_run_chart(Page page, Canvas& canvas) const;
  // The chart of a run's page drawn again, if there is a run to draw.
  void redraw_run_chart(Page page);
  // The export row offers the size `page` is shown at, when it is the page shown.
  void show_export_size(Page page, QSize size);
  // The size row in another unit: the typed size converted, so that it stays the same.
  void change_export_unit(int unit);
  int export_unit_index_ = 0;
  void save_chart_clicked();
  void save_data_clicked();
  void run_command(const std::function<void()>& command);
  // The size of what a page shows, which a saved chart takes by default.
  QSize shown_size(Page page) const;

  ui::PlotView* view1_ = nullptr;
  ui::PlotView* view2_ = nullptr;
  QTabWidget* PageControl1 = nullptr;
  QLabel* Label1 = nullptr;
  QLabel* Label2 = nullptr;
  QLabel* Label3 = nullptr;
  QLabel* stale_notice_ = nullptr;
  QLabel* run_notice_ = nullptr;
  ui::SensitivityView* sensitivity_ = nullptr;
  ui::HistoryView* history_ = nullptr;
  ui::ScatterView* scatter_ = nullptr;
  ui::DailyView* daily_ = nullptr;
  QCheckBox* show_values_ = nullptr;
  QCheckBox* size_as_shown_ = nullptr;
  QDoubleSpinBox* export_width_ = nullptr;
  QDoubleSpinBox* export_height_ = nullptr;
  QComboBox* export_unit_ = nullptr;  // px, mm, in
  QSpinBox* export_dpi_ = nullptr;
  QCheckBox* statistics_on_chart_ = nullptr;
  QWidget* companion_ = nullptr;
  ui::Dialogs* dialogs_ = nullptr;
  const std::vector<GuardedFile>* run_files_ = nullptr;
  bool placed_ = false;
  bool docked_ = false;
  bool has_run_ = false;
  IndexSeries index_;
  RateSeries rate_;
};

}  // namespace lignara
