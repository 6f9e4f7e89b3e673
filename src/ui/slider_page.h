#pragma once
// The page "Model Parametrization" of the main window: the 22 parameter sliders in three
// columns of related parameters, each with its caption, a number box for a typed value and
// a reset to the parameter file's value; above them Label4, which names the slider
// released last, and the reset of every slider. Panel1 covers the soil-thaw sliders until
// a run with "Soil Melting" uses them; Panel2 covers the whole page until the first
// "CALCULATION". The page scrolls where the window is too small for it. The window
// connects the controls to its slider handlers.

#include <QString>
#include <QWidget>

#include <array>
#include <vector>

#include "ui/slider_table.h"

class QDoubleSpinBox;
class QLabel;
class QPushButton;
class QToolButton;

namespace lignara::ui {

class TrackBar;

class SliderPage final : public QWidget {
 public:
  explicit SliderPage(QWidget* parent = nullptr);

  // The widget below the slider columns inside the scrolled area: the fit panel's place.
  QWidget* content() const { return content_; }
  // The sliders in kSliders' order, then their number boxes and resets.
  const std::vector<QWidget*>& tab_chain() const { return tab_chain_; }

  // In kSliders' order.
  std::array<TrackBar*, kSliderCount> track_bars{};
  std::array<QLabel*, kSliderCount> captions{};
  std::array<QDoubleSpinBox*, kSliderCount> value_boxes{};
  std::array<QToolButton*, kSliderCount> reset_buttons{};
  QPushButton* reset_all = nullptr;
  QLabel* Label4 = nullptr;
  QWidget* Panel1 = nullptr;
  QWidget* Panel2 = nullptr;

 protected:
  // The covers follow the size of what they cover.
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QWidget* build_slider_cell(std::size_t i, QWidget* parent);

  QWidget* content_ = nullptr;
  std::vector<QWidget*> tab_chain_;
};

// A number box's own tooltip, which an ensemble's interval replaces for a while.
QString value_box_tip();

// The index of a named slider in kSliders.
std::size_t slider_index(std::string_view name);

}  // namespace lignara::ui
