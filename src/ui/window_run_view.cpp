#include "ui/window_run_view.h"

#include <QString>

#include <algorithm>
#include <string>

#include <fmt/format.h>

#include "run/program_state.h"
#include "ui/dialogs.h"
#include "ui/graphunit.h"
#include "ui/qt_convert.h"

namespace lignara::ui {

namespace {
std::string with_separator(std::string text, char decimal_separator) {
  std::replace(text.begin(), text.end(), '.', decimal_separator);
  return text;
}
}  // namespace

WindowRunView::WindowRunView(TGraphform& charts, Dialogs& dialogs, QWidget* parent,
                             const ProgramState& state)
    : charts_(charts),
      dialogs_(dialogs),
      parent_(parent),
      state_(state) {}

void WindowRunView::show_chart_window() {
  charts_.show_window();
}

void WindowRunView::set_label(StatLabel label, std::string_view, Rgb colour) {
  // The run has stored its statistics before it sets the labels. Correlation and RMSE
  // with three decimals, synchronicity in percent with one, rounded: the labels of one
  // run line up and read alike from run to run.
  std::string text;
  switch (label) {
    case StatLabel::Label1:
      text = fmt::format("{:.3f}", state_.C_COEF);
      break;
    case StatLabel::Label2:
      text = fmt::format("{:.1f} %", state_.SYNCH);
      break;
    case StatLabel::Label3:
      text = fmt::format("{:.3f}", state_.RMSE);
      break;
  }
  charts_.set_label(label, with_separator(text, state_.decimal_separator),
                    first_comparison_ ? Rgb::black : colour);
}

void WindowRunView::message_box(std::string_view text, std::string_view title) {
  dialogs_.message_box(parent_, to_qstring(text), to_qstring(title), MessageIcon::warning);
}

void WindowRunView::warning(std::string_view text) {
  if (text == last_warning_) return;
  last_warning_ = text;
  dialogs_.message_box(parent_, to_qstring(text), QStringLiteral("Warning"), MessageIcon::warning);
}

}  // namespace lignara::ui
