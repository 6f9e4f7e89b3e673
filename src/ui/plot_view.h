#pragma once
// A chart of the chart window, shown at the size of its place and drawn again whenever
// that changes: the two charts of a run and the views that explain the model (daily
// course, model against chronology, sensitivity). The pointer resting on a point shows
// what the chart said of it; a click is reported with its pixel, for charts whose points
// do something.

#include <QWidget>

#include <functional>

#include "ui/qt_canvas.h"

namespace lignara::ui {

// The size of a chart's place in the chart window's first layout; a chart takes the size
// of its place once the window is laid out.
inline constexpr int kChartWidth = 1145;
inline constexpr int kChartHeight = 721;

// How the pointer finds a point. The run's charts tell their points apart by their year
// or day alone, so the nearest point across is taken at any height; the views put points
// anywhere, so the nearest one is sought in both directions.
enum class PointSearch { around, across };

class PlotView final : public QWidget {
  Q_OBJECT

 public:
  explicit PlotView(QWidget* parent = nullptr);

  // How the chart is drawn on a canvas of any size; called again by redraw() and on every
  // change of size.
  void set_drawing(std::function<void(Canvas&)> draw);
  // Draws the chart again at the size the view last took.
  void redraw();
  void set_point_search(PointSearch search) { search_ = search; }

  const QImageCanvas& canvas() const { return canvas_; }
  // For drawing over the chart until it is drawn again.
  QImageCanvas& canvas() { return canvas_; }
  // The note of the point nearest to `at` within a few pixels, or an empty text.
  QString hover_text(QPoint at) const;

 signals:
  void clicked(QPoint at);
  // The view, and with it the canvas, took a new size.
  void resized(QSize size);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;

 private:
  QImageCanvas canvas_;
  std::function<void(Canvas&)> draw_;
  PointSearch search_ = PointSearch::around;
};

}  // namespace lignara::ui
