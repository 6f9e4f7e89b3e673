#include "ui/track_bar.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QTimer>
#include <QWheelEvent>

#include <algorithm>
#include <iterator>

namespace lignara::ui {

TrackBar::TrackBar(QWidget* parent) : QSlider(Qt::Horizontal, parent) {
  setFocusPolicy(Qt::StrongFocus);
  setSingleStep(1);
  setTickPosition(QSlider::TicksBelow);
  wheel_timer_ = new QTimer(this);
  wheel_timer_->setSingleShot(true);
  wheel_timer_->setInterval(kWheelSettleMilliseconds);
  connect(wheel_timer_, &QTimer::timeout, this, &TrackBar::wheel_settled);
}

void TrackBar::set_range(int min, int max) {
  setRange(min, max);
  // Ticks on round steps at least 6 pixels apart.
  constexpr int kSteps[] = {1, 2, 5, 10, 20, 25, 50, 100};
  const int span = std::max(1, max - min);
  int interval = kSteps[std::size(kSteps) - 1];
  for (int step : kSteps) {
    if (width() * step >= 6 * span) {
      interval = step;
      break;
    }
  }
  setTickInterval(interval);
}

void TrackBar::keyReleaseEvent(QKeyEvent* event) {
  QSlider::keyReleaseEvent(event);
  if (!event->isAutoRepeat()) emit key_released();
}

void TrackBar::wheelEvent(QWheelEvent* event) {
  const int before = value();
  QSlider::wheelEvent(event);
  // Every notch starts the wait anew; a notch at the end of the range moves nothing.
  if (value() != before || wheel_timer_->isActive()) wheel_timer_->start();
}

void TrackBar::mouseReleaseEvent(QMouseEvent* event) {
  QSlider::mouseReleaseEvent(event);
  emit mouse_released();
}

}  // namespace lignara::ui
