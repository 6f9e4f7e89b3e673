#pragma once
// The chart window Graphform: the two charts of a run, each drawn at the size of its page
// and drawn again whenever the page changes size, with the three statistics over the index
// chart; the views that explain the model (daily course, model against chronology,
// sensitivity, run history); and the commands that save the chart of any page as PNG,
// SVG or PDF, save the series behind it as CSV or copy it to the clipboard.

#include <QImage>
#include <QWidget>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/array1.h"
#include "charts/index_chart.h"
#include "charts/index_plot.h"
#include "view/canvas.h"
#include "view/run_view.h"

class QCheckBox;
class QLabel;
class QPainter;
class QPaintDevice;
class QSpinBox;
class QTabWidget;

namespace lignara {

namespace ui {
class Dialogs;
class DailyView;
class HistoryView;
class ScatterView;
class SensitivityView;
}  // namespace ui

// A Canvas over a QPainter. No antialiasing: every line, outline and fill lands on whole
// pixels exactly where the chart put it. Texts are black whatever the pen.
class PainterCanvas : public Canvas {
 public:
  void fill_rect(Rgb colour, int x1, int y1, int x2, int y2) override;
  void set_pen(Rgb colour, int width) override;
  void line(int x1, int y1, int x2, int y2) override;
  void rect_outline(int x1, int y1, int x2, int y2) override;
  void set_font_size(int points) override;
  void text(int x, int y, std::string_view text) override;
  void set_line_style(LineStyle style) override;
  void describe_point(int x, int y, std::string_view text) override;

  // What the chart said of its points, for the pointer.
  struct PointNote {
    int x = 0;
    int y = 0;
    QString text;
  };
  const std::vector<PointNote>& notes() const { return notes_; }
  // The note of the point nearest to `at` within a few pixels across, or an empty text.
  QString note_at(QPoint at) const;

 protected:
  // The painter to draw with, set up for this canvas' pen and font.
  virtual QPainter& painter() = 0;
  virtual QPaintDevice& device() = 0;
  void set_up(QPainter& p) const;
  virtual void changed() {}
  void clear_notes() { notes_.clear(); }

 private:
  Rgb pen_colour_ = Rgb::black;
  int pen_width_ = 1;
  LineStyle line_style_ = LineStyle::solid;
  int font_points_ = 8;
  std::vector<PointNote> notes_;
};

// A Canvas over a QImage that keeps what was drawn. The painter stays open between drawing
// calls (a chart is a few thousand of them) and is closed whenever the bitmap is read.
class QImageCanvas final : public PainterCanvas {
 public:
  QImageCanvas(int width, int height);
  ~QImageCanvas() override;
  QImageCanvas(const QImageCanvas&) = delete;
  QImageCanvas& operator=(const QImageCanvas&) = delete;

  int width() const override;
  int height() const override;

  // A new white bitmap of that size; what was drawn is gone.
  void resize(int width, int height);

  // The bitmap with everything drawn so far.
  const QImage& image() const;
  // Called after every drawing call, so that the widget showing the bitmap repaints.
  void on_change(std::function<void()> callback) { changed_ = std::move(callback); }

 protected:
  QPainter& painter() override;
  QPaintDevice& device() override;
  void changed() override;

 private:
  void end_painting() const;

  mutable QImage image_;
  mutable std::unique_ptr<QPainter> painter_;
  std::function<void()> changed_;
};

// Shows one canvas filling its place; the owner redraws the chart when the place changes
// size. The pointer resting on a point shows what the chart said of it.
class ImageView final : public QWidget {
 public:
  ImageView(QImageCanvas& canvas, QWidget* parent);

  // Called with the new size whenever the view changes size.
  void on_resize(std::function<void(QSize)> callback) { resized_ = std::move(callback); }
  // What the pointer at `at` shows: the note of the point nearest to it, or nothing.
  QString hover_text(QPoint at) const { return canvas_.note_at(at); }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;

 private:
  QImageCanvas& canvas_;
  std::function<void(QSize)> resized_;
};

// The series of the last completed run, as the charts draw them.
struct IndexSeries {
  std::int32_t N = 0;
  INTEGER100 years;
  REAL100 model;
  REAL100 chronology;
  // After a slider rerun: the previous run's model index, and the curve the scale takes in.
  bool with_previous = false;
  REAL100 previous;
  REAL100 previous_scale;
  char decimal_separator = '.';
};

struct RateSeries {
  ARRAY366 soil;         // GRW
  ARRAY366 temperature;  // GRT
};

class TGraphform final : public QWidget {
 public:
  // The page size of the window's first layout; the charts follow the page afterwards.
  static constexpr int kImageWidth = 1145;
  static constexpr int kImageHeight = 721;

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
  // Later it stays where it is; a window that would cover the widget `keep_clear` names
  // (the slider being moved) is raised behind the companion.
  void show_window();
  void set_companion(QWidget* companion) { companion_ = companion; }
  void set_dialogs(ui::Dialogs* dialogs) { dialogs_ = dialogs; }

  QImageCanvas& Image1() { return image1_; }
  QImageCanvas& Image2() { return image2_; }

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
  // A model index that is no run's yet (the best set of a running fit), drawn over the
  // index chart until the charts are drawn again.
  void show_preview(const IndexSeries& index);
  // Both charts drawn again from the kept series, over whatever was drawn since.
  void redraw_all();
  // After a run that stopped: the charts stay those of the last completed run, and the
  // window says so.
  void show_failed_run();

  // Draws the chart of a page on any canvas, at the canvas' size.
  void draw(Page page, Canvas& canvas) const;
  // Whether each point's value is written beside it ("Show values").
  bool show_values() const;

  // The chart of a page in a file whose extension (png, svg, pdf) names the format, at
  // `size` pixels (96 per inch). Throws FileError when it cannot be written.
  void save_chart(Page page, const std::filesystem::path& file, QSize size) const;
  // The series behind the chart of a page as CSV (comma-separated, point decimals).
  void save_data(Page page, const std::filesystem::path& file) const;
  std::string data_csv(Page page) const;
  // The chart of a page, as shown, on the clipboard.
  void copy_chart(Page page) const;
  // The size a saved chart gets: the size shown, or the one typed in the export row.
  QSize export_size(Page page) const;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void place_on_screen();
  void fit_on_screen();
  void redraw(Page page);
  void save_chart_clicked();
  void save_data_clicked();
  void run_command(const std::function<void()>& command);
  QImageCanvas& canvas(Page page) { return page == index_page ? image1_ : image2_; }
  // The size of what a page shows, which a saved chart takes by default.
  QSize shown_size(Page page) const;

  QImageCanvas image1_;
  QImageCanvas image2_;
  ImageView* view1_ = nullptr;
  ImageView* view2_ = nullptr;
  QTabWidget* PageControl1 = nullptr;
  QLabel* Label1 = nullptr;
  QLabel* Label2 = nullptr;
  QLabel* Label3 = nullptr;
  QLabel* stale_notice_ = nullptr;
  ui::SensitivityView* sensitivity_ = nullptr;
  ui::HistoryView* history_ = nullptr;
  ui::ScatterView* scatter_ = nullptr;
  ui::DailyView* daily_ = nullptr;
  QCheckBox* show_values_ = nullptr;
  QCheckBox* size_as_shown_ = nullptr;
  QSpinBox* export_width_ = nullptr;
  QSpinBox* export_height_ = nullptr;
  QWidget* companion_ = nullptr;
  ui::Dialogs* dialogs_ = nullptr;
  bool placed_ = false;
  bool has_run_ = false;
  IndexSeries index_;
  RateSeries rate_;
};

}  // namespace lignara
