#pragma once
// Surfaces and views for runs whose charts nobody looks at: a batch run, a sensitivity
// sweep's preparation. The charts still draw on them, so the same checks run as in the
// desktop program.

#include <string_view>

#include "view/canvas.h"
#include "view/run_view.h"

namespace lignara {

// Draws nothing; has the size it is given.
class BlankCanvas final : public Canvas {
 public:
  BlankCanvas(int width, int height) : width_(width), height_(height) {}
  int width() const override { return width_; }
  int height() const override { return height_; }
  void fill_rect(Rgb, int, int, int, int) override {}
  void set_pen(Rgb, int) override {}
  void line(int, int, int, int) override {}
  void rect_outline(int, int, int, int) override {}
  void set_font_size(int) override {}
  void text(int, int, std::string_view) override {}

 private:
  int width_;
  int height_;
};

// The chart window's surfaces at their design size.
inline constexpr int kDesignChartWidth = 1145;
inline constexpr int kDesignChartHeight = 721;

// Shows nothing at all: labels and message boxes are dropped. For a run whose messages
// have already been shown by the run it repeats.
class SilentView final : public RunView {
 public:
  void show_chart_window() override {}
  Canvas& index_canvas() override { return canvas_; }
  Canvas& rate_canvas() override { return canvas_; }
  void set_label(StatLabel, std::string_view, Rgb) override {}
  void message_box(std::string_view, std::string_view) override {}

 private:
  BlankCanvas canvas_{kDesignChartWidth, kDesignChartHeight};
};

}  // namespace lignara
