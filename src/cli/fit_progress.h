#pragma once
// The progress of a fit on the error stream while it runs: evaluations done of the budget,
// the best score so far and the time spent. On a terminal one line redrawn in place (a
// bar); into a file or a pipe plain lines, fewer of them, so that logs stay readable.

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

#include "fit/optimiser.h"

namespace lignara::cli {

// One line of progress; `bar` draws the bar of a terminal.
std::string progress_line(std::int64_t done, std::int64_t budget, bool any, double best,
                          Objective objective, double seconds, bool bar);

// Reports `progress` on `stream` from its own thread until destroyed; the last line then
// shows where the fit ended.
class ProgressReporter {
 public:
  ProgressReporter(const FitProgress& progress, Objective objective, std::FILE* stream);
  ProgressReporter(const ProgressReporter&) = delete;
  ProgressReporter& operator=(const ProgressReporter&) = delete;
  ~ProgressReporter();

 private:
  void print(bool last);

  const FitProgress& progress_;
  Objective objective_;
  std::FILE* stream_;
  bool terminal_;
  std::chrono::steady_clock::time_point started_;
  std::jthread thread_;
};

}  // namespace lignara::cli
