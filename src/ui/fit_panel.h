#pragma once
// The fit panel closes the page "Model Parametrization": FIT searches the ticked sliders
// for the best correlation over the calibration years, on a worker thread, starting from
// the inputs and the set of the last completed run, exactly as lignara-fit starts
// (fit/fit_start.h). While it searches, the panel shows its progress and the index chart
// the model index of the best set so far; Cancel ends the search early and keeps its best
// set. When the search has ended, the window gives the sliders the fitted values and runs
// "CALCULATION"; the panel then shows what the fit is worth, as lignara-fit judges it
// (fit/fit_assessment.h): the statistics of that run over the calibration years, the
// verification years and all years, the climate baseline beside them, and the warnings.
// A search the data cannot carry (too small a budget, too few calibration years for the
// free sliders, more ensemble members than the calibration years can resample) is refused
// before it starts, as lignara-fit refuses it.
//
// With "Ensemble of N" ticked, the worker thread goes on after the search to fit N members
// on moving-block resamples of the calibration years (fit/ensemble.h), as lignara-fit
// --ensemble does; the progress bar covers both, and Cancel stops either. The panel then
// adds the members' verification r and the sliders the data do not determine; the window
// shows the ensemble's band and intervals while it runs the fitted set.

#include <QGroupBox>

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "charts/index_plot.h"
#include "fit/ensemble.h"
#include "fit/fit_assessment.h"
#include "fit/free_parameters.h"
#include "fit/periods.h"
#include "run/program_state.h"
#include "run/site.h"
#include "ui/slider_table.h"
#include "view/run_view.h"

class QCheckBox;
class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QSpinBox;
class QTimer;

namespace lignara {

class TGraphform;

namespace ui {

// A message of the fit's shared steps in the panel's words: the command-line options it
// names become the panel's controls (--calibrate the calibration years fields, --free the
// Free boxes), and a slider variable ("P3_TB") the name its Free box shows ("T3").
std::string in_panel_words(std::string text);

// The name a slider variable's Free box shows ("T3" for "P3_TB").
std::string free_box_name(const SliderBinding& binding);

// What an ensemble of `members` fits says of one parameter, with its values written as
// its number box `box` writes them: "Ensemble of 8: median 12.18, 5-95 % 9.4 to 15.02 °C",
// and whether the data leave it open.
// The band of an ensemble's model indices over the N years of its site, named for the
// index chart's legend.
IndexBand ensemble_band(const Ensemble& e, std::int32_t N);

QString ensemble_tip(const QDoubleSpinBox& box, const EnsembleParameter& p, std::size_t members);

class FitPanel final : public QGroupBox {
  Q_OBJECT

 public:
  FitPanel(TGraphform& graphform, QWidget* parent = nullptr);
  ~FitPanel() override;

  QPushButton* fit_button() const { return fit_button_; }
  QPushButton* cancel_button() const { return fit_cancel_; }
  bool running() const { return job_ != nullptr; }

  // Whether a run has completed, so that its inputs can be fitted.
  void set_ready(bool ready);
  // After a completed "CALCULATION": the free sliders follow a change of "Soil Melting",
  // and the calibration years start as the first half of the processed years.
  void follow_calculation(const ProgramState& state);

  // The inputs changed (another site, another range): what the panel shows of the last
  // fit describes other data, so its status, statistics, ensemble and bar go.
  void clear_results();

  // Starts the search from the last completed run in `state`; inputs it refuses are
  // refused as a run refuses them (messages on `view`, or lignara::Error).
  void start(const ProgramState& state, RunView& view);
  void cancel();
  // Once search_ended has come: the progress bar is full, the controls come back and a
  // failure of the search is thrown. When it found a set, every slider variable in
  // `sliders` takes its value in that set exactly, and the result is true.
  bool end_search(SliderValues& sliders);
  // The run set the last search found, as end_search gave it to the sliders.
  const std::optional<ParameterSet>& fitted_set() const { return fitted_; }
  // The periods of the last search that found a set.
  const std::optional<Periods>& fitted_periods() const { return periods_; }
  // The ensemble fitted around that set, when "Ensemble of N" was ticked and it ran to
  // its end.
  const std::optional<Ensemble>& ensemble() const { return ensemble_; }
  QCheckBox* ensemble_box() const { return ensemble_on_; }
  QSpinBox* ensemble_size_box() const { return ensemble_size_; }
  // What the run of the fitted set in `state` is worth: its statistics over the periods of
  // the search beside the climate baseline's, and the fit's warnings.
  void show_statistics(const ProgramState& state);

 signals:
  // A search started (true) or ended (false): a new "CALCULATION" would change the inputs
  // the running search fits.
  void running_changed(bool running);
  // The worker thread has ended; end_search collects its result.
  void search_ended();

 private:
  struct Job;

  void default_free_sliders(bool soil_melting);
  std::vector<FreeParameter> free_sliders() const;
  void enable_controls(bool enabled);
  void show_progress();
  void draw_preview();

  TGraphform& graphform_;
  bool ready_ = false;
  QLineEdit* first_year_ = nullptr;
  QLineEdit* last_year_ = nullptr;
  QSpinBox* evaluations_ = nullptr;
  QCheckBox* ensemble_on_ = nullptr;
  QSpinBox* ensemble_size_ = nullptr;
  std::array<QCheckBox*, kSliderCount> free_{};
  int free_defaults_ = -1;  // the K1 the free sliders were last defaulted for
  QPushButton* fit_button_ = nullptr;
  QPushButton* fit_cancel_ = nullptr;
  QProgressBar* progress_ = nullptr;
  QLabel* status_ = nullptr;
  QLabel* statistics_ = nullptr;
  QLabel* ensemble_summary_ = nullptr;
  QTimer* timer_ = nullptr;
  // Of the last search that found a set: its site, periods, and free sliders with their
  // fitted values, which judge the run that follows it.
  std::optional<Site> site_;
  std::optional<Periods> periods_;
  std::vector<FittedValue> fitted_values_;
  std::optional<ParameterSet> fitted_;
  SearchSummary search_;  // how the searches of the last fit agreed
  std::optional<Ensemble> ensemble_;
  // Last member: a running search is stopped and joined before anything it reports to.
  std::unique_ptr<Job> job_;
};

}  // namespace ui
}  // namespace lignara
