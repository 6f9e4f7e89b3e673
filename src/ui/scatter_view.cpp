/*
 * Holds the series of one run and plots the model index against the chronology. show_run() stores
 * the series, fits the line and asks the plot to redraw; the plot calls back draw(), which reads
 * the stored members, so a resize needs nothing from the caller.
 */
#include "ui/scatter_view.h"

#include <QVBoxLayout>

#include <fmt/format.h>

#include "base/error.h"
#include "run/statistics.h"
#include "ui/plot_view.h"

namespace lignara::ui {

ScatterView::ScatterView(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("ScatterView"));
  plot_ = new PlotView(this);
  plot_->setObjectName(QStringLiteral("ScatterPlot"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(plot_, 1);
  // set_drawing() draws at once, so draw() already runs here, with N_ still 0 and no line.
  plot_->set_drawing([this](Canvas& canvas) { draw(canvas); });
}

void ScatterView::show_run(std::int32_t N, const INTEGER100& YEARS, const REAL100& GR_NORM,
                           const REAL100& INI_NORM, char decimal_separator,
                           std::optional<FitPeriods> periods) {
  periods_ = periods;
  N_ = N;
  years_ = YEARS;
  model_ = GR_NORM;
  chronology_ = INI_NORM;
  decimal_separator_ = decimal_separator;
  // Cleared before the fit, so that a throw cannot leave the previous run's line over the new
  // points.
  line_.reset();
  try {
    // The chronology on the model: how much of the chronology's variance the model explains.
    const Regression fit =
        REGRESSION(over(GR_NORM, YearSet::all(N)), over(INI_NORM, YearSet::all(N)));
    line_ = ScatterLine{fit.slope, fit.intercept, fit.r2};
  } catch (const ArithmeticError&) {
    // A series without spread has no line; its points are still shown.
  }
  plot_->redraw();
}

void ScatterView::draw(Canvas& canvas) const {
  draw_scatter_plot(canvas, N_, years_, model_, chronology_, line_, decimal_separator_,
                    periods_ ? &*periods_ : nullptr);
}

std::string ScatterView::data_csv() const {
  std::string csv = "Year,Model index (standardised),Chronology (standardised)\r\n";
  // The series count from 1; before a run N_ is 0 and the header stands alone.
  for (int i = 1; i <= N_; ++i)
    csv += fmt::format("{},{},{}\r\n", years_[i], model_[i], chronology_[i]);
  return csv;
}

}  // namespace lignara::ui
