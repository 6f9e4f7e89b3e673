#pragma once
// The calibration's search: a global stage (controlled random search with local mutation,
// CRS2-LM) that samples the whole box, then a local polish (BOBYQA) from the best point
// found. Each thread runs both stages independently from its own random seed, on its own
// Evaluation, sharing only the read-only Site; the best thread wins. With the same seed
// and number of threads the result is the same on every run.
//
// Every evaluation is evaluate(site, set, evaluation, Detail::yearly): in memory, no file.

#include <atomic>
#include <cstdint>
#include <mutex>
#include <vector>

#include "fit/free_parameters.h"
#include "io/parameter_set.h"
#include "run/evaluation.h"
#include "run/parallel_evaluation.h"
#include "run/site.h"
#include "run/statistics.h"

namespace lignara {

enum class Objective {
  r,     // maximise the correlation of the model with the chronology
  rmse,  // minimise the RMSE of the two series, each standardised over the calibration years
};

// What a fit's score is on the calibration years of an evaluation: the correlation for
// Objective::r, the standardised RMSE for Objective::rmse. The optimiser minimises
// -r or the RMSE. Throws ArithmeticError for a series without spread.
double calibration_score(const Site& site, const Evaluation& evaluation, YearSet calibration,
                         Objective objective);

// Shared with whoever reports progress while the threads work; every member may be read
// at any time from another thread.
struct FitProgress {
  std::atomic<std::int64_t> evaluations{0};
  std::atomic<std::int64_t> budget{0};
  std::atomic<bool> any{false};       // set once a score has been found
  std::atomic<double> best_score{0};  // r or RMSE, in the objective's own sense
  // Set by whoever watches to end the search early: every thread stops before its next
  // evaluation, and the result is the best point found until then.
  std::atomic<bool> stop{false};
  // The feasible point of best_score, for a watcher that shows the best set while the
  // search runs. best_version counts its changes; read best_x under best_mutex.
  std::mutex best_mutex;
  std::vector<double> best_x;
  std::atomic<std::int64_t> best_version{0};
};

struct OptimiserOptions {
  Objective objective = Objective::r;
  YearSet calibration;
  std::int64_t evaluations = 10000;  // the budget of all threads together
  std::uint64_t seed = 1;
  int threads = 2;
  // How a set is evaluated; empty: evaluate(site, set, evaluation, Detail::yearly). Called
  // from several threads at once, each with its own Evaluation.
  SetEvaluator evaluator;
};

struct OptimiserResult {
  std::vector<double> x;  // the best feasible point
  ParameterSet set;       // its run set
  double score = 0.0;     // r or RMSE over the calibration years
  bool found = false;     // false when no point could be scored at all
  std::int64_t evaluations = 0;
};

OptimiserResult optimise(const Site& site, const ParameterSpace& space,
                         const OptimiserOptions& options, FitProgress* progress = nullptr);

}  // namespace lignara
