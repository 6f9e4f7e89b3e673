#pragma once
// How a run started from the main window reaches the chart window and the dialogs.

#include "view/run_view.h"

class QWidget;

namespace lignara {
class TGraphform;
struct ProgramState;
}

namespace lignara::ui {

class Dialogs;

// Where a run draws its charts in the window: nowhere. The chart window draws the series
// of every completed run on plots of its own (graphunit.h) at the size of its pages; the
// run's own drawing only has to meet the same faults, so it gets a surface of the page's
// size that keeps nothing.
class SizedNullCanvas final : public Canvas {
 public:
  explicit SizedNullCanvas(const Canvas& sized_as) : sized_as_(sized_as) {}
  int width() const override { return sized_as_.width(); }
  int height() const override { return sized_as_.height(); }
  void fill_rect(Rgb, int, int, int, int) override {}
  void set_pen(Rgb, int) override {}
  void line(int, int, int, int) override {}
  void rect_outline(int, int, int, int) override {}
  void set_font_size(int) override {}
  void text(int, int, std::string_view) override {}

 private:
  const Canvas& sized_as_;
};

class WindowRunView final : public RunView {
 public:
  // `parent` owns the message boxes. The statistics labels are written from `state`'s
  // statistics, each with a fixed number of decimals.
  WindowRunView(TGraphform& charts, Dialogs& dialogs, QWidget* parent, const ProgramState& state);

  void show_chart_window() override;
  Canvas& index_canvas() override;
  Canvas& rate_canvas() override;
  void set_label(StatLabel label, std::string_view text, Rgb colour) override;
  void message_box(std::string_view text, std::string_view title) override;

  // Whether the next comparison has nothing before it to be coloured against, as after
  // "CALCULATION": its labels are black.
  void set_first_comparison(bool first) { first_comparison_ = first; }

 private:
  TGraphform& charts_;
  Dialogs& dialogs_;
  QWidget* parent_;
  const ProgramState& state_;
  SizedNullCanvas index_;
  SizedNullCanvas rate_;
  bool first_comparison_ = false;
};

}  // namespace lignara::ui
