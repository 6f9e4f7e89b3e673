#include "fit/optimiser.h"

#include <nlopt.hpp>

#include <algorithm>
#include <exception>
#include <limits>

#include "base/error.h"

namespace lignara {

namespace {

// The value of a point the model refuses (no season, no spread, an arithmetic trap). It
// is worse than any score, but finite, so that the search simply moves away from it.
constexpr double kRefused = 1e3;

// Share of each thread's evaluations spent on the global stage; the rest polishes.
constexpr double kGlobalShare = 0.75;

// Seeds of the threads: far apart in the generator's state even for neighbouring seeds,
// so that seed 1 with two threads shares no stream with seed 2 (splitmix64).
std::uint32_t thread_seed(std::uint64_t seed, int thread) {
  std::uint64_t z = seed + 0x9E3779B97F4A7C15ULL * static_cast<std::uint64_t>(thread + 1);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
  return static_cast<std::uint32_t>((z ^ (z >> 31)) & 0xFFFFFFFFULL);
}

class Worker {
 public:
  Worker(const Site& site, const ParameterSpace& space, const OptimiserOptions& options,
         FitProgress* progress, std::int64_t limit)
      : site_(site), space_(space), options_(options), progress_(progress), limit_(limit) {}

  void run(int thread) {
    nlopt::srand(thread_seed(options_.seed, thread));
    const std::size_t n = space_.dimension();
    best_x_ = space_.start();
    if (n == 0) {
      if (!stopped()) value(best_x_);
      return;
    }
    global_stage();
    local_stage();
  }

  double best_f() const { return best_f_; }
  const std::vector<double>& best_x() const { return best_x_; }
  std::int64_t count() const { return count_; }
  bool found() const { return found_; }

 private:
  // The objective the optimiser minimises, at the feasible point of x.
  double value(const std::vector<double>& x) {
    // NLopt turns this exception into a forced stop of the stage in progress.
    if (stopped()) throw nlopt::forced_stop();
    if (count_ >= limit_) return kRefused;  // the budget is a promise; never exceed it
    ++count_;
    const std::vector<double> feasible = space_.feasible(x);
    space_.to_set(feasible, set_);
    double f = kRefused;
    try {
      evaluate_set(options_.evaluator, site_, set_, evaluation_);
      const double score =
          calibration_score(site_, evaluation_, options_.calibration, options_.objective);
      f = options_.objective == Objective::r ? -score : score;
      if (f < best_f_) {
        best_f_ = f;
        best_x_ = feasible;
        found_ = true;
        report_best(score, feasible);
      }
    } catch (const Error&) {
      // A refused point scores kRefused.
    }
    if (progress_ != nullptr) progress_->evaluations.fetch_add(1, std::memory_order_relaxed);
    return f;
  }

  bool stopped() const {
    return progress_ != nullptr && progress_->stop.load(std::memory_order_relaxed);
  }

  void report_best(double score, const std::vector<double>& x) {
    if (progress_ == nullptr) return;
    const bool higher = options_.objective == Objective::r;
    // Under the lock the score and its point change together, whichever thread wins.
    const std::lock_guard lock(progress_->best_mutex);
    const double seen = progress_->best_score.load();
    if (progress_->any.load() && !(higher ? score > seen : score < seen)) return;
    progress_->best_score.store(score);
    progress_->best_x = x;
    progress_->any.store(true);
    progress_->best_version.fetch_add(1);
  }

  void global_stage() {
    const std::size_t n = space_.dimension();
    const auto budget = static_cast<std::int64_t>(static_cast<double>(limit_) * kGlobalShare);
    if (budget <= 0) return;
    nlopt::opt opt(nlopt::GN_CRS2_LM, static_cast<unsigned>(n));
    opt.set_lower_bounds(space_.lower());
    opt.set_upper_bounds(space_.upper());
    opt.set_maxeval(static_cast<int>(budget));
    opt.set_min_objective(
        [](const std::vector<double>& x, std::vector<double>&, void* self) {
          return static_cast<Worker*>(self)->value(x);
        },
        this);
    // The population starts with the given set, so the search never ends worse than it.
    std::vector<double> x = space_.start();
    double f = 0.0;
    try {
      opt.optimize(x, f);
    } catch (const std::exception&) {
      // NLopt stops with an exception for round-off or a forced stop; the best point is
      // ours already.
    }
  }

