#pragma once
// The view "Run history": the runs of this session in a table, one row each, with when it
// ran, what changed from the run before and how well the model then agreed with the
// chronology (r, synchronicity, RMSE). Picking a row asks for that run's parameter set to
// be put back into the sliders and run again: an undo that reaches any earlier step. The
// history saves as CSV (run/run_history.h).

#include <QWidget>

#include <string>

#include "run/run_history.h"
#include "view/canvas.h"

class QTableWidget;

namespace lignara::ui {

class HistoryView final : public QWidget {
  Q_OBJECT

 public:
  explicit HistoryView(QWidget* parent = nullptr);

  // Appends a completed run; its change is worded against the run before.
  void record(HistoryEntry entry);
  const RunHistory& history() const { return history_; }
  QTableWidget* table() const { return table_; }

  // The table on any canvas, for export (the newest runs that fit); the history as CSV.
  void draw(Canvas& canvas) const;
  std::string data_csv() const;

 signals:
  // The user picked the row of run `index` (0-based): restore it and run again.
  void restore(int index);

 private:
  QTableWidget* table_ = nullptr;
  RunHistory history_;
  int programmatic_ = 0;  // > 0 while the view itself changes the selection
};

}  // namespace lignara::ui
