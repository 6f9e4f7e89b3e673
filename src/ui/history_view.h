#pragma once
// The view "Run history": the runs of this session in a table, one row each, with when it
// ran, what changed from the run before and how well the model then agreed with the
// chronology (r, synchronicity, RMSE). Picking a row asks for that run's parameter set to
// be put back into the sliders and run again: an undo that reaches any earlier step. The
// history saves as CSV (run/run_history.h).

#include <QWidget>

#include <string>
#include <vector>

#include "run/run_history.h"
#include "view/canvas.h"

class QTableWidget;

namespace lignara::ui {

// What changed from run `before` (none: the first run) to run `now`, in words a user reads:
// each input by its caption and the file's name ("parameter file demo.par → site.par"),
// the check boxes, and every slider by its name with the old and the new value and unit
// ("Root depth 800 → 1400 mm"); "no change" for a repeat.
std::string worded_change(const HistoryEntry* before, const HistoryEntry& now);

class HistoryView final : public QWidget {
  Q_OBJECT

 public:
  explicit HistoryView(QWidget* parent = nullptr);

  // Appends a completed run; its change is worded against the run before, in the words
  // of the slider page: "Root depth 800 → 1400 mm", "parameter file demo.par → site.par".
  void record(HistoryEntry entry);
  // What the row of run `index` (0-based) says changed.
  QString change(int index) const;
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
  // The change of each run as the table shows it and the CSV saves it.
  std::vector<std::string> changes_;
  int programmatic_ = 0;  // > 0 while the view itself changes the selection
};

}  // namespace lignara::ui
