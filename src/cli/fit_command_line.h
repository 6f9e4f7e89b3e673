#pragma once
// lignara-fit's command line: its options, help text and checks, on the options both tools
// share (cli/command_line.h).

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "cli/run_options.h"
#include "fit/fit_start.h"
#include "fit/optimiser.h"

namespace lignara::cli {

struct FitCommand {
  RunOptions options;
  std::vector<std::string> free;  // --free texts, in the order given
  std::string calibrate;          // --calibrate FIRST-LAST
  Objective objective = Objective::r;
  std::int64_t evaluations = kDefaultEvaluations;
  std::uint64_t seed = 1;
  int restarts = kDefaultRestarts;
  bool cross_validate = false;
  int threads = 2;
  bool json = false;
  std::string out;
  std::int32_t ensemble = 0;  // 0: a single fit
  std::string ensemble_csv;
  bool posterior = false;
  std::int64_t posterior_samples = kDefaultPosteriorSamples;
  std::vector<std::string> priors;  // --prior texts, in the order given
  std::string posterior_csv;
};

// Reads lignara-fit's command line into `command`. Returns the exit status when the tool
// has nothing more to do: 0 after the help was printed, kUsageError after a refused call
// (the parser's message printed); nothing when the fit goes on.
std::optional<int> parse_fit_command(int argc, char** argv, FitCommand& command);

}  // namespace lignara::cli
