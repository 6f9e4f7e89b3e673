#pragma once
// How a run reaches the windows. The driver and the statistics know only this interface;
// the Qt windows implement it, the tests record it.

#include <string_view>

#include "view/canvas.h"

namespace lignara {

// The three result labels on the index chart's page of the chart window.
enum class StatLabel {
  Label1,  // correlation coefficient
  Label2,  // synchronicity, in percent
  Label3,  // root mean square error
};

class RunView {
 public:
  virtual ~RunView() = default;

  // Makes the chart window visible and brings it to the front; its active page stays.
  // The window draws the charts of a completed run itself (GRAF, GRAF2, GRAF_RATE), at
  // the size of its pages.
  virtual void show_chart_window() = 0;

  // Sets the caption and the font colour of one of the result labels.
  virtual void set_label(StatLabel label, std::string_view text, Rgb colour) = 0;

  // A modal message box with the buttons OK and Cancel; which one is pressed is not used.
  virtual void message_box(std::string_view text, std::string_view title) = 0;

  // A note for the user that does not stop the run, such as a parameter file whose
  // labels name other slots than their lines hold.
  virtual void warning(std::string_view text) = 0;
};

}  // namespace lignara
