#pragma once
// What the main window's two pages hold, as plain data: the input rows of "Open Data"
// with their captions and file filters, the commands, the captions the slider labels show
// at program start, the slider columns of "Model Parametrization" and the notice. The
// pages arrange these with layouts that follow the window's size; the sliders' ranges and
// captions after a change are in slider_table.h.

#include <array>
#include <string_view>

namespace lignara::ui {

inline constexpr std::string_view kMainCaption = "Lignara V 1.36";
// The main window's size when it first opens, if the screen has room for it.
inline constexpr int kMainWidth = 960;
inline constexpr int kMainHeight = 860;
// Where the screen is too narrow for that and a chart window of kChartRoom pixels beside
// it, the main window may shrink to this width to make room.
inline constexpr int kMainNarrowWidth = 780;
inline constexpr int kChartRoom = 560;
// On a screen narrower than this the charts start docked beside the pages.
inline constexpr int kDockBelowWidth = 1600;

inline constexpr std::string_view kOpenDataTitle = "Open Data";
inline constexpr std::string_view kParametrizationTitle = "Model Parametrization";

// One labelled input of "Open Data": a caption, a field and, for a file, a Browse button
// with the file dialog's filter. A new input is one more row of this table (and, if the
// run reads it, one more field of RunInputs).
struct InputRow {
  std::string_view label;    // "Label1"
  std::string_view caption;  // "File of Paramteres (e.g. rara50.par)"
  std::string_view edit;     // "Edit1"
  std::string_view button;   // "Button1", or empty for a typed value
  std::string_view filter;   // the file dialog's own filter; "All files (*)" is added
  std::string_view key;      // the name under which the input is remembered
};
extern const std::array<InputRow, 7> kInputRows;

// The choice of chronology in a file holding several (a Tucson file with its standard,
// residual and arstan versions), below the input rows; the first entry, empty, stands for
// the file's first chronology.
inline constexpr std::string_view kSeriesCaption =
    "Chronology series (a Tucson file holding several; empty: the first)";

// The month each model year starts in: January for calendar years, July for the growth
// years of a southern site (July to June, each ring dated by the year growth starts in).
inline constexpr std::string_view kGrowthStartCaption = "Growth year starts in";

// The commands of "Open Data", two by two.
struct CommandButton {
  std::string_view name;
  std::string_view caption;
};
extern const std::array<CommandButton, 4> kCommands;

// A label of "Model Parametrization" and its caption at program start.
struct StartCaption {
  std::string_view label;
  std::string_view caption;
};
// The labels that carry the slider captions, in kSliders' order, then Label4.
extern const std::array<StartCaption, 23> kStartCaptions;

// The sliders of "Model Parametrization" by column, each column under a heading; the
// sliders of soil thaw and the solar slider form a group of their own, covered by Panel1
// until a run with "Soil Melting".
struct SliderColumn {
  std::string_view heading;
  std::array<std::string_view, 8> sliders;  // empty names end the column
};
extern const std::array<SliderColumn, 3> kSliderColumns;
inline constexpr std::string_view kSoilMeltingHeading = "Soil Melting";
extern const std::array<std::string_view, 4> kSoilMeltingSliders;

// The notice in Memo1: terms of use and the request to cite the program.
extern const std::string_view kNotice;

// Label4: names the slider released last. Its font is 20 pixels high.
inline constexpr int kLabel4PixelSize = 20;

}  // namespace lignara::ui
