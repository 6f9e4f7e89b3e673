#pragma once
// How a run started from the main window reaches the chart window and the dialogs.

#include "view/run_view.h"

class QWidget;

namespace lignara {
class TGraphform;
}

namespace lignara::ui {

class Dialogs;

class WindowRunView final : public RunView {
 public:
  // `parent` owns the message boxes.
  WindowRunView(TGraphform& charts, Dialogs& dialogs, QWidget* parent)
      : charts_(charts), dialogs_(dialogs), parent_(parent) {}

  void show_chart_window() override;
  Canvas& index_canvas() override;
  Canvas& rate_canvas() override;
  void set_label(StatLabel label, std::string_view text, Rgb colour) override;
  void message_box(std::string_view text, std::string_view title) override;

 private:
  TGraphform& charts_;
  Dialogs& dialogs_;
  QWidget* parent_;
};

}  // namespace lignara::ui
