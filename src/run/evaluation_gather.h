#pragma once
// Parameter sets from many searches evaluated together in lanes. Each search runs on a
// thread of its own and asks for one evaluation at a time, as a particle swarm does; the
// gather holds each request until every search taking part has asked, then evaluates them
// all at once with evaluate_batch (on the thread that asked last) and hands each search
// its result. A search so gets exactly what evaluate gives it, whoever else takes part and
// whenever: what it does next never depends on the others, and a seed gives the same search
// on any number of threads.
//
// Only one thread computes at a time: a gather serves one processor core. Several cores
// take several gathers, each with its share of the searches.

#include <condition_variable>
#include <cstddef>
#include <exception>
#include <mutex>
#include <vector>

#include "io/parameter_set.h"
#include "run/evaluation.h"
#include "run/site.h"

namespace lignara {

class EvaluationGather {
 public:
  explicit EvaluationGather(const Site& site) : site_(site) {}
  EvaluationGather(const EvaluationGather&) = delete;
  EvaluationGather& operator=(const EvaluationGather&) = delete;

  // The calling thread takes part from join() to leave(); in between it either computes
  // something of its own or waits in evaluate. A thread that would wait for anything else
  // (another thread, a lock) leaves first, or the others wait for it in vain.
  void join();
  void leave();

  // The yearly evaluation of `set` into `out` (its years), as evaluate(site, set, out,
  // Detail::yearly) gives it, or the Error it throws. Called by a thread that has joined.
  void evaluate(const ParameterSet& set, Evaluation& out);

  // How many sets have been evaluated together, and in how many batches: the mean batch
  // says how full the lanes were.
  std::size_t sets() const;
  std::size_t batches() const;

 private:
  struct Request {
    const ParameterSet* set;
    Evaluation* out;
    std::exception_ptr* failure;
  };
  // Evaluates the requests when every thread taking part waits; under the lock.
  void run_if_all_wait();

  const Site& site_;
  mutable std::mutex mutex_;
  std::condition_variable done_;
  int joined_ = 0;
  std::size_t round_ = 0;
  std::vector<Request> requests_;
  std::vector<ParameterSet> sets_;
  EvaluationBatch batch_;
  std::size_t evaluated_ = 0;
  std::size_t batches_ = 0;
};

// Takes part in a gather for the scope: join() now, leave() at its end, however it ends.
// Does nothing without a gather.
class GatherMembership {
 public:
  explicit GatherMembership(EvaluationGather* gather) : gather_(gather) {
    if (gather_ != nullptr) gather_->join();
  }
  ~GatherMembership() {
    if (gather_ != nullptr) gather_->leave();
  }
  GatherMembership(const GatherMembership&) = delete;
  GatherMembership& operator=(const GatherMembership&) = delete;

 private:
  EvaluationGather* gather_;
};

}  // namespace lignara
