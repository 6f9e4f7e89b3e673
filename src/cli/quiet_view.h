#pragma once
// The windows of a batch run: no chart is drawn, the statistics labels are kept for the
// report, and message boxes and warnings go to the error stream.

#include <array>
#include <iosfwd>
#include <string>

#include "view/run_view.h"

namespace lignara {

class QuietView final : public RunView {
 public:
  explicit QuietView(std::ostream& messages) : messages_(messages) {}

  void show_chart_window() override {}
  void set_label(StatLabel label, std::string_view text, Rgb colour) override;
  // The text alone: the box's title would only stand before the message on a terminal.
  void message_box(std::string_view text, std::string_view title) override;
  // The text after "Warning: ", so that a log tells it from the message of a run that stopped.
  void warning(std::string_view text) override;

  const std::string& label_text(StatLabel label) const;

 private:
  std::ostream& messages_;
  std::array<std::string, 3> labels_{"Correlation", "synchronicity", "RMSE"};
};

}  // namespace lignara
