#pragma once
// The last stage of a run: model index and standardisation, the run summary file, both
// charts, the comparison with the chronology and the previous slider values.

#include <cstdint>
#include <filesystem>

#include "io/parameter_set.h"
#include "io/run_summary.h"
#include "run/program_state.h"
#include "run/run_view.h"

namespace lignara {

struct RunCompletionInputs {
  std::filesystem::path summary_file;  // RESULT_PATH + AREANAME + " BEGYEAR - ENDYEAR.dat"
  std::int32_t BEGYEAR = 0;
  std::int32_t ENDYEAR = 0;
  std::int32_t JJ1 = 0;
  const ParameterSet& run_set;  // the run's arrays as the last year left them
  const YearResults& years;
};

// Runs to its end or stops at the first failure; what was done before it stays done.
void complete_run(const RunCompletionInputs& in, ProgramState& state, RunView& view);

}  // namespace lignara
