#include "fit/optimiser.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <mutex>
#include <span>
#include <utility>
#include <vector>

#include "base/error.h"
#include "fit/fit_assessment.h"
#include "fit/swarm.h"

namespace lignara {

namespace {

// The value of a point the model refuses (no season, no spread, an arithmetic trap). It
// is worse than any score, but finite, so that the search simply moves away from it.
constexpr double kRefused = 1e3;
// The value of a set that stops growth in too many of the scored years: above every score
// (-1 <= -r, a standardised RMSE below 3), below a refused point.
constexpr double kNoGrowth = 10.0;

// Successive halving: a fit starts 2^kHalvings times the searches it finishes with, and
// after each round keeps the better half; the last round, in which only the finalists
// search, takes kFinalShare of the budget and the earlier rounds share the rest equally.
// On the twins of tests/swiss_twins.h, sixteen searches halved twice to four reached higher
// and closer calibration r than four searches alone (water twin, seeds 1-5: 0.961-0.972
// against 0.938-0.970) or thirty-two halved three times, whose first searches are too short
// to tell a good region from a lucky start.
constexpr int kHalvings = 2;
constexpr double kFinalShare = 0.5;

// Seeds far apart in the generator's state even for neighbouring seeds (splitmix64), so
// that seed 1's second island shares no stream with seed 2's first.
std::uint64_t island_seed(std::uint64_t seed, int island) {
  std::uint64_t z = seed + 0x9E3779B97F4A7C15ULL * static_cast<std::uint64_t>(island + 1);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
  return z ^ (z >> 31);
}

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

// The objective the search minimises for a set the engine evaluated.
double objective_value(const Site& site, const OptimiserOptions& options,
                       const Evaluation& evaluation) {
  const REAL100 growth = evaluation.GR_MIDDLE();
  const bool resampled = !options.resample.empty();
  const std::int32_t stopped = resampled ? years_without_growth(growth, options.resample)
                                         : years_without_growth(growth, options.calibration);
  const auto scored = static_cast<double>(
      resampled ? static_cast<std::int32_t>(options.resample.size()) : options.calibration.count());
  if (stopped > kNoGrowthShare * scored) {
    // A set that stops growth in many years describes no tree, however well its other
    // years follow the chronology. It is worse than any set that grows, and better the
    // fewer such years it has, so that the search is led back to sets that grow.
    return kNoGrowth + stopped / scored;
  }
  const double score = resampled
                           ? calibration_score(site, evaluation, options.resample, options.objective)
                           : calibration_score(site, evaluation, options.calibration, options.objective);
  return options.objective == Objective::r ? -score : score;
}

// One of a fit's independent searches: swarms on a ring of islands, each with its share
// of the search's budget, and the best set the search has scored.
struct Search {
  std::vector<Swarm> islands;
  std::vector<std::int64_t> remaining;  // of each island's budget
  std::int64_t evaluations = 0;
  unsigned generations = 0;  // since the islands last migrated
  std::int64_t agreeing = 0;  // epochs in a row in which the islands' champions agreed
  bool ended = false;    // its islands agreed
  bool dropped = false;  // a better half of the searches went on without it
  double best_f = std::numeric_limits<double>::infinity();
  std::vector<double> best_x;
};

// Ring migration, the same whatever the threads: every island's champion replaces the
// worst memory of the next island when it is better. Returns whether the champions
// scored the same to `tolerance` before they moved.
bool migrate(Search& search, double tolerance) {
  const std::size_t n = search.islands.size();
  std::vector<std::pair<std::vector<double>, double>> champions;
  for (const Swarm& island : search.islands) {
    const std::size_t b = island.best_memory();
    champions.emplace_back(island.memory(b), island.memory_value(b));
  }
  for (std::size_t i = 0; i < n; ++i) {
    Swarm& next = search.islands[(i + 1) % n];
    const std::size_t w = next.worst_memory();
    if (champions[i].second < next.memory_value(w)) {
      next.replace_memory(w, champions[i].first, champions[i].second);
    }
  }
  double lowest = champions[0].second;
  double highest = lowest;
  for (const auto& c : champions) {
    lowest = std::min(lowest, c.second);
    highest = std::max(highest, c.second);
  }
  return highest - lowest <= tolerance;
}

// Passes a new best score of the fit to whoever watches it.
void report_best(FitProgress* progress, Objective objective, double score,
                 const std::vector<double>& x) {
  if (progress == nullptr) return;
  const bool higher = objective == Objective::r;
  // Under the lock the score and its point change together.
  const std::lock_guard lock(progress->best_mutex);
  const double seen = progress->best_score.load();
  if (progress->any.load() && !(higher ? score > seen : score < seen)) return;
  progress->best_score.store(score);
  progress->best_x = x;
  progress->any.store(true);
  progress->best_version.fetch_add(1);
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

namespace {

// How a fit's budget is spent: `started` searches in the first round, half of them going on
// after each round (successive halving), `round_budget` evaluations shared by the searches
// of each round, and `finalists` searches that run to the end.
struct SearchPlan {
  int finalists = 1;
  int started = 1;
  std::vector<std::int64_t> round_budget;
};

SearchPlan plan_searches(std::int64_t budget, const SearchShape& shape, int restarts,
                         std::size_t dimension) {
  SearchPlan plan;
  const std::int64_t least = shape.minimum_evaluations();
  // A budget too small for every search to make its first generation makes fewer
  // searches, down to one.
  plan.finalists = dimension == 0 ? 1
                                  : static_cast<int>(std::clamp<std::int64_t>(
                                        budget / least, 1, std::max(1, restarts)));
  int rounds = dimension == 0 ? 1 : kHalvings + 1;
  // Fewer rounds when the earlier ones could not give every search its first generations.
  const auto early = [&](int n) {
    return static_cast<std::int64_t>(static_cast<double>(budget) * (1.0 - kFinalShare) / (n - 1));
  };
  while (rounds > 1 && early(rounds) < (plan.finalists << (rounds - 1)) * least) --rounds;
  plan.started = plan.finalists << (rounds - 1);
  std::int64_t left = budget;
  for (int r = 0; r + 1 < rounds; ++r) {
    plan.round_budget.push_back(early(rounds));
    left -= early(rounds);
  }
  plan.round_budget.push_back(left);
  return plan;
}

// The searches of a fit advancing side by side, a generation at a time.
class SideBySide {
 public:
  SideBySide(const Site& site, const ParameterSpace& space, const OptimiserOptions& options,
             const SearchPlan& plan, FitProgress* progress)
      : site_(site),
        space_(space),
        options_(options),
        progress_(progress),
        shape_(search_shape(space.dimension())),
        particles_(static_cast<std::size_t>(std::max<std::int64_t>(1, shape_.population))),
        batch_(options.evaluator, std::max(1, options.threads)) {
    const std::vector<double> lower = space.lower();
    const std::vector<double> upper = space.upper();
    const std::vector<double> start = space.start();
    // Every island holds the starting set as its first particle, so that no search ends
    // worse than the set it started from. Without free parameters the one set is scored
    // once.
    searches_.resize(static_cast<std::size_t>(plan.started));
    for (int s = 0; s < plan.started; ++s) {
      Search& search = searches_[static_cast<std::size_t>(s)];
      const std::uint64_t seed = restart_seed(options.seed, s);
      for (int i = 0; i < shape_.islands; ++i) {
        search.islands.emplace_back(lower, upper, particles_, start, island_seed(seed, i));
        search.remaining.push_back(0);
      }
    }
    // The islands agree when their champions have scored the same for a sixth of a
    // finalist's budget (at least three epochs): every island then holds the best point
    // found and none has bettered it in thousands of evaluations.
    std::int64_t finalist_budget = 0;
    for (std::size_t r = 0; r < plan.round_budget.size(); ++r) {
      finalist_budget += plan.round_budget[r] / (plan.started >> r);
    }
    const std::int64_t epoch =
        shape_.islands * static_cast<std::int64_t>(particles_) * shape_.generations;
    agreeing_epochs_ = std::max<std::int64_t>(3, (finalist_budget / 6 + epoch - 1) / epoch);
  }

  // Keeps the better half of the searches (the earlier of equal ones first).
  void halve() {
    std::vector<Search*> on;
    for (Search& search : searches_) {
      if (!search.dropped) on.push_back(&search);
    }
    std::stable_sort(on.begin(), on.end(),
                     [](const Search* a, const Search* b) { return a->best_f < b->best_f; });
    for (std::size_t k = on.size() / 2; k < on.size(); ++k) on[k]->dropped = true;
  }

  // Shares `amount` evaluations among the searches that go on, and each search's share
  // among its islands.
  void fund(std::int64_t amount) {
    const auto searching = static_cast<std::int64_t>(std::count_if(
        searches_.begin(), searches_.end(), [](const Search& s) { return !s.dropped; }));
    std::int64_t s = 0;
    for (Search& search : searches_) {
      if (search.dropped) continue;
      const std::int64_t share = amount / searching + (s++ < amount % searching ? 1 : 0);
      const auto n = static_cast<std::int64_t>(search.islands.size());
      for (std::size_t i = 0; i < search.islands.size(); ++i) {
        search.remaining[i] += share / n + (static_cast<std::int64_t>(i) < share % n ? 1 : 0);
      }
    }
  }

  // Moves every island that goes on by one generation and scores it. Returns false when
  // no island had budget left for a generation, or the watcher asked to stop.
  bool generation() {
    if (stopped()) return false;
    sets_.clear();
    points_.clear();
    for (const Search& search : searches_) {
      for (std::size_t i = 0; i < search.islands.size(); ++i) {
        if (!goes_on(search, i)) continue;
        for (const std::vector<double>& x : search.islands[i].positions()) {
          points_.push_back(space_.feasible(x));
          space_.to_set(points_.back(), sets_.emplace_back());
        }
      }
    }
    if (sets_.empty()) return false;
    batch_.evaluate(site_, sets_);
    f_.assign(sets_.size(), kRefused);
    for (std::size_t k = 0; k < sets_.size(); ++k) {
      if (batch_.failure(k)) continue;
      try {
        f_[k] = objective_value(site_, options_, batch_.evaluation(k));
      } catch (const Error&) {
        // A series without spread cannot be scored: refused like a failed set.
      }
    }
    std::size_t k = 0;
    for (Search& search : searches_) {
      bool moved = false;
      for (std::size_t i = 0; i < search.islands.size(); ++i) {
        if (!goes_on(search, i)) continue;
        search.islands[i].tell(std::span<const double>(f_).subspan(k, particles_));
        for (std::size_t p = 0; p < particles_; ++p, ++k) remember(search, k);
        search.remaining[i] -= static_cast<std::int64_t>(particles_);
        search.evaluations += static_cast<std::int64_t>(particles_);
        moved = true;
      }
      if (moved) after_generation(search);
    }
    if (progress_ != nullptr) {
      progress_->evaluations.fetch_add(static_cast<std::int64_t>(sets_.size()),
                                       std::memory_order_relaxed);
    }
    return true;
  }

  bool stopped() const {
    return progress_ != nullptr && progress_->stop.load(std::memory_order_relaxed);
  }

  const std::vector<Search>& searches() const { return searches_; }

 private:
  bool goes_on(const Search& search, std::size_t i) const {
    return !search.ended && !search.dropped &&
           search.remaining[i] >= static_cast<std::int64_t>(particles_);
  }

  // The search's best, and the fit's for whoever watches. The first of equal scores stays
  // the best, whatever the threads.
  void remember(Search& search, std::size_t k) {
    if (!(f_[k] < search.best_f)) return;
    search.best_f = f_[k];
    search.best_x = points_[k];
    if (f_[k] < kNoGrowth) {
      report_best(progress_, options_.objective,
                  options_.objective == Objective::r ? -f_[k] : f_[k], points_[k]);
    }
  }

  // Islands migrate after every epoch of generations, and once more when their budget is
  // spent (a shorter epoch); the search ends when they have agreed long enough. Then its
  // particles move on.
  void after_generation(Search& search) {
    if (space_.dimension() == 0) {
      search.ended = true;
      return;
    }
    bool budget_left = false;
    for (std::size_t i = 0; i < search.islands.size(); ++i) budget_left |= goes_on(search, i);
    if (++search.generations >= shape_.generations || !budget_left) {
      search.generations = 0;
      search.agreeing = migrate(search, shape_.agreement) ? search.agreeing + 1 : 0;
      if (search.agreeing >= agreeing_epochs_) search.ended = true;
    }
    if (search.ended) return;
    for (Swarm& island : search.islands) island.move();
  }

  const Site& site_;
  const ParameterSpace& space_;
  const OptimiserOptions& options_;
  FitProgress* progress_;
  const SearchShape shape_;
  const std::size_t particles_;
  std::int64_t agreeing_epochs_ = 3;
  std::vector<Search> searches_;
  ThreadedBatch batch_;
  std::vector<ParameterSet> sets_;
  std::vector<std::vector<double>> points_;  // the feasible point of each set
  std::vector<double> f_;
};

}  // namespace

OptimiserResult optimise(const Site& site, const ParameterSpace& space,
                         const OptimiserOptions& options, FitProgress* progress) {
  const std::int64_t budget = std::max<std::int64_t>(1, options.evaluations);
  // An ensemble sets the budget of all its members before they start.
  if (progress != nullptr && progress->budget.load() == 0) progress->budget.store(budget);
  const SearchShape shape = search_shape(space.dimension());
  const SearchPlan plan = plan_searches(budget, shape, options.restarts, space.dimension());

  SideBySide side(site, space, options, plan, progress);
  for (std::size_t round = 0; round < plan.round_budget.size() && !side.stopped(); ++round) {
    if (round > 0) side.halve();
    side.fund(plan.round_budget[round]);
    while (side.generation()) {
    }
  }

  // The best search that went on to the end wins (searches only improve, so no dropped
  // search is better); a tie goes to the earlier search.
  OptimiserResult result;
  const Search* best = nullptr;
  for (const Search& s : side.searches()) {
    result.evaluations += s.evaluations;
    if (!s.dropped && (best == nullptr || s.best_f < best->best_f)) best = &s;
  }
  // A fit that met only sets that stop growth has found nothing to offer; it keeps the
  // least of them as its point.
  result.found = best->best_f < kNoGrowth;
  result.x = best->best_x.empty() ? space.start() : best->best_x;
  space.to_set(result.x, result.set);
  const auto score_of = [&](double value) { return options.objective == Objective::r ? -value : value; };
  result.score = score_of(best->best_f);
  SearchSummary& summary = result.search;
  summary.restarts = plan.finalists;
  summary.best = result.score;
  double worst_f = best->best_f;
  for (const Search& s : side.searches()) {
    if (s.dropped || !(s.best_f < kNoGrowth)) continue;
    summary.scores.push_back(score_of(s.best_f));
    if (s.best_f - best->best_f <= kSearchAgreement) ++summary.agreeing;
    worst_f = std::max(worst_f, s.best_f);
  }
  summary.spread = worst_f - best->best_f;
  return result;
}

}  // namespace lignara
