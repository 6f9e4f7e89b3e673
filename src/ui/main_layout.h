#pragma once
// The controls of the main window's two pages in creation order, which is also their
// stacking order: a later control covers an earlier one, while labels are painted on the
// page itself beneath every control. Positions and sizes are in pixels of the design.
// The sliders' places and ranges are in slider_table.h.

#include <array>
#include <string_view>

namespace lignara::ui {

enum class ControlKind { label, edit, button, check_box, memo, track_bar, panel };

struct ControlSpec {
  ControlKind kind = ControlKind::label;
  std::string_view name;
  int left = 0;
  int top = 0;
  int width = 0;  // sliders: taken from the slider table
  int height = 0;
  std::string_view caption;
  int tab_order = -1;  // -1: the control takes no keyboard focus
};

inline constexpr std::string_view kMainCaption = "Lignara V 1.36";
inline constexpr int kMainLeft = 560;
inline constexpr int kMainTop = 54;
inline constexpr int kMainWidth = 1352;
inline constexpr int kMainHeight = 899;

inline constexpr std::string_view kOpenDataTitle = "Open Data";
inline constexpr std::string_view kParametrizationTitle = "Model Parametrization";

extern const std::array<ControlSpec, 20> kOpenDataPage;
extern const std::array<ControlSpec, 47> kParametrizationPage;

// The notice in Memo1: terms of use and the request to cite the program.
extern const std::string_view kNotice;

// Label4: names the slider released last. Its font is 20 pixels high.
inline constexpr int kLabel4PixelSize = 20;
// Memo1: black Arial, 24 pixels high.
inline constexpr int kNoticePixelSize = 24;

}  // namespace lignara::ui
