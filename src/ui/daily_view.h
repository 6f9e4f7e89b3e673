#pragma once
// The view "Daily course": one year of the last run day by day (charts/daily_course_plot.h):
// when growth started and ended, which response limited it on each day, how the soil
// dried, froze and thawed, with the day's weather below. A selector picks the year; the
// arrow keys step through the years, and a click on a year of the index chart picks it.
// It shows the run's own daily series, not the files.

#include <QWidget>

#include <cstdint>
#include <string>
#include <vector>

#include "model/rara50_days.h"
#include "view/canvas.h"

class QComboBox;

namespace lignara::ui {

class PlotView;

class DailyView final : public QWidget {
  Q_OBJECT

 public:
  explicit DailyView(QWidget* parent = nullptr);

  // The days of every year of a completed run (Evaluation::days). The year shown stays
  // when the run has it, else the first year is shown.
  void show_run(const std::vector<Rara50Days>& days, char decimal_separator);
  // Shows `year` if the run has it; returns whether it does.
  bool select_year(std::int32_t year);
  // The year shown, 0 before a run.
  std::int32_t year() const;
  // The next (+1) or previous (-1) year of the run, as the arrow keys step.
  void step(int direction);

  void draw(Canvas& canvas) const;
  std::string data_csv() const;
  PlotView* plot() const { return plot_; }
  QComboBox* selector() const { return selector_; }

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  const Rara50Days* shown() const;

  QComboBox* selector_ = nullptr;
  PlotView* plot_ = nullptr;
  std::vector<Rara50Days> days_;
  double precipitation_max_ = 0.0;
  char decimal_separator_ = '.';
};

}  // namespace lignara::ui
