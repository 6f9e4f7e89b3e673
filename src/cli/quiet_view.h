#pragma once
// The windows of a batch run: no chart is drawn, the statistics labels are kept for the
// report, and message boxes go to the error stream.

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
  void message_box(std::string_view text, std::string_view title) override;

  const std::string& label_text(StatLabel label) const;

 private:
  std::ostream& messages_;
  std::array<std::string, 3> labels_{"Correlation", "synchronicity", "RMSE"};
};

}  // namespace lignara
