#pragma once
// The view "Sensitivity": for every slider parameter the run uses, r over the compared
// years as that parameter sweeps its slider's range with all others held, drawn as small
// plots ranked by how much r can change (charts/sensitivity_plot.h). It tells a scientist
// tuning by hand which sliders matter for the site and where each one's r is best; a click
// on a plot's best point asks for that slider to be moved there and the model run again.
//
// The sweep (run/sensitivity.h) runs on a worker thread after every run, so the sliders
// never wait for it; a newer run stops the sweep in progress and starts its own. While it
// computes, the view says so and keeps showing the last finished sweep.

#include <QString>
#include <QWidget>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "charts/sensitivity_plot.h"
#include "io/parameter_set.h"
#include "run/growth.h"
#include "run/sensitivity.h"
#include "run/site.h"
#include "run/statistics.h"

class QLabel;
class QTimer;

namespace lignara::ui {

class PlotView;

class SensitivityView final : public QWidget {
  Q_OBJECT

 public:
  explicit SensitivityView(QWidget* parent = nullptr);
  // Stops a sweep in progress and waits for its threads.
  ~SensitivityView() override;

  // Starts the sweep of a completed run: its site, the set it evaluated (prepare_run gives
  // both), its mean-rates setting and the years compared. A sweep still running is stopped
  // first; its numbers are never shown.
  void compute(Site site, const ParameterSet& run_set, std::int32_t MEAN_RATES, YearSet years,
               char decimal_separator);
  // The same for a run given by its inputs, slider variables and check boxes, over all its
  // years: the site is loaded on the worker thread too, so that the window's thread, which
  // has just run the model, does not read the files a second time.
  void compute(const RunInputs& inputs, const SliderValues& sliders, std::int32_t K1,
               std::int32_t MEAN_RATES, char decimal_separator);
  // Stops a sweep in progress without starting another (the run it belongs to failed).
  void cancel();
  bool computing() const { return job_ != nullptr; }

  // The last finished sweep (empty before the first), its parameters ranked as drawn.
  const SensitivityTable& table() const { return table_; }
  const std::vector<SweepCurve>& curves() const { return curves_; }
  // Where the last drawing put each plot's best point.
  const std::vector<SweepTarget>& targets() const { return targets_; }
  // The state in words: computing with its progress, or what the chart shows.
  QString status() const;

  // The chart on any canvas, for export; the series behind it as CSV.
  void draw(Canvas& canvas) const;
  std::string data_csv() const;
  PlotView* plot() const { return plot_; }

  // The short name of a slider parameter as the slider page calls it ("T1", "Root depth").
  static std::string caption(const SliderBinding& binding);

 signals:
  // A click on a best point: move the slider of `name` (P1_TB...) to `value` and rerun.
  void move_slider(const QString& name, double value);
  // A sweep has finished (complete or failed) and the chart shows it.
  void finished();

 private:
  struct Job;
  void start(std::unique_ptr<Job> job, char decimal_separator);
  void finish(std::uint64_t generation);
  void show_progress();
  void clicked(QPoint at);

  PlotView* plot_ = nullptr;
  QLabel* status_ = nullptr;
  QTimer* timer_ = nullptr;
  SensitivityTable table_;
  std::vector<SweepCurve> curves_;
  std::vector<SweepTarget> targets_;
  char decimal_separator_ = '.';
  QString finished_text_;
  std::uint64_t generation_ = 0;
  // Last member: a running sweep is stopped and joined before anything it reports to.
  std::unique_ptr<Job> job_;
};

}  // namespace lignara::ui
