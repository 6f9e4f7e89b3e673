#pragma once
// How a run started from the main window reaches the chart window and the dialogs.

#include <string>

#include "view/run_view.h"

class QWidget;

namespace lignara {
class TGraphform;
struct ProgramState;
}

namespace lignara::ui {

class Dialogs;

class WindowRunView final : public RunView {
 public:
  // `parent` owns the message boxes. The statistics labels are written from `state`'s
  // statistics, each with a fixed number of decimals.
  WindowRunView(TGraphform& charts, Dialogs& dialogs, QWidget* parent, const ProgramState& state);

  // The window draws the charts of every completed run itself (TGraphform::show_run).
  void show_chart_window() override;
  void set_label(StatLabel label, std::string_view text, Rgb colour) override;
  void message_box(std::string_view text, std::string_view title) override;
  // A warning box; a slider's rerun from the same file does not show the same one again.
  void warning(std::string_view text) override;

  // Whether the next comparison has nothing before it to be coloured against, as after
  // "CALCULATION": its labels are black.
  void set_first_comparison(bool first) { first_comparison_ = first; }

 private:
  TGraphform& charts_;
  Dialogs& dialogs_;
  QWidget* parent_;
  const ProgramState& state_;
  bool first_comparison_ = false;
  std::string last_warning_;
};

}  // namespace lignara::ui
