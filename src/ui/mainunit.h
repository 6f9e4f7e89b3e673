#pragma once
// The main window Mainform: the page "Open Data" with the inputs of a run and its
// commands, and the page "Model Parametrization" with the parameter sliders. It owns the
// program's state for the life of the window; the calculation itself is the core's.

#include <QWidget>

#include <array>
#include <exception>
#include <functional>
#include <string_view>
#include <vector>

#include "run/growth.h"
#include "run/program_state.h"
#include "ui/slider_table.h"
#include "ui/window_run_view.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;

namespace lignara {

class TGraphform;

namespace ui {
class Dialogs;
class TrackBar;
}  // namespace ui

class TMainform final : public QWidget {
 public:
  TMainform(TGraphform& graphform, ui::Dialogs& dialogs, QWidget* parent = nullptr);
  ~TMainform() override;

  const ProgramState& state() const { return state_; }

  // The commands of the page "Open Data".
  void Button1Click();   // Browse for the parameter file
  void Button2Click();   // Browse for the climate file of the first year
  void Button5Click();   // Browse for the chronology
  void Button7Click();   // CALCULATION
  void Button8Click();   // SAVE RESULT
  void Button9Click();   // CLEAR ALL
  void Button10Click();  // CLOSE

  // The rerun after a slider release: the outgoing model index is kept for the chart, the
  // whole calculation runs again with the inputs of the last run, and both charts are
  // drawn anew with the previous curve beside the new one.
  void MUP();

  ui::TrackBar* track_bar(std::string_view name) const;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void build_open_data_page(QWidget* page);
  void build_parametrization_page(QWidget* page);
  void set_tab_order();

  // Slider handlers; `i` indexes ui::kSliders.
  void TrackBarChange(std::size_t i);
  void TrackBar2Change();
  void TrackBar3Change();
  void TrackBar4Change();
  void TrackBarKeyUp(std::size_t i);
  void TrackBarMouseUp(std::size_t i);
  void write_caption(std::size_t i, int position);
  void set_position(std::size_t i, int position);
  void position_sliders();

  RunInputs inputs_from_fields() const;
  bool all_fields_empty() const;

  // Runs one event handler to its end. A failure ends the command in progress and is
  // shown in the error box; one raised in a handler nested inside a command (a slider
  // set by the program) is handed on to that command instead.
  void run_handler(const std::function<void()>& handler);

  ProgramState state_;
  ui::Dialogs& dialogs_;
  ui::WindowRunView view_;
  int handler_depth_ = 0;
  std::exception_ptr nested_failure_;

  QTabWidget* PageControl1 = nullptr;
  QLineEdit* Edit1 = nullptr;
  QLineEdit* Edit2 = nullptr;
  QLineEdit* Edit5 = nullptr;
  QLineEdit* Edit7 = nullptr;
  QLineEdit* Edit8 = nullptr;
  QCheckBox* CheckBox1 = nullptr;
  QCheckBox* CheckBox2 = nullptr;
  QPlainTextEdit* Memo1 = nullptr;
  QLabel* Label4 = nullptr;
  QWidget* Panel1 = nullptr;
  QWidget* Panel2 = nullptr;
  std::array<ui::TrackBar*, ui::kSliderCount> track_bars_{};
  std::array<QLabel*, ui::kSliderCount> captions_{};
  std::vector<QWidget*> tab_chain_;
};

}  // namespace lignara
