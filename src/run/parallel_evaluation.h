#pragma once
// Evaluating many parameter sets of one site, as a calibration or a sensitivity sweep does:
// on several threads at once, each with its own Evaluation and sharing only the read-only
// Site, and through an evaluator that a caller may replace (a test that watches every set,
// or one that makes a chosen set fail).

#include <cstddef>
#include <exception>
#include <functional>
#include <span>
#include <vector>

#include "io/parameter_set.h"
#include "run/evaluation.h"
#include "run/site.h"

namespace lignara {

// How a set is evaluated; called from several threads at once, each with its own
// Evaluation.
using SetEvaluator = std::function<void(const Site&, const ParameterSet&, Evaluation&)>;

// evaluator(site, set, out), or the engine's evaluate(site, set, out, Detail::yearly) when
// `evaluator` is empty.
void evaluate_set(const SetEvaluator& evaluator, const Site& site, const ParameterSet& set,
                  Evaluation& out);

// Every set of `sets` through evaluate_set when `evaluator` is given, else together in
// lanes through evaluate_batch: out.evaluations[i] and out.failures[i] for sets[i] (the
// failure being the Error the evaluation threw), the same either way.
void evaluate_sets(const SetEvaluator& evaluator, const Site& site,
                   std::span<const ParameterSet> sets, EvaluationBatch& out);

// Many sets evaluated at once over several threads, as a search's generation or a
// sampler's proposals are: each thread takes a contiguous share of the sets and evaluates
// it through evaluate_sets (in lanes with the engine's evaluation). The sets are first put
// in an order that keeps similar seasons together, because a lane whose day is held while
// the others grow computes that day in full with them. What a set gets depends on that set
// alone, never on the threads, the order or the other sets. The storage is kept from one
// call to the next.
class ThreadedBatch {
 public:
  ThreadedBatch(SetEvaluator evaluator, int threads);

  // Evaluates every set of `sets`; afterwards evaluation(i) and failure(i) belong to
  // sets[i].
  void evaluate(const Site& site, std::span<const ParameterSet> sets);
  const Evaluation& evaluation(std::size_t i) const;
  // The Error the evaluation of sets[i] threw; empty when it evaluated.
  const std::exception_ptr& failure(std::size_t i) const;
  int threads() const { return static_cast<int>(batches_.size()); }

 private:
  SetEvaluator evaluator_;
  std::vector<EvaluationBatch> batches_;  // one per thread
  std::vector<ParameterSet> ordered_;     // the sets in the order they are evaluated
  std::vector<std::size_t> order_;        // ordered_[k] is sets[order_[k]]
  std::vector<std::size_t> place_;        // sets[i] is ordered_[place_[i]]
  std::vector<std::size_t> first_;        // the first ordered set of each thread, and the end
};

// Calls work(0) on the calling thread and work(1) .. work(threads - 1) each on a thread of
// its own (at least one call in all), and returns once every call has returned. An
// exception thrown by a call is rethrown after all have ended, the lowest thread's when
// several threw, so that what the caller sees does not depend on timing.
void run_on_threads(int threads, const std::function<void(int thread)>& work);

}  // namespace lignara
