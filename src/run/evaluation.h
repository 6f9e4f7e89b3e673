#pragma once
// Evaluating a site with a parameter set: the yearly model for every year that has
// climate, in year order, with soil moisture, snow and the precipitation after the season
// carried from each year to the next. Touches no disk; after the first evaluation into
// the same Evaluation it allocates nothing, so a calibration or a sensitivity sweep can
// run thousands of evaluations a second.
//
// Writing the tables, drawing the charts and setting the labels are separate steps that
// take an Evaluation (run/run_completion.h).

#include <cstddef>
#include <cstdint>
#include <exception>
#include <span>
#include <vector>

#include "base/array1.h"
#include "io/parameter_set.h"
#include "model/rara50.h"
#include "model/rara50_lanes.h"
#include "run/site.h"
#include "run/year_cache.h"

namespace lignara {

enum class Detail {
  yearly,  // the yearly series only, as fast as the model can be run
  daily,   // also every day of every year and the daily mean responses, for the daily
           // table, the growth-rate chart and the daily views
};

struct Evaluation {
  // One result per year of the site, in year order (position k - 1 for the k-th year).
  std::vector<Rara50Result> years;
  // The mean daily responses over the years: soil moisture (GRW) and temperature (GRT);
  // Detail::daily only.
  ARRAY366 GRW;
  ARRAY366 GRT;
  // The days of every year, filled only for Detail::daily.
  std::vector<Rara50Days> days;

  std::int32_t NUM() const { return static_cast<std::int32_t>(years.size()); }
  // The yearly model growth at positions 1..NUM, the series MIDDLE turns into the index.
  REAL100 GR_MIDDLE() const;

  // Working storage, kept between evaluations: the days of a yearly evaluation and what
  // is formed once for the years (run/year_cache.h).
  Rara50Days scratch_days;
  YearCache cache;
};

// Evaluates `site` with `run_set`, a set as a run uses it (slider values applied, K[1]
// from the check box, temperatures in order; see prepare_run_set). The climate
// corrections P[26]..P[29] belong to the site: a set with other values is refused with an
// Error. Throws the yearly model's errors (ArithmeticError naming the year).
void evaluate(const Site& site, const ParameterSet& run_set, Evaluation& out,
              Detail detail = Detail::yearly);

// The model index of an evaluation of `run_set` at positions 1..NUM, formed as a run forms
// it: MIDDLE over the yearly growth with the set's stored mean and the run's mean-rates
// setting.
REAL100 model_index(const Evaluation& evaluation, const ParameterSet& run_set,
                    std::int32_t MEAN_RATES);

// Several parameter sets of one site at once, as a search, an ensemble or a sweep has
// them: the evaluation of each set (Detail::yearly), or the error evaluate throws for it.
struct EvaluationBatch {
  // One per set, in the order of the sets; the storage is kept from one batch to the next.
  // May hold more than the last batch's sets: only the first sets.size() belong to it.
  std::vector<Evaluation> evaluations;
  // Per set, the error evaluate(site, set, ...) throws; empty when the set evaluated.
  std::vector<std::exception_ptr> failures;
  // The keys of the site's distinct temperatures, for the sets' exponential memos.
  TemperatureKeys keys;
};

// How many sets are advanced together: two vectors of four lanes (model/rara50_lanes.h), the
// most the model's lanes take at once.
std::size_t lane_width();

// Evaluates every set of `sets` on `site`, `width` sets at a time in lanes
// (model/rara50_lanes.h):
// each set's years, and each set's failure, are to the bit what evaluate(site, set, out,
// Detail::yearly) gives; a set that fails leaves the others untouched.
void evaluate_batch(const Site& site, std::span<const ParameterSet> sets, EvaluationBatch& out,
                    std::size_t width = lane_width());

}  // namespace lignara
