#include "fit/optimiser.h"

#include <pagmo/algorithm.hpp>
#include <pagmo/algorithms/pso.hpp>
#include <pagmo/population.hpp>
#include <pagmo/problem.hpp>
#include <pagmo/types.hpp>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "base/error.h"
#include "fit/fit_assessment.h"

namespace lignara {

namespace {

// The value of a point the model refuses (no season, no spread, an arithmetic trap). It
// is worse than any score, but finite, so that the search simply moves away from it.
constexpr double kRefused = 1e3;
// The value of a set that stops growth in too many of the scored years: above every score
// (-1 <= -r, a standardised RMSE below 3), below a refused point.
constexpr double kNoGrowth = 10.0;

// Seeds far apart in the generator's state even for neighbouring seeds (splitmix64), so
// that seed 1's second island shares no stream with seed 2's first.
std::uint32_t island_seed(std::uint64_t seed, int island) {
  std::uint64_t z = seed + 0x9E3779B97F4A7C15ULL * static_cast<std::uint64_t>(island + 1);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
  return static_cast<std::uint32_t>((z ^ (z >> 31)) & 0xFFFFFFFFULL);
}

// The swarm of one island: the canonical particle swarm with a constriction factor (Clerc
// and Kennedy 2002: chi 0.7298, both accelerations 2.05), each particle informed by its
// ring of neighbours rather than by the whole swarm, which keeps a swarm from collapsing
// onto its first good point. Its velocities and memories are kept from one epoch to the
// next.
pagmo::algorithm island_algorithm(unsigned generations, unsigned seed) {
  return pagmo::algorithm{pagmo::pso(generations, 0.7298, 2.05, 2.05, 0.5, 5u, 2u, 4u, true, seed)};
}

// Thrown from inside an evolution when the watcher asks the search to stop.
struct Stopped {};

// One island's scoring of points: its own Evaluation and run set, its own count and
// budget, and the best point it has scored. An island is advanced by one thread at a time.
class Scorer {
 public:
  Scorer(const Site& site, const ParameterSpace& space, const OptimiserOptions& options,
         FitProgress* progress, std::int64_t limit, EvaluationGather* gather)
      : site_(site),
        space_(space),
        options_(options),
        progress_(progress),
        limit_(limit),
        gather_(gather) {}

  // The objective the search minimises, at the feasible point of x.
  double value(const std::vector<double>& x) {
    if (progress_ != nullptr && progress_->stop.load(std::memory_order_relaxed)) throw Stopped{};
    if (count_ >= limit_) return kRefused;  // the budget is a promise; never exceed it
    ++count_;
    const std::vector<double> feasible = space_.feasible(x);
    space_.to_set(feasible, set_);
    double f = kRefused;
    try {
      if (gather_ != nullptr) {
        gather_->evaluate(set_, evaluation_);
      } else {
        evaluate_set(options_.evaluator, site_, set_, evaluation_);
      }
      const REAL100 growth = evaluation_.GR_MIDDLE();
      const std::int32_t stopped = options_.resample.empty()
                                       ? years_without_growth(growth, options_.calibration)
                                       : years_without_growth(growth, options_.resample);
      const auto scored = static_cast<double>(options_.resample.empty()
                                                  ? options_.calibration.count()
                                                  : static_cast<std::int32_t>(options_.resample.size()));
      if (stopped > kNoGrowthShare * scored) {
        // A set that stops growth in many years describes no tree, however well its other
        // years follow the chronology. It is worse than any set that grows, and better the
        // fewer such years it has, so that the search is led back to sets that grow.
        f = kNoGrowth + stopped / scored;
      } else {
        const double score =
            options_.resample.empty()
                ? calibration_score(site_, evaluation_, options_.calibration, options_.objective)
                : calibration_score(site_, evaluation_, options_.resample, options_.objective);
        f = options_.objective == Objective::r ? -score : score;
      }
      if (f < best_f_) {
        best_f_ = f;
        best_x_ = feasible;
        found_ = true;
        if (f < kNoGrowth) report_best(options_.objective == Objective::r ? -f : f, feasible);
      }
    } catch (const Error&) {
      // A refused point scores kRefused.
    }
    if (progress_ != nullptr) progress_->evaluations.fetch_add(1, std::memory_order_relaxed);
    return f;
  }

