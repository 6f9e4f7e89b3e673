#pragma once
// The slots of the parameter arrays that the growth model and a run's preparation read,
// by name.
//
// A parameter file stores the model's parameters by position: P[1]..P[31] (reals),
// K[1]..K[20] (whole numbers, switches and periods) and PC[1]..PC[20]. The positions are
// the file's layout and never change; the names below are what each position means to the
// model, so that code reads P[kW1] where the model's description says W1.
//
// Units: temperatures in deg C, temperature sums in deg C * days, precipitation and soil
// water in mm (the unit of the climate files after scaling), soil moisture as a fraction
// of the root-zone depth (dimensionless, 0..1), depths in mm of water, periods in days.
// Growth rates and responses are dimensionless (0..1 per day).

namespace lignara {

// --- P: reals ---------------------------------------------------------------------------

// Temperature response of growth: 0 up to T1, rising to 1 at T2, 1 up to T3, falling to 0
// at T4 (deg C). A run keeps them rising (see order_temperatures).
inline constexpr int kT1 = 1;  // minimum temperature for growth
inline constexpr int kT2 = 2;  // lower end of the optimal temperatures
inline constexpr int kT3 = 3;  // upper end of the optimal temperatures
inline constexpr int kT4 = 4;  // maximum temperature for growth

// Soil-moisture response: 0 up to W1, rising to 1 at W2, 1 up to W3, falling to 0 at W4
// (relative soil moisture). W4 is also the largest moisture the soil can hold, and W1
// the smallest it keeps.
inline constexpr int kW4 = 5;   // maximum soil moisture for growth
inline constexpr int kW1 = 17;  // minimum soil moisture for growth
inline constexpr int kW2 = 18;  // lower end of the optimal soil moistures
inline constexpr int kW3 = 19;  // upper end of the optimal soil moistures

// Added to every daily temperature before the model uses it (deg C).
inline constexpr int kTempShift = 6;

// Soil thaw (used when K[kSoilMelting] = 1).
inline constexpr int kTm = 7;   // 11-day temperature sum at which the soil starts to thaw
inline constexpr int kSm1 = 8;  // thaw rate per degree of the previous day (mm / deg C)
inline constexpr int kSm2 = 9;  // slowing of the thaw with the thawed depth (1 / mm)

// Water balance.
inline constexpr int kW0 = 10;         // soil moisture on day 1 of the first year; a run
                                       // carries the last day's moisture here year by year
inline constexpr int kPmax = 11;       // most rain, and most melt water, entering the soil
                                       // in one day (mm)
inline constexpr int kRootDepth = 13;  // root-zone depth lr (mm of water); must be positive
inline constexpr int kC2 = 14;         // transpiration per unit of growth rate (mm)
inline constexpr int kC3 = 15;         // temperature dependence of transpiration (1 / deg C)
inline constexpr int kC1 = 16;         // fraction of precipitation passing the crown
inline constexpr int kCd = 21;         // fraction of the soil water drained per day

// Season start: the K[kTempSumDays]-day temperature sum that starts growth (Tbeg, Tg).
inline constexpr int kTbeg = 22;

// Snow.
inline constexpr int kSnow0 = 23;         // snow store on day 1 (mm of water); a run carries
                                          // the last day's store here year by year
inline constexpr int kSnowMeltTemp = 25;  // at or below it precipitation falls as snow and
                                          // nothing melts (deg C)

// The stored mean growth that the model index divides by when "mean rates" is chosen; a
// run that computes its own mean saves it here.
inline constexpr int kMeanGrowth = 24;

// Linear corrections from the climate station to the site, applied when the climate is
// read: T = P[26] * T + P[27], precipitation = P[28] * precipitation + P[29].
inline constexpr int kTempScale = 26;
inline constexpr int kTempOffset = 27;
inline constexpr int kPrecScale = 28;
inline constexpr int kPrecOffset = 29;

// Coefficient of the solar factor on every day but the year's last.
inline constexpr int kSolar = 31;

// --- K: whole numbers ------------------------------------------------------------------

inline constexpr int kSoilMelting = 1;  // 1: the soil thaws during the year; 0: it never
                                        // freezes (set by the "Soil Melting" check box)
inline constexpr int kSnowMelting = 4;  // not 0: precipitation is stored as snow and melts
inline constexpr int kTempSumDays = 9;  // days of the temperature sum that starts the season

// --- KC: reals (cell formation) -------------------------------------------------------

// Days of latewood formation (days). The yearly model does not read it; a run passes it on
// in PC[kLatewoodDaysCopy].
inline constexpr int kLatewoodDays = 8;

// --- PC: reals ------------------------------------------------------------------------

// Critical growth rate Vcr: the season ends before two consecutive days below it. It is
// also the yearly growth of a year without a season.
inline constexpr int kVcr = 1;

// A copy of KC[kLatewoodDays] (days), taken when the parameter file is read, so that a
// saved set carries the two equal.
inline constexpr int kLatewoodDaysCopy = 16;

}  // namespace lignara
