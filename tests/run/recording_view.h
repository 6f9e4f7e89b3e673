#pragma once
// A RunView that records every call in one ordered list, so that tests can compare exactly
// when a routine showed the chart window, set a label or showed a message box.

#include <string>
#include <string_view>
#include <vector>

#include "charts/recording_canvas.h"
#include "view/run_view.h"

namespace lignara::test {

class RecordingView : public RunView, public CallLog {
 public:
  void show_chart_window() override { calls.push_back(Call::show()); }
  void set_label(StatLabel label, std::string_view text, Rgb colour) override {
    calls.push_back(Call::label_set(label, std::string(text), colour));
  }
  void message_box(std::string_view text, std::string_view title) override {
    Call c;
    c.kind = Call::Kind::message_box;
    c.text = text;
    c.title = title;
    calls.push_back(std::move(c));
  }
  void warning(std::string_view text) override { warnings.emplace_back(text); }

  std::vector<std::string> warnings;  // in the order shown
};

}  // namespace lignara::test
