#pragma once
// The core's texts and colours as Qt takes them: texts are UTF-8 throughout the core.

#include <QColor>
#include <QString>

#include <string_view>

#include "view/canvas.h"

namespace lignara::ui {

inline QString to_qstring(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

inline QColor to_qcolor(Rgb c) {
  return QColor(c.r, c.g, c.b);
}

}  // namespace lignara::ui
