#include "ui/plot_view.h"

#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>

#include <cstdlib>

namespace lignara::ui {

namespace {
// How far from a point the pointer may rest and still be on it, in pixels each way.
constexpr int kReach = 6;
}  // namespace

PlotView::PlotView(QWidget* parent)
    : QWidget(parent), canvas_(kChartWidth, kChartHeight) {
  setAttribute(Qt::WA_OpaquePaintEvent);
  setMouseTracking(true);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
  setMinimumSize(200, 150);
  canvas_.on_change([this] { update(); });
}

void PlotView::set_drawing(std::function<void(Canvas&)> draw) {
  draw_ = std::move(draw);
  redraw();
}

void PlotView::redraw() {
  // A tooltip of this view describes what was drawn before: another year, another run.
  if (QToolTip::isVisible() && underMouse()) QToolTip::hideText();
  if (draw_) {
    draw_(canvas_);
  } else {
    canvas_.fill_rect(Rgb::white, 0, 0, canvas_.width(), canvas_.height());
  }
  update();
}

QString PlotView::hover_text(QPoint at) const {
  const PainterCanvas::PointNote* best = nullptr;
  long nearest = 0;
  for (const PainterCanvas::PointNote& n : canvas_.notes()) {
    const long dx = n.x - at.x();
    const long dy = search_ == PointSearch::across ? 0 : n.y - at.y();
    if (std::abs(dx) > kReach || std::abs(dy) > kReach) continue;
    const long d = dx * dx + dy * dy;
    if (best == nullptr || d < nearest) {
      best = &n;
      nearest = d;
    }
  }
  return best == nullptr ? QString() : best->text;
}

void PlotView::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), Qt::white);
  p.drawImage(0, 0, canvas_.image());
}

void PlotView::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // A hidden view learns its size only when it is shown; until then the chart keeps the
  // size it had.
  if (canvas_.width() != width() || canvas_.height() != height()) {
    canvas_.resize(width(), height());
  }
  redraw();
  emit resized(size());
}

void PlotView::mouseMoveEvent(QMouseEvent* event) {
  const QString text = hover_text(event->position().toPoint());
  if (text.isEmpty()) {
    QToolTip::hideText();
  } else {
    QToolTip::showText(event->globalPosition().toPoint(), text, this);
  }
  QWidget::mouseMoveEvent(event);
}

void PlotView::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) emit clicked(event->position().toPoint());
  QWidget::mousePressEvent(event);
}

}  // namespace lignara::ui
