#include "run/evaluation_gather.h"

#include <algorithm>
#include <tuple>

#include "model/parameters.h"

namespace lignara {

void EvaluationGather::join() {
  const std::lock_guard lock(mutex_);
  ++joined_;
}

void EvaluationGather::leave() {
  const std::lock_guard lock(mutex_);
  --joined_;
  // The others may all be waiting for this one.
  run_if_all_wait();
}

void EvaluationGather::evaluate(const ParameterSet& set, Evaluation& out) {
  std::exception_ptr failure;
  {
    std::unique_lock lock(mutex_);
    requests_.push_back({&set, &out, &failure});
    const std::size_t round = round_;
    run_if_all_wait();
    done_.wait(lock, [&] { return round_ != round; });
  }
  if (failure) std::rethrow_exception(failure);
}

void EvaluationGather::run_if_all_wait() {
  if (requests_.empty() || static_cast<int>(requests_.size()) < joined_) return;
  // Sets whose seasons start alike share lanes: a lane whose day is held while the others
  // grow computes the day in full with them. The sets are copied, so that the batch reads
  // them in one array.
  std::stable_sort(requests_.begin(), requests_.end(), [](const Request& a, const Request& b) {
    const auto key = [](const ParameterSet& s) {
      return std::tuple(s.P[kTbeg], s.K[kTempSumDays], s.P[kT1]);
    };
    return key(*a.set) < key(*b.set);
  });
  sets_.clear();
  for (const Request& r : requests_) sets_.push_back(*r.set);
  lignara::evaluate_batch(site_, sets_, batch_);
  for (std::size_t i = 0; i < requests_.size(); ++i) {
    const Request& r = requests_[i];
    if (batch_.failures[i]) {
      *r.failure = batch_.failures[i];
    } else {
      r.out->years = batch_.evaluations[i].years;
    }
  }
  evaluated_ += requests_.size();
  ++batches_;
  requests_.clear();
  ++round_;
  done_.notify_all();
}

std::size_t EvaluationGather::sets() const {
  const std::lock_guard lock(mutex_);
  return evaluated_;
}

std::size_t EvaluationGather::batches() const {
  const std::lock_guard lock(mutex_);
  return batches_;
}

}  // namespace lignara
