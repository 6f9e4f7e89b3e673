#include "ui/track_bar.h"

#include <QKeyEvent>
#include <QMouseEvent>

#include <algorithm>
#include <iterator>

namespace lignara::ui {

TrackBar::TrackBar(QWidget* parent) : QSlider(Qt::Horizontal, parent) {
  setFocusPolicy(Qt::StrongFocus);
  setSingleStep(1);
  setTickPosition(QSlider::TicksBelow);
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

void TrackBar::mouseReleaseEvent(QMouseEvent* event) {
  QSlider::mouseReleaseEvent(event);
  emit mouse_released();
}

}  // namespace lignara::ui
