#include "run/parallel_evaluation.h"

#include <algorithm>
#include <exception>
#include <thread>
#include <vector>

#include "base/error.h"

namespace lignara {

void evaluate_set(const SetEvaluator& evaluator, const Site& site, const ParameterSet& set,
                  Evaluation& out) {
  if (evaluator) {
    evaluator(site, set, out);
  } else {
    evaluate(site, set, out, Detail::yearly);
  }
}

void evaluate_sets(const SetEvaluator& evaluator, const Site& site,
                   std::span<const ParameterSet> sets, EvaluationBatch& out) {
  if (!evaluator) {
    evaluate_batch(site, sets, out);
    return;
  }
  if (out.evaluations.size() < sets.size()) out.evaluations.resize(sets.size());
  out.failures.assign(sets.size(), nullptr);
  for (std::size_t i = 0; i < sets.size(); ++i) {
    try {
      evaluator(site, sets[i], out.evaluations[i]);
    } catch (const Error&) {
      out.failures[i] = std::current_exception();
    }
  }
}

void run_on_threads(int threads, const std::function<void(int thread)>& work) {
  const int n = std::max(1, threads);
  std::vector<std::exception_ptr> failures(static_cast<std::size_t>(n));
  {
    std::vector<std::jthread> running;
    running.reserve(static_cast<std::size_t>(n - 1));
    for (int t = 1; t < n; ++t) {
      running.emplace_back([&, t] {
        try {
          work(t);
        } catch (...) {
          failures[static_cast<std::size_t>(t)] = std::current_exception();
        }
      });
    }
    try {
      work(0);
    } catch (...) {
      failures[0] = std::current_exception();
    }
  }  // the threads are joined here
  for (const auto& failure : failures) {
    if (failure) std::rethrow_exception(failure);
  }
}

}  // namespace lignara
