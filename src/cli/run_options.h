#pragma once
// The options lignara-run and lignara-fit share: the five inputs of a run, the two check
// boxes and --set. Both tools name and check them the same way, so a command line that
// works for one works for the other.

#include <cstdint>
#include <string>
#include <vector>

#include "io/folder_lock.h"
#include "io/parameter_set.h"
#include "run/growth.h"

namespace lignara::cli {

// Exit status of a call the parser refuses (an unknown option, a missing or repeated one, a
// value the tool cannot use).
inline constexpr int kUsageError = 2;

struct RunOptions {
  RunInputs in;
  bool soil_melting = false;
  bool mean_rates = false;
  std::vector<std::string> settings;  // --set NAME=VALUE, in the order given
  // --lock-wait: seconds to wait for another run writing the same result folder.
  std::int64_t lock_wait = kDefaultLockWait.count();
};

// "P1_TB, P2_TB, ...": the slider names, for help texts and messages.
std::string slider_names();

// "P1_TB=5": the slider variable takes the value and its flag is set, as if the slider had
// been moved there. Throws ConversionError for a malformed setting, an unknown name, a text
// that is not a number, a value outside the slider's range or a slider already set (a name
// given twice, of which one would silently win).
void apply_setting(const std::string& setting, SliderValues& sliders);

}  // namespace lignara::cli
