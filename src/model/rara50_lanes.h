#pragma once
// The yearly model for several parameter sets of one year at once, as a search, an
// ensemble or a sweep has them: every set gets, to the bit, what compute_rara50 gives it.

#include <cstddef>
#include <exception>
#include <span>

#include "model/rara50_days.h"
#include "model/rara50_year.h"

namespace lignara {

// One parameter set of a year computed in lanes: its parameters, what its caller formed
// ahead for it, storage and result, and the error compute_rara50 throws for it. A lane
// that enters with a failure is left alone.
struct Rara50Lane {
  const Rara50Parameters* parameters = nullptr;
  const Rara50YearCache* cache = nullptr;
  Rara50Days* days = nullptr;
  Rara50Result* result = nullptr;
  std::exception_ptr failure;
};

// The most lanes advanced together; more are taken in groups of this size.
inline constexpr std::size_t kMaxRara50Lanes = 8;

// The same year for up to kMaxRara50Lanes parameter sets at once: every lane gets, to the
// bit, the result that compute_rara50 gives its set, or in `failure` the error it throws;
// a failing lane touches no other. Each set's year starts and ends on its own; the days
// between run through the one daily step compute_rara50 uses (model/daily_step.h), with a
// vector of numbers in place of each number, one lane per set (model/lanes.h): a single
// set's day waits on its divisions (the moisture of each day depends on the day before),
// while the lanes of independent sets share each instruction. The days keep what yearly
// results read (a set with all_days is computed on its own).
void compute_rara50_lanes(const Rara50Climate& climate, std::span<Rara50Lane> lanes);

// How many sets the lanes advance together: two vectors of four.
std::size_t rara50_lane_width();

// Makes compute_rara50_lanes use the portable vectors (true) or the best this processor
// offers (false, the start): both give the same bits, which a test can so compare.
void use_portable_lanes(bool portable);

// The spring release of several sets of one year, kMaxReleaseLanes at a time side by side,
// each given the bits spring_release (model/soil_water.h) gives it alone: PRE is the
// year's precipitation, which the days of every set hold before their release;
// TOTAL_PRECIN[j] is what set j carries in.
inline constexpr std::size_t kMaxReleaseLanes = 8;
void spring_release_in_lanes(const ARRAY366& PRE, std::span<const double> TOTAL_PRECIN,
                             std::span<Rara50Days* const> days);

}  // namespace lignara
