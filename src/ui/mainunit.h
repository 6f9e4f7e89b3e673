#pragma once
// The main window Mainform: the page "Open Data" (ui/open_data_page) with the inputs of a
// run and its commands, and the page "Model Parametrization" (ui/slider_page) with the
// parameter sliders and the fit panel (ui/fit_panel). The window holds the commands and the
// slider handlers and owns the program's state for the life of the window; the
// calculation itself is the core's.

#include <QWidget>

#include <array>
#include <cstddef>
#include <exception>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "io/parameter_file.h"
#include "io/parameter_set.h"
#include "run/growth.h"
#include "run/program_state.h"
#include "ui/slider_table.h"
#include "ui/window_run_view.h"

class QCloseEvent;
class QDoubleSpinBox;
class QLabel;
class QSplitter;
class QToolButton;
class QFrame;
class QTabWidget;

namespace lignara {

class TGraphform;

namespace ui {
class Dialogs;
class FitPanel;
class OpenDataPage;
class SliderPage;
class TrackBar;
}  // namespace ui

class TMainform final : public QWidget {
 public:
  TMainform(TGraphform& graphform, ui::Dialogs& dialogs, QWidget* parent = nullptr);
  // Gives a docked chart window back before the window goes: it is not this window's.
  ~TMainform() override;

  // The chart window as a panel beside the pages (on a screen too narrow for two windows
  // side by side) or as a window of its own; the button in the tabs' corner switches.
  void dock_charts(bool docked);
  bool charts_docked() const;
  // Whether the charts dock by themselves when they first appear on a screen narrower
  // than ui::kDockBelowWidth (on by default; window tests that place the chart window
  // themselves turn it off).
  void dock_on_narrow_screens(bool on) { dock_on_narrow_screens_ = on; }
  const ProgramState& state() const { return state_; }

  // The commands of the page "Open Data".
  void Button1Click();   // Browse for the parameter file
  void Button2Click();   // Browse for the climate file of the first year
  void Button5Click();   // Browse for the chronology
  void Button7Click();   // CALCULATION
  void Button8Click();   // SAVE RESULT, only once a run has completed
  // "Save parameters…": the values the last completed run started from (the snowpack and
  // mean growth rate of its parameter file, not the ones it ended with), so that
  // lignara-run of the saved file reproduces the run.
  void save_parameters();
  void Button9Click();   // CLEAR ALL
  void Button10Click();  // CLOSE: asks first about slider changes that were not saved

  // Whether the sliders hold changes that no saved parameter file holds.
  bool unsaved_changes() const { return unsaved_; }

  // A value typed into a slider's number box: the parameter takes exactly that value (the
  // slider the position at or below it) and the model runs again, as after a release. A
  // value outside the slider's range is refused with a message. The value stays exactly
  // what was typed through every later run until that slider is moved.
  void set_typed_value(std::size_t i, double value);
  // The slider back to the value of the last run's parameter file, and the rerun;
  // reset_all_to_file_values does so for every slider at once.
  void reset_to_file_value(std::size_t i);
  // The slider of a slider variable (P1_TB...) to `value`, as a typed value, and the rerun:
  // what a click on a best point of the sensitivity view asks for.
  void move_slider_to(std::string_view name, double value);
  // The run of row `index` of the run history back: its inputs, check boxes and slider
  // values, and the rerun. What picking a row of the history view does.
  void restore_run(int index);
  void reset_all_to_file_values();

  // The rerun after a slider release: the outgoing model index is kept for the chart, the
  // whole calculation runs again with the inputs of the last run, and both charts are
  // drawn anew with the previous curve beside the new one.
  void MUP();

  // The fit panel of the page "Model Parametrization": FIT searches the free sliders for
  // the best correlation over the calibration years, on a worker thread, with the inputs
  // of the last completed run; Cancel ends the search early and keeps its best set. At the
  // end the slider variables take the fitted values exactly, each slider stands at the
  // step nearest its value, and the run is done again as "CALCULATION". Every later run
  // uses the fitted values until their sliders are moved.
  void FitClick();
  void FitCancelClick();
  bool fit_running() const;
  // Whether the runs shown still use the set the last ensemble was fitted around: the
  // chart window draws its band and the number boxes give its intervals until a slider
  // moves away from the fitted values or a run uses other inputs.
  bool ensemble_shown() const { return ensemble_run_.has_value(); }

  // The notice above the pages after a run that did not cover what was asked (empty: none).
  QString run_notice() const;

  ui::TrackBar* track_bar(std::string_view name) const;
  QDoubleSpinBox* value_box(std::string_view name) const;

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  void connect_commands();
  void connect_sliders();
  void set_tab_order();
  void place_on_screen();

