#pragma once
// The runs of a session, for a scientist tuning by hand: when each ran, what changed from
// the run before, how well the model then agreed with the chronology, and everything
// needed to repeat it. Restoring an entry's inputs and slider values and running again
// gives that run's numbers back: an undo that reaches any earlier step.

#include <cstdint>
#include <string>
#include <vector>

#include "io/parameter_set.h"
#include "run/growth.h"
#include "run/statistics.h"

namespace lignara {

struct HistoryEntry {
  std::string time;     // when the run completed, as the caller words it (e.g. "14:03:27")
  std::string changed;  // what changed from the run before (see describe_change)
  Comparison comparison;
  // What repeats the run: its inputs, its slider variables and its two check boxes.
  RunInputs inputs;
  SliderValues sliders;
  std::int32_t K1 = 0;
  std::int32_t MEAN_RATES = 0;
};

// The slider parameters whose values differ between two runs, with the old and the new
// value ("P1_TB 5 → 6.5"; several joined by ", "); the inputs or check boxes when those
// changed instead ("inputs", "soil melting on"); "first run" without a run before; "no
// change" for a repeat.
std::string describe_change(const HistoryEntry* before, const HistoryEntry& now);

class RunHistory {
 public:
  // Appends a completed run, its change worded against the last entry.
  const HistoryEntry& record(HistoryEntry entry);

  const std::vector<HistoryEntry>& entries() const { return entries_; }
  void clear() { entries_.clear(); }

 private:
  std::vector<HistoryEntry> entries_;
};

// The history as CSV: "run,time,changed,r,sync,rmse" and then one row per run, numbered
// from 1; the change quoted as CSV quotes text; numbers as the shortest exact text. CR LF
// line ends.
std::string format_history_csv(const RunHistory& history);

}  // namespace lignara
