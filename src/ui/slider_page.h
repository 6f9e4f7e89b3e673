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

class QComboBox;
class QGridLayout;
class QLayout;
class QDoubleSpinBox;
class QLabel;
class QPushButton;
class QToolButton;

namespace lignara::ui {

class TrackBar;

class SliderPage final : public QWidget {
 public:
  explicit SliderPage(QWidget* parent = nullptr);

  // A value typed into box i lies outside the slider's range: the box shows the typed text
  // framed in red and the note says why; nothing runs. Cleared by the next value taken.
  void show_refused(std::size_t i, double typed, char decimal_separator);
  void clear_refused(std::size_t i);

  // The widget below the slider columns inside the scrolled area: the fit panel's place.
  QWidget* content() const { return content_; }
  // The sliders in kSliders' order, then their number boxes and resets.
  const std::vector<QWidget*>& tab_chain() const { return tab_chain_; }

  // In kSliders' order.
  std::array<TrackBar*, kSliderCount> track_bars{};
  std::array<QLabel*, kSliderCount> captions{};
  std::array<QDoubleSpinBox*, kSliderCount> value_boxes{};
  std::array<QToolButton*, kSliderCount> reset_buttons{};
  // Beside each slider: a mark shown while its value differs from the parameter file's.
  std::array<QLabel*, kSliderCount> file_marks{};
  // Below each slider: what became of a typed value, or what the last run did with the
  // slider's value (raised to keep the temperatures in order); hidden when there is none.
  std::array<QLabel*, kSliderCount> notes{};
  QPushButton* reset_all = nullptr;
  // What CALCULATION does with tuned values when it reads another parameter file: ask,
  // use the file's values, or keep the tuned ones (kTunedChoices' order).
  QComboBox* tuned_choice = nullptr;
  QLabel* Label4 = nullptr;
  QWidget* Panel1 = nullptr;
  QWidget* Panel2 = nullptr;

 protected:
  // The covers follow the size of what they cover.
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QWidget* build_slider_cell(std::size_t i, QWidget* parent);
  // The three slider columns side by side, or (narrow) the third below the first two.
  void arrange(bool narrow);

  QGridLayout* columns_ = nullptr;
  std::array<QLayout*, 3> stacks_{};
  QWidget* viewport_ = nullptr;
  bool narrow_ = false;
  int wide_width_ = 0;

  QWidget* content_ = nullptr;
  std::vector<QWidget*> tab_chain_;
};

// A slider's note: `text` in `colour` (an empty text hides it).
void set_note(QLabel* note, const QString& text, bool refusal);

// The choices of SliderPage::tuned_choice, in its order.
enum class TunedChoice { ask = 0, use_file = 1, keep_tuned = 2 };

// A number box's own tooltip, which an ensemble's interval replaces for a while.
QString value_box_tip();

// The index of a named slider in kSliders.
std::size_t slider_index(std::string_view name);

}  // namespace lignara::ui
