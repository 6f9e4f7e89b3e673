#pragma once
// The calibration's search: particle swarms on a ring of islands (fit/swarm.h). A
// calibration's objective is rugged and stepwise (the season's thresholds fall on whole
// days, K9_TB is a whole number), which stops a local polisher on the first step it meets;
// a swarm moves on what its particles have found, not on slopes, and keeps crossing the
// steps. Islands search apart and pass their best member on to the next island between
// epochs, which keeps the diversity of several searches and the pressure of one.
// (Measured on twins of known values: at 10,000 evaluations the swarms reached calibration
// r 0.970-0.975 over five seeds where self-adaptive differential evolution reached
// 0.955-0.965, CMA-ES 0.951-0.970 and a controlled random search with a local polish
// 0.957-0.971.)
//
// A fit runs several such searches (restarts) from seeds drawn from its own, shares the
// budget among them and keeps the best. On real weather a calibration has many optima
// that a search cannot leave once its islands have converged on one (a twin of 52 years:
// single searches ended between calibration r 0.91 and 0.93 whatever their budget); only
// a search that starts again elsewhere finds another. How many searches ended within
// kSearchAgreement of the best tells whether the fit has found its best: the fit warns
// when fewer than two did.
//
// A set that stops growth in more than kNoGrowthShare of the scored years is no
// candidate: it scores below every set that grows (better the fewer such years), so that
// the search never settles on a set that describes no tree.
//
// The searches advance side by side, a generation at a time: every island of every search
// moves all its particles, and the whole generation is evaluated as one batch split over
// the threads, each thread's share in lanes (run/parallel_evaluation.h). A set's score
// depends on that set alone, and the islands, their seeds and their migrations are fixed
// by the seed, so the same seed gives the same fit on any number of threads. A search ends
// at its share of the budget, or earlier when its islands agree: their champions score
// the same for several epochs running.
//
// Every evaluation is evaluate(site, set, evaluation, Detail::yearly) or its lanes: in
// memory, no file.

#include <atomic>
#include <cstdint>
#include <mutex>
#include <span>
#include <vector>

#include "fit/free_parameters.h"
#include "fit/search_summary.h"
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

// The same over the positions of `years` (1-based, in the order given, repeats counting
// again): the years of a bootstrap resample.
double calibration_score(const Site& site, const Evaluation& evaluation,
                         std::span<const std::int32_t> years, Objective objective);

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

// The layout of the search for a number of free parameters.
struct SearchShape {
  int islands = 4;
  std::int64_t population = 20;  // members of each island
  unsigned generations = 10;     // generations of each island between two migrations
  double agreement = 1e-9;       // the champions agree when their scores differ by no more
  // The smallest budget the search can spend: every island's first population and one
  // generation.
  std::int64_t minimum_evaluations() const {
    return population == 0 ? 1 : islands * population * 2;
  }
};
SearchShape search_shape(std::size_t dimension);

// The budget of a fit unless the user gives one, all its searches together.
inline constexpr std::int64_t kDefaultEvaluations = 160000;
// Independent searches of a fit unless the user asks for another number. Four searches of
// 40,000 evaluations reached the same calibration r more often on twins on real weather
// than eight of 20,000 or sixteen of 10,000 (a short search stops in a lower optimum).
inline constexpr int kDefaultRestarts = 4;

struct OptimiserOptions {
  Objective objective = Objective::r;
  YearSet calibration;
  // When not empty, the positions the score is taken over instead of `calibration`: a
  // resample of the calibration years (an ensemble member's).
  std::vector<std::int32_t> resample;
  std::int64_t evaluations = kDefaultEvaluations;  // the budget of all searches together
  // How many independent searches share the budget; the best of them is the fit.
  int restarts = kDefaultRestarts;
  std::uint64_t seed = 1;
  int threads = 2;  // how many threads evaluate each generation; the result does not depend on it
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
  SearchSummary search;
};

// The seed of the search `restart` (0-based) of a fit with `seed`.
std::uint64_t restart_seed(std::uint64_t seed, int restart);

OptimiserResult optimise(const Site& site, const ParameterSpace& space,
                         const OptimiserOptions& options, FitProgress* progress = nullptr);

}  // namespace lignara
