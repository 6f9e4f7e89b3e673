#include "ui/wheel_guard.h"

#include <QAbstractScrollArea>
#include <QAbstractSlider>
#include <QCoreApplication>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QEvent>
#include <QObject>
#include <QWheelEvent>
#include <QWidget>

namespace lignara::ui {

namespace {

class WheelGuard final : public QObject {
 public:
  using QObject::QObject;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::Wheel) return false;
    auto* widget = qobject_cast<QWidget*>(watched);
    if (widget == nullptr || widget->hasFocus()) return false;
    // The turn goes to the scroll area around the control, as if the pointer rested on
    // the page between the controls.
    auto* turn = static_cast<QWheelEvent*>(event);
    if (QAbstractScrollArea* area = scroll_area_of(widget)) {
      QWidget* viewport = area->viewport();
      const QPointF at = viewport->mapFromGlobal(turn->globalPosition());
      QWheelEvent passed(at, turn->globalPosition(), turn->pixelDelta(), turn->angleDelta(),
                         turn->buttons(), turn->modifiers(), turn->phase(), turn->inverted(),
                         turn->source());
      QCoreApplication::sendEvent(viewport, &passed);
    }
    return true;
  }

 private:
  static QAbstractScrollArea* scroll_area_of(QWidget* w) {
    for (QWidget* p = w->parentWidget(); p != nullptr; p = p->parentWidget()) {
      if (auto* area = qobject_cast<QAbstractScrollArea*>(p)) return area;
    }
    return nullptr;
  }
};

bool takes_values(const QWidget* w) {
  return qobject_cast<const QAbstractSpinBox*>(w) != nullptr ||
         qobject_cast<const QComboBox*>(w) != nullptr ||
         qobject_cast<const QAbstractSlider*>(w) != nullptr;
}

}  // namespace

void guard_wheel(QWidget* root) {
  auto* guard = new WheelGuard(root);
  for (QWidget* w : root->findChildren<QWidget*>()) {
    // A scroll bar's wheel is the scrolling itself.
    if (!takes_values(w) || w->inherits("QScrollBar")) continue;
    w->installEventFilter(guard);
    w->setFocusPolicy(Qt::StrongFocus);
  }
}

}  // namespace lignara::ui
