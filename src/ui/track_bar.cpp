#include "ui/track_bar.h"

#include <QKeyEvent>
#include <QMouseEvent>

namespace lignara::ui {

TrackBar::TrackBar(QWidget* parent) : QSlider(Qt::Horizontal, parent) {
  setFocusPolicy(Qt::StrongFocus);
  setSingleStep(1);
  setTickPosition(QSlider::TicksBelow);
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
