#pragma once
// The run summary table: one row per processed year with the model index and the
// chronology, raw and standardised, and the season results of the yearly model.

#include <cstdint>
#include <string>

#include "base/array1.h"

namespace lignara {

// The per-year season results of a run, at the position of the processed year.
struct YearResults {
  INTEGER100 DAYTMIN;    // first day whose running temperature sum exceeds K[9]*T1
  INTEGER100 BGROWTH1;   // first day of the growth season
  INTEGER100 EGROWTH1;   // last day of the growth season
  INTEGER100 DURGROWTH;  // EGROWTH1 - BGROWTH1 (no +1)
  REAL100 TEMTMIN;       // running temperature sum on day DAYTMIN
  REAL100 TEMTBEG;       // running temperature sum on the season's first day
  REAL100 VCR;           // cumulative growth rate at the season's end
};

// The yearly series the table prints, position k = k-th processed year.
struct SummarySeries {
  const INTEGER100& YEARS_ARRAY;
  const REAL100& ANOTHER_GR_MIDDLE;  // model index
  const REAL100& GR_INI;             // chronology as read
  const REAL100& GR_NORM;            // standardised model index
  const REAL100& INI_NORM;           // standardised chronology
};

// The two header lines, CR LF each.
std::string format_run_summary_header(std::int32_t BEGYEAR, std::int32_t ENDYEAR);
// Rows 1..JJ1, CR LF each.
std::string format_run_summary_rows(std::int32_t JJ1, const SummarySeries& series,
                                    const YearResults& years);

}  // namespace lignara
