#include "run/parallel_evaluation.h"

#include <algorithm>
#include <exception>
#include <numeric>
#include <thread>
#include <tuple>
#include <utility>
#include <vector>

#include "base/error.h"
#include "model/parameters.h"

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

ThreadedBatch::ThreadedBatch(SetEvaluator evaluator, int threads)
    : evaluator_(std::move(evaluator)), batches_(static_cast<std::size_t>(std::max(1, threads))) {}

void ThreadedBatch::evaluate(const Site& site, std::span<const ParameterSet> sets) {
  const std::size_t n = sets.size();
  order_.resize(n);
  std::iota(order_.begin(), order_.end(), std::size_t{0});
  const auto key = [&](std::size_t i) {
    const ParameterSet& s = sets[i];
    return std::tuple(s.P[kTbeg], s.K[kTempSumDays], s.P[kT1]);
  };
  std::stable_sort(order_.begin(), order_.end(),
                   [&](std::size_t a, std::size_t b) { return key(a) < key(b); });
  ordered_.resize(n);
  place_.resize(n);
  for (std::size_t k = 0; k < n; ++k) {
    ordered_[k] = sets[order_[k]];
    place_[order_[k]] = k;
  }
  // Shares of whole lane groups, so that no thread's last group is needlessly part-filled.
  const std::size_t t = batches_.size();
  const std::size_t width = lane_width();
  const std::size_t groups = (n + width - 1) / width;
  first_.assign(t + 1, n);
  for (std::size_t k = 0; k < t; ++k) first_[k] = std::min(n, (groups * k / t) * width);
  run_on_threads(static_cast<int>(t), [&](int thread) {
    const auto k = static_cast<std::size_t>(thread);
    const std::span<const ParameterSet> share(ordered_.data() + first_[k], first_[k + 1] - first_[k]);
    if (share.empty()) {
      batches_[k].failures.clear();
      return;
    }
    evaluate_sets(evaluator_, site, share, batches_[k]);
  });
}

namespace {
// The thread whose share holds the ordered set k.
std::size_t share_of(const std::vector<std::size_t>& first, std::size_t k) {
  return static_cast<std::size_t>(std::upper_bound(first.begin(), first.end() - 1, k) - first.begin()) - 1;
}
}  // namespace

const Evaluation& ThreadedBatch::evaluation(std::size_t i) const {
  const std::size_t k = place_[i];
  const std::size_t t = share_of(first_, k);
  return batches_[t].evaluations[k - first_[t]];
}

const std::exception_ptr& ThreadedBatch::failure(std::size_t i) const {
  const std::size_t k = place_[i];
  const std::size_t t = share_of(first_, k);
  return batches_[t].failures[k - first_[t]];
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