  std::pair<std::vector<double>, std::vector<double>> bounds() const {
    return {space_.lower(), space_.upper()};
  }
  std::int64_t count() const { return count_; }
  std::int64_t remaining() const { return limit_ - count_; }
  double best_f() const { return best_f_; }
  const std::vector<double>& best_x() const { return best_x_; }
  bool found() const { return found_; }

 private:
  void report_best(double score, const std::vector<double>& x) {
    if (progress_ == nullptr) return;
    const bool higher = options_.objective == Objective::r;
    // Under the lock the score and its point change together, whichever island wins.
    const std::lock_guard lock(progress_->best_mutex);
    const double seen = progress_->best_score.load();
    if (progress_->any.load() && !(higher ? score > seen : score < seen)) return;
    progress_->best_score.store(score);
    progress_->best_x = x;
    progress_->any.store(true);
    progress_->best_version.fetch_add(1);
  }

  const Site& site_;
  const ParameterSpace& space_;
  const OptimiserOptions& options_;
  FitProgress* progress_;
  const std::int64_t limit_;
  EvaluationGather* gather_;  // evaluates in lanes with other islands' sets, when given

  Evaluation evaluation_;
  ParameterSet set_;
  std::int64_t count_ = 0;
  double best_f_ = std::numeric_limits<double>::infinity();
  std::vector<double> best_x_;
  bool found_ = false;
};

// The calibration as a problem the search library understands: a box and one objective.
class CalibrationProblem {
 public:
  CalibrationProblem() = default;
  explicit CalibrationProblem(Scorer* scorer) : scorer_(scorer) {}
  pagmo::vector_double fitness(const pagmo::vector_double& x) const { return {scorer_->value(x)}; }
  std::pair<pagmo::vector_double, pagmo::vector_double> get_bounds() const {
    return scorer_->bounds();
  }
  std::string get_name() const { return "Lignara calibration"; }