  // After every run that completed: what SAVE RESULT saves and the resets go back to, and
  // the charts the chart window keeps. After a slider rerun `replaced_index` is the model
  // index it replaced, which the index chart's scale takes in; null after a calculation.
  void run_completed(const REAL100* replaced_index);
  // After a run that stopped: the chart window says that it shows the last completed run.
  void run_stopped();
  // Runs CALCULATION with `in` (labels black, as nothing is compared before it), then
  // positions the sliders; whether the run completed.
  bool calculate(const RunInputs& in);
  void update_save_button();
  // Before CALCULATION with `in`: when it names another parameter file than the last
  // completed run read and sliders hold values that differ from the new file's, the
  // user's choice (asked once, then remembered on the slider page for the session) says
  // which values the run takes. False when the user cancels the run.
  bool resolve_tuned_values(const RunInputs& in);
  // The marks beside the sliders whose values differ from the parameter file's, and the
  // resets' tooltips naming the file's values.
  void update_file_marks();
  // After a completed run: beside each slider what the run did with its value (a
  // temperature raised to keep the order), and above the pages a run shorter than asked.
  void show_run_notices();
  // Whether slider i's value is the same as `other` as a parameter file stores it.
  bool same_stored(std::size_t i, double a, double b) const;
  bool save_result();
  // Writes `set` as the parameter file the save dialog gave (`chosen`), with the labels of
  // the file named now (after CLEAR ALL, of the last run's); returns its full name.
  QString save_parameter_file(const QString& chosen, const ResultSet& set);
  QString started_set_message(const QString& target) const;
  void rerun_after(std::size_t i);
  void sync_value_boxes();
  double shown_value(std::size_t i) const;
  double file_value(std::size_t i) const;
  // The end of a search: the sliders take the fitted set and the run is done again as
  // "CALCULATION".
  void finish_fit();
  // The ensemble's band and intervals, shown or taken away (ensemble_run_).
  void show_ensemble();
  void drop_ensemble();
  // Whether the last completed run is the fitted run the ensemble belongs to.
  bool run_is_fitted_run() const;

  // Slider handlers; `i` indexes ui::kSliders.
  void TrackBarChange(std::size_t i);
  void TrackBar2Change();
  void TrackBar3Change();
  void TrackBar4Change();
  void TrackBarKeyUp(std::size_t i);
  void TrackBarMouseUp(std::size_t i);
  // Slider i goes one degree above its lower neighbour when it stands below it.
  void keep_above(std::size_t lower, std::size_t i, double lower_value);
  // Slider i's caption: the value in use, and the previous run's in its tooltip.
  void write_caption(std::size_t i);
  void set_position(std::size_t i, int position);
  // After a run or a restore: every slider stands at the step nearest its variable's
  // value, which it keeps exactly.
  void position_sliders();
  // Slider i shows its variable's value, which it keeps exactly: the slider stands at
  // `position` without taking that position's value.
  void show_exact_value(std::size_t i, int position);

  // Runs one event handler to its end. A failure ends the command in progress and is
  // shown in the error box; one raised in a handler nested inside a command (a slider
  // set by the program) is handed on to that command instead.
  void run_handler(const std::function<void()>& handler);

  ProgramState state_;
  TGraphform& graphform_;
  ui::Dialogs& dialogs_;
  ui::WindowRunView view_;

  // The last completed run as SAVE RESULT saves it: the set it used, line 3 of its
  // parameter file, and that file's labels and values, read when the run completed.
  struct CompletedRun {
    ResultSet result;
    ResultSet started;  // as it stood before the run: what "Save parameters…" saves
    std::string FILT;
    std::string parameter_file;  // the file the run read
    RunInputs inputs;
    std::optional<CarriedLabels> labels;
    std::optional<ParameterSet> file_set;
  };
  std::optional<CompletedRun> completed_;
  bool unsaved_ = false;  // a slider changed since the last save
  // Per slider (ui::kSliders' order): its variable holds a value that its position only
  // approximates (read from the file, fitted, typed or restored from the history). The
  // user moving that slider gives it the position's value again.
  std::array<bool, ui::kSliderCount> exact_{};
  // The fitted run an ensemble belongs to, by what made it: its inputs, switches and set.
  struct FittedRun {
    RunInputs inputs;
    std::int32_t K1 = 0;
    std::int32_t MEAN_RATES = 0;
    ResultSet result;
  };
  std::optional<FittedRun> ensemble_run_;
  // The inputs of the last fit: while the runs use them, the view "Model against
  // chronology" tells its calibration years from its verification years.
  std::optional<RunInputs> fitted_inputs_;
  // Whether state_.KURS_OLD holds the model index of a completed run of the site shown,
  // so that the index chart may draw it as the previous run.
  bool previous_valid_ = false;
  int handler_depth_ = 0;
  std::exception_ptr nested_failure_;

  QTabWidget* PageControl1 = nullptr;
  // Below the pages: what the last run did differently from what was asked (shorter).
  QLabel* run_notice_ = nullptr;
  QSplitter* splitter_ = nullptr;  // the pages, and the charts when docked
  QToolButton* dock_button_ = nullptr;
  // Offered once, when the chart window first appears on a screen without room for it
  // beside this one.
  QFrame* dock_hint_ = nullptr;
  bool dock_offered_ = false;
  bool dock_on_narrow_screens_ = true;
  QRect undocked_geometry_;
  QRect undocked_frame_;  // with the window system's frame, which the chart window keeps clear of
  void offer_docking();
  ui::OpenDataPage* open_data_ = nullptr;
  ui::SliderPage* sliders_ = nullptr;
  ui::FitPanel* fit_panel_ = nullptr;
};

}  // namespace lignara
