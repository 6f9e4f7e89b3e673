#pragma once
// A chart of the views that explain the model (sensitivity, scatter, daily course), shown
// at the size of its place and drawn again whenever that changes. The pointer resting on a
// point shows what the chart said of it; unlike the index chart, whose points are told
// apart by their year alone, these charts put points anywhere, so the nearest point is
// sought in both directions. A click is reported with its pixel, for charts whose points
// do something.

#include <QWidget>

#include <functional>

#include "ui/graphunit.h"

namespace lignara::ui {

class PlotView final : public QWidget {
  Q_OBJECT

 public:
  explicit PlotView(QWidget* parent = nullptr);

  // How the chart is drawn on a canvas of any size; called again by redraw() and on every
  // change of size.
  void set_drawing(std::function<void(Canvas&)> draw);
  void redraw();

  const QImageCanvas& canvas() const { return canvas_; }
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
};

}  // namespace lignara::ui
