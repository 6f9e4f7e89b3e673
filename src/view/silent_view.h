#pragma once
// A view for runs whose results nobody looks at, such as a sensitivity sweep's
// preparation.

#include <string_view>

#include "view/run_view.h"

namespace lignara {

// Shows nothing at all: labels, message boxes and warnings are dropped. For a run whose
// messages have already been shown by the run it repeats.
class SilentView final : public RunView {
 public:
  void show_chart_window() override {}
  void set_label(StatLabel, std::string_view, Rgb) override {}
  void message_box(std::string_view, std::string_view) override {}
  void warning(std::string_view) override {}
};

}  // namespace lignara
