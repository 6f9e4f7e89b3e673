#pragma once
// The view "Model against chronology": the standardised model index of every year of the
// last run against the standardised chronology, with the 1:1 line and the regression line
// with its r² (charts/scatter_plot.h). The pointer on a point names its year.

#include <QWidget>

#include <cstdint>
#include <optional>
#include <string>

#include "base/array1.h"
#include "charts/scatter_plot.h"

namespace lignara::ui {

class PlotView;

class ScatterView final : public QWidget {
  Q_OBJECT

 public:
  explicit ScatterView(QWidget* parent = nullptr);

  // The years of a completed run: GR_NORM (model) and INI_NORM (chronology) of YEARS_ARRAY.
  // After a fit with verification years, `periods` tells its calibration and verification
  // years apart.
  void show_run(std::int32_t N, const INTEGER100& YEARS, const REAL100& GR_NORM,
                const REAL100& INI_NORM, char decimal_separator,
                std::optional<FitPeriods> periods = std::nullopt);
  const std::optional<FitPeriods>& periods() const { return periods_; }

  // The regression of the run shown; empty before a run or for a series without spread.
  const std::optional<ScatterLine>& line() const { return line_; }
  void draw(Canvas& canvas) const;
  std::string data_csv() const;
  PlotView* plot() const { return plot_; }

 private:
  PlotView* plot_ = nullptr;
  std::int32_t N_ = 0;
  INTEGER100 years_;
  REAL100 model_;
  REAL100 chronology_;
  std::optional<ScatterLine> line_;
  std::optional<FitPeriods> periods_;
  char decimal_separator_ = '.';
};

}  // namespace lignara::ui
