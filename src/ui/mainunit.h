#pragma once
// The main window Mainform: the page "Open Data" with the inputs of a run and its
// commands, and the page "Model Parametrization" with the parameter sliders. It owns the
// program's state for the life of the window; the calculation itself is the core's.

#include <QWidget>

#include <array>
#include <exception>
#include <functional>
#include <memory>
#include <string_view>
#include <vector>

#include "fit/free_parameters.h"
#include "run/growth.h"
#include "run/program_state.h"
#include "ui/slider_table.h"
#include "ui/window_run_view.h"

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QSpinBox;
class QTabWidget;
class QTimer;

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

  // The fit panel of the page "Model Parametrization": FIT searches the free sliders for
  // the best correlation over the calibration years, on a worker thread, with the inputs
  // of the last completed run; Cancel ends the search early and keeps its best set. At the
  // end the sliders take the fitted values and the run is done again as "CALCULATION".
  void FitClick();
  void FitCancelClick();
  bool fit_running() const { return fit_job_ != nullptr; }

  ui::TrackBar* track_bar(std::string_view name) const;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void build_open_data_page(QWidget* page);
  void build_parametrization_page(QWidget* page);
  void set_tab_order();
  void build_fit_panel(QWidget* page);
  void set_fit_ready(bool ready);
  void default_free_sliders(bool soil_melting);
  std::vector<FreeParameter> free_sliders() const;
  void show_fit_progress();
  void draw_fit_preview();
  void finish_fit();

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

  struct FitJob;
  bool fit_ready_ = false;  // a run has completed, so its inputs can be fitted
  QGroupBox* fit_panel_ = nullptr;
  QLineEdit* fit_first_year_ = nullptr;
  QLineEdit* fit_last_year_ = nullptr;
  QSpinBox* fit_evaluations_ = nullptr;
  std::array<QCheckBox*, ui::kSliderCount> fit_free_{};
  int fit_free_defaults_ = -1;  // the K1 the free sliders were last defaulted for
  QPushButton* fit_button_ = nullptr;
  QPushButton* fit_cancel_ = nullptr;
  QProgressBar* fit_progress_ = nullptr;
  QLabel* fit_status_ = nullptr;
  QLabel* fit_statistics_ = nullptr;
  QTimer* fit_timer_ = nullptr;
  // Last member: a running search is stopped and joined before anything it reports to.
  std::unique_ptr<FitJob> fit_job_;
};

}  // namespace lignara
