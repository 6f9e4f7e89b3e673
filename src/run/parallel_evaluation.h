#pragma once
// Evaluating many parameter sets of one site, as a calibration or a sensitivity sweep does:
// on several threads at once, each with its own Evaluation and sharing only the read-only
// Site, and through an evaluator that a caller may replace (a test that watches every set,
// or one that makes a chosen set fail).

#include <functional>
#include <span>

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

// Calls work(0) on the calling thread and work(1) .. work(threads - 1) each on a thread of
// its own (at least one call in all), and returns once every call has returned. An
// exception thrown by a call is rethrown after all have ended, the lowest thread's when
// several threw, so that what the caller sees does not depend on timing.
void run_on_threads(int threads, const std::function<void(int thread)>& work);

}  // namespace lignara