  // Polishes the continuous parameters from the best point, whole numbers held where the
  // global stage left them (a step function gives a local method nothing to follow).
  void local_stage() {
    std::vector<std::size_t> active;
    const auto& params = space_.parameters();
    for (std::size_t i = 0; i < params.size(); ++i) {
      if (!params[i].whole() && params[i].hi > params[i].lo) active.push_back(i);
    }
    const std::int64_t remaining = limit_ - count_;
    if (active.empty() || remaining < 2 || stopped()) return;
    const auto m = static_cast<unsigned>(active.size());
    const bool bobyqa = m >= 2 && remaining > 2 * static_cast<std::int64_t>(m) + 2;
    nlopt::opt opt(bobyqa ? nlopt::LN_BOBYQA : nlopt::LN_SBPLX, m);
    std::vector<double> lo(m), hi(m), y(m), step(m);
    for (unsigned j = 0; j < m; ++j) {
      const FreeParameter& p = params[active[j]];
      lo[j] = p.lo;
      hi[j] = p.hi;
      y[j] = best_x_[active[j]];
      // A polish: a first step of a twentieth of the range.
      step[j] = (p.hi - p.lo) / 20.0;
    }
    opt.set_lower_bounds(lo);
    opt.set_upper_bounds(hi);
    opt.set_initial_step(step);
    opt.set_maxeval(static_cast<int>(remaining));
    opt.set_xtol_rel(1e-7);
    anchor_ = best_x_;
    active_ = active;
    opt.set_min_objective(
        [](const std::vector<double>& yy, std::vector<double>&, void* self) {
          auto* w = static_cast<Worker*>(self);
          std::vector<double> x = w->anchor_;
          for (std::size_t j = 0; j < w->active_.size(); ++j) x[w->active_[j]] = yy[j];
          return w->value(x);
        },
        this);
    double f = 0.0;
    try {
      opt.optimize(y, f);
    } catch (const std::exception&) {
    }
  }

  const Site& site_;
  const ParameterSpace& space_;
  const OptimiserOptions& options_;
  FitProgress* progress_;
  const std::int64_t limit_;

  Evaluation evaluation_;
  ParameterSet set_;
  std::int64_t count_ = 0;
  double best_f_ = std::numeric_limits<double>::infinity();
  std::vector<double> best_x_;
  bool found_ = false;
  std::vector<double> anchor_;
  std::vector<std::size_t> active_;
};

}  // namespace

double calibration_score(const Site& site, const Evaluation& evaluation, YearSet calibration,
                         Objective objective) {
  const REAL100 model = evaluation.GR_MIDDLE();
  if (objective == Objective::r) {
    // The model index is the growth divided by a positive mean, which leaves the
    // correlation as it is: the growth itself is compared.
    return CORRELATION(over(model, calibration), over(site.GR_INI, calibration));
  }
  const std::int32_t n = calibration.count();
  REAL100 a;
  REAL100 b;
  for (std::int32_t k = 1; k <= n; ++k) {
    a[k] = model[calibration.first + k - 1];
    b[k] = site.GR_INI[calibration.first + k - 1];
  }
  REAL100 na;
  REAL100 nb;
  DEVIATION(a, n, na);
  DEVIATION(b, n, nb);
  return RMSE(over(na, YearSet{1, n}), over(nb, YearSet{1, n}));
}

OptimiserResult optimise(const Site& site, const ParameterSpace& space,
                         const OptimiserOptions& options, FitProgress* progress) {
  const int threads = std::max(1, options.threads);
  const std::int64_t budget = std::max<std::int64_t>(1, options.evaluations);
  if (progress != nullptr) progress->budget.store(budget);

  std::vector<Worker> workers;
  workers.reserve(static_cast<std::size_t>(threads));
  for (int t = 0; t < threads; ++t) {
    const std::int64_t share = budget / threads + (t < budget % threads ? 1 : 0);
    workers.emplace_back(site, space, options, progress, share);
  }
  run_on_threads(threads, [&](int t) { workers[static_cast<std::size_t>(t)].run(t); });

  // The best thread wins; a tie goes to the lower thread, so the result does not depend on
  // which thread finished first.
  OptimiserResult result;
  const Worker* best = &workers[0];
  for (const Worker& w : workers) {
    result.evaluations += w.count();
    if (w.best_f() < best->best_f()) best = &w;
  }
  result.found = best->found();
  result.x = best->best_x();
  space.to_set(result.x, result.set);
  result.score = options.objective == Objective::r ? -best->best_f() : best->best_f();
  return result;
}

}  // namespace lignara
