#include "ui/window_run_view.h"

#include <QString>

#include "ui/dialogs.h"
#include "ui/graphunit.h"

namespace lignara::ui {

namespace {
QString to_qstring(std::string_view s) {
  return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}
}  // namespace

void WindowRunView::show_chart_window() {
  charts_.show_window();
}

Canvas& WindowRunView::index_canvas() {
  return charts_.Image1();
}

Canvas& WindowRunView::rate_canvas() {
  return charts_.Image2();
}

void WindowRunView::set_label(StatLabel label, std::string_view text, Rgb colour) {
  charts_.set_label(label, text, colour);
}

void WindowRunView::message_box(std::string_view text, std::string_view title) {
  dialogs_.message_box(parent_, to_qstring(text), to_qstring(title), MessageIcon::warning);
}

}  // namespace lignara::ui
