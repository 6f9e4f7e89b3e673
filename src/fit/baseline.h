#pragma once
// The climate baseline a fit is judged beside: the best one-line regression of the
// chronology on one seasonal climate value. A process model earns its parameters only if
// it beats this on the years it was not fitted on.
//
// Candidates. The mean daily temperature, or the precipitation sum, over 1 to 6
// consecutive months of a 24-month window: months 1..24 counted from the first month of
// the growth year (`growth_year_start`, 1 = January) in the calendar year before the ring's
// year Y. With the start in January month 1 is January of Y - 1, month 13 January of Y and
// month 24 December of Y; with the start in July month 1 is July of Y - 1 and month 24 June
// of Y + 1. There are 24 + 23 + ... + 19 = 129 windows, each for both variables: 258
// candidates.
//
// Values. A calendar month is available in a year when every one of its days lies in the
// year's daily series (days NU + 1 .. NU + M of the calendar year, gaps already filled by
// the climate reader). A candidate's value for ring year Y exists only when all its months
// are available, in whichever processed years they fall:
//   mean temperature    = sum of the daily temperatures of its months / their days
//   precipitation sum   = sum of the daily precipitation of its months (mm)
// (each month summed in day order, the months added in order).
//
// Choice, on the calibration years only. A candidate qualifies when its value exists in
// at least max(5, ceil(0.8 n_c)) of the n_c calibration years and, over those years,
// neither it nor the chronology holds the same value in every year (run/statistics.h
// same_to_rounding). The chosen candidate has the largest |r| (Pearson, run/statistics.h
// CORRELATION, over those years) with the chronology; a tie in |r| goes to the window that
// starts earlier, then to the shorter, then to temperature before precipitation.
//
// The baseline's estimate of the chronology, in every processed year where the chosen
// value exists, is the least-squares line of the chronology on it over the calibration
// years where it exists (fit/verification.h calibration_line). Each period is compared
// over its years where the value exists: the estimate is the series compared with the
// chronology and the estimate at once (fit/period_statistics.h estimate_statistics), so r,
// synchronicity and RMSE are `compare`'s of the estimate against the chronology. RE and the
// sign test take the chronology's mean over the calibration years the line was fitted on
// as their reference.
//
// The search over 258 candidates chooses the best of many on the calibration years, so the
// baseline's calibration r and its p flatter it (the p does not allow for the search); its
// verification statistics are the fair comparison with the model.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "fit/period_statistics.h"
#include "fit/periods.h"
#include "fit/verification.h"
#include "run/site.h"

namespace lignara {

inline constexpr std::int32_t kBaselineWindowMonths = 24;
inline constexpr std::int32_t kBaselineLongestSeason = 6;

enum class ClimateVariable { temperature, precipitation };

// `months` consecutive months from month `first_month` (1..24) of the 24-month window.
struct ClimateSeason {
  ClimateVariable variable = ClimateVariable::temperature;
  std::int32_t first_month = 1;
  std::int32_t months = 1;

  friend bool operator==(const ClimateSeason&, const ClimateSeason&) = default;
};

// The season in words, with English month names and the calendar year relative to the
// ring's year: months of one calendar year read "June" or "May-July", preceded by
// "previous " (Y - 1) or "next " (Y + 1) unless they are of Y itself; a season across two
// calendar years names both: "previous October - current January". The variable comes
// first: "mean temperature May-June", "precipitation sum previous September-November".
// A season outside the window, or a start outside 1..12, is an Error.
std::string season_text(const ClimateSeason& season, std::int32_t growth_year_start = 1);

// The season's value in every processed year of the site (site.years, in order), empty
// where it does not exist.
std::vector<std::optional<double>> season_values(const Site& site, const ClimateSeason& season,
                                                 std::int32_t growth_year_start = 1);

struct Baseline {
  ClimateSeason season;
  std::int32_t growth_year_start = 1;
  std::string predictor;  // season_text
  // Pearson's r of the value with the chronology over the calibration years used for the
  // choice (signed: a negative r is a negative response).
  double calibration_r = 0.0;
  CalibrationLine line;  // chronology ~ line.intercept + line.slope * value
  // Every processed year where the value exists, in year order.
  std::vector<std::int32_t> years;
  std::vector<double> values;
  std::vector<double> estimate;
  // Each period over its years where the value exists: first_year, last_year and n_years
  // are of the years used.
  PeriodStatistics calibration;
  // Absent without verification years, and when fewer than two verification years have
  // the value or the estimate or the chronology has no spread over them.
  std::optional<PeriodStatistics> verification;
  PeriodStatistics all;
};

// The baseline of the site's chronology (site.GR_INI) for the fit's periods. Empty when no
// candidate qualifies. A `growth_year_start` outside 1..12 is an Error.
std::optional<Baseline> climate_baseline(const Site& site, const Periods& periods,
                                         std::int32_t growth_year_start = 1);

}  // namespace lignara