 private:
  Scorer* scorer_ = nullptr;
};

// What one search found: its best point and that point's objective value.
struct SearchOutcome {
  std::vector<double> x;
  double f = std::numeric_limits<double>::infinity();
  bool found = false;
  bool stopped = false;
  std::int64_t evaluations = 0;
};

struct Island {
  std::unique_ptr<Scorer> scorer;
  std::optional<pagmo::population> population;
  pagmo::algorithm algorithm;
  bool stopped = false;
  unsigned seed = 0;
};

}  // namespace

namespace {

// The score over n years, the k-th (1-based) at the position position(k) of the series.
template <class Position>
double score_over(const Site& site, const Evaluation& evaluation, std::int32_t n, Position position,
                  Objective objective) {
  const REAL100 model = evaluation.GR_MIDDLE();
  REAL100 a;
  REAL100 b;
  for (std::int32_t k = 1; k <= n; ++k) {
    a[k] = model[position(k)];
    b[k] = site.GR_INI[position(k)];
  }
  const YearSet all = YearSet::all(n);
  if (objective == Objective::r) {
    // The model index is the growth divided by a positive mean, which leaves the
    // correlation as it is: the growth itself is compared.
    return CORRELATION(over(a, all), over(b, all));
  }
  REAL100 na;
  REAL100 nb;
  DEVIATION(a, n, na);
  DEVIATION(b, n, nb);
  return RMSE(over(na, all), over(nb, all));
}

}  // namespace

double calibration_score(const Site& site, const Evaluation& evaluation, YearSet calibration,
                         Objective objective) {
  return score_over(
      site, evaluation, calibration.count(),
      [&](std::int32_t k) { return calibration.first + k - 1; }, objective);
}

double calibration_score(const Site& site, const Evaluation& evaluation,
                         std::span<const std::int32_t> years, Objective objective) {
  return score_over(
      site, evaluation, static_cast<std::int32_t>(years.size()),
      [&](std::int32_t k) { return years[static_cast<std::size_t>(k - 1)]; }, objective);
}

SearchShape search_shape(std::size_t dimension) {
  SearchShape shape;
  if (dimension == 0) {
    // Nothing to search: the one set is scored once.
    shape.islands = 1;
    shape.population = 0;
    return shape;
  }
  // Twenty particles for a full calibration; a search of a few parameters needs fewer, and
  // a swarm's ring of neighbours needs at least eight.
  shape.population = std::clamp<std::int64_t>(2 * static_cast<std::int64_t>(dimension), 8, 20);
  return shape;
}

namespace {

// One search: swarms on a ring of islands from `seed`, within `budget` evaluations. With a
// gather every island advances on a thread of its own and hands its sets to the gather;
// without, the islands advance one after the other on the calling thread.
SearchOutcome swarm_search(const Site& site, const ParameterSpace& space,
                           const OptimiserOptions& options, std::uint64_t seed,
                           std::int64_t budget, EvaluationGather* gather, FitProgress* progress) {
  const SearchShape shape = search_shape(space.dimension());
  const int islands = shape.islands;

  std::vector<Island> island(static_cast<std::size_t>(islands));
  for (int i = 0; i < islands; ++i) {
    const std::int64_t share = budget / islands + (i < budget % islands ? 1 : 0);
    island[static_cast<std::size_t>(i)].scorer =
        std::make_unique<Scorer>(site, space, options, progress, share, gather);
  }

  const int threads = gather != nullptr ? islands : 1;
  // Calls advance(i) for every island, the islands spread over the threads; which thread
  // advances an island changes nothing in what it computes.
  const auto each_island = [&](const std::function<void(Island&, int)>& advance) {
    run_on_threads(threads, [&](int t) {
      const GatherMembership membership(gather);
      for (int i = t; i < islands; i += threads) {
        Island& is = island[static_cast<std::size_t>(i)];
        if (is.stopped) continue;
        try {
          advance(is, i);
        } catch (const Stopped&) {
          is.stopped = true;
        }
      }
    });
  };

  if (space.dimension() == 0) {
    each_island([&](Island& is, int) { is.scorer->value(space.start()); });
  } else {
    const std::vector<double> start = space.start();
    each_island([&](Island& is, int i) {
      const unsigned island_from = island_seed(seed, i);
      pagmo::problem problem{CalibrationProblem{is.scorer.get()}};
      // Every island holds the starting set, so the search never ends worse than it.
      is.population.emplace(std::move(problem),
                            static_cast<pagmo::population::size_type>(shape.population - 1),
                            island_from);
      is.population->push_back(start);
      is.algorithm = island_algorithm(shape.generations, island_from);
      is.seed = island_from;
    });
    // The islands agree when their champions have scored the same for a sixth of the
    // budget (at least three epochs): every island then holds the best point found and
    // none has bettered it in thousands of evaluations.
    const std::int64_t epoch = islands * shape.population * shape.generations;
    const auto agreeing_epochs = std::max<std::int64_t>(3, (budget / 6 + epoch - 1) / epoch);
    std::int64_t agreeing = 0;
    while (true) {
      bool any = false;
      for (const Island& is : island) {
        if (!is.stopped && is.scorer->remaining() >= shape.population) any = true;
      }
      if (!any) break;
      each_island([&](Island& is, int) {
        const std::int64_t generations =
            std::min<std::int64_t>(shape.generations, is.scorer->remaining() / shape.population);
        if (generations <= 0) return;
        if (generations != shape.generations) {
          // The last, shorter epoch: a swarm of as many generations as the budget leaves.
          is.algorithm = island_algorithm(static_cast<unsigned>(generations), is.seed + 1);
        }
        *is.population = is.algorithm.evolve(*is.population);
      });
      bool stopped = false;
      for (const Island& is : island) stopped = stopped || is.stopped;
      if (stopped) break;
      // Ring migration, the same whatever the threads: every island's champion replaces
      // the worst member of the next island when it is better.
      std::vector<std::pair<pagmo::vector_double, pagmo::vector_double>> champions;
      for (const Island& is : island) {
        const auto b = is.population->best_idx();
        champions.emplace_back(is.population->get_x()[b], is.population->get_f()[b]);
      }
      for (int i = 0; i < islands; ++i) {
        const auto& [x, f] = champions[static_cast<std::size_t>(i)];
        pagmo::population& next = *island[static_cast<std::size_t>((i + 1) % islands)].population;
        const auto w = next.worst_idx();
        if (f[0] < next.get_f()[w][0]) next.set_xf(w, x, f);
      }
      // The islands agree when their champions score the same to the tolerance.
      double lowest = champions[0].second[0];
      double highest = lowest;
      for (const auto& c : champions) {
        lowest = std::min(lowest, c.second[0]);
        highest = std::max(highest, c.second[0]);
      }
      agreeing = highest - lowest <= shape.agreement ? agreeing + 1 : 0;
      if (agreeing >= agreeing_epochs) break;
    }
  }

  // The best island wins; a tie goes to the lower island.
  SearchOutcome outcome;
  const Scorer* best = island[0].scorer.get();
  for (const Island& is : island) {
    outcome.evaluations += is.scorer->count();
    if (is.scorer->best_f() < best->best_f()) best = is.scorer.get();
    outcome.stopped = outcome.stopped || is.stopped;
  }
  // A search that met only sets that stop growth has found nothing to offer; it keeps the
  // least of them as its point.
  outcome.found = best->found() && best->best_f() < kNoGrowth;
  outcome.f = best->best_f();
  outcome.x = best->found() ? best->best_x() : space.start();
  return outcome;
}

}  // namespace

std::uint64_t restart_seed(std::uint64_t seed, int restart) {
  // The first search keeps the fit's own seed; the others draw theirs from it.
  if (restart == 0) return seed;
  std::uint64_t z = seed ^ (0xA0761D6478BD642FULL * static_cast<std::uint64_t>(restart));
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
  return z ^ (z >> 31);
}

OptimiserResult optimise(const Site& site, const ParameterSpace& space,
                         const OptimiserOptions& options, FitProgress* progress) {
  const std::int64_t budget = std::max<std::int64_t>(1, options.evaluations);
  // An ensemble sets the budget of all its members before they start.
  if (progress != nullptr && progress->budget.load() == 0) progress->budget.store(budget);
  // A budget too small for every search to make its first generation makes fewer
  // searches, down to one.
  const std::int64_t least = search_shape(space.dimension()).minimum_evaluations();
  const int restarts =
      space.dimension() == 0
          ? 1
          : static_cast<int>(std::clamp<std::int64_t>(budget / least, 1, std::max(1, options.restarts)));
  const int threads = std::max(1, options.threads);

  // The searches run side by side. With the engine's evaluation each thread keeps a gather
  // that evaluates in lanes the sets of the searches it serves, so that every core fills
  // its lanes; with a caller's evaluator the searches are spread over the threads. Either
  // way a search sees the same numbers, so the fit does not depend on the threads.
  std::vector<std::unique_ptr<EvaluationGather>> gathers;
  if (!options.evaluator) {
    for (int t = 0; t < std::min(threads, restarts); ++t) {
      gathers.push_back(std::make_unique<EvaluationGather>(site));
    }
  }
  std::vector<SearchOutcome> searches(static_cast<std::size_t>(restarts));
  const int runners = gathers.empty() ? std::min(threads, restarts) : restarts;
  run_on_threads(runners, [&](int t) {
    for (int s = t; s < restarts; s += runners) {
      const std::int64_t share = budget / restarts + (s < budget % restarts ? 1 : 0);
      EvaluationGather* gather =
          gathers.empty() ? nullptr : gathers[static_cast<std::size_t>(s) % gathers.size()].get();
      searches[static_cast<std::size_t>(s)] = swarm_search(
          site, space, options, restart_seed(options.seed, s), share, gather, progress);
    }
  });

  // The best search wins; a tie goes to the earlier search.
  OptimiserResult result;
  const SearchOutcome* best = &searches[0];
  for (const SearchOutcome& s : searches) {
    result.evaluations += s.evaluations;
    if (s.f < best->f) best = &s;
  }
  result.found = best->found;
  result.x = best->x;
  space.to_set(result.x, result.set);
  const auto score_of = [&](double f) { return options.objective == Objective::r ? -f : f; };
  result.score = score_of(best->f);
  SearchSummary& summary = result.search;
  summary.restarts = restarts;
  summary.best = result.score;
  double worst_f = best->f;
  for (const SearchOutcome& s : searches) {
    if (!s.found) continue;
    summary.scores.push_back(score_of(s.f));
    if (s.f - best->f <= kSearchAgreement) ++summary.agreeing;
    worst_f = std::max(worst_f, s.f);
  }
  summary.spread = worst_f - best->f;
  return result;
}

}  // namespace lignara
