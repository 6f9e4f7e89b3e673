#include "base/fp_check.h"

#include <cfenv>
#include <string>

#include "base/error.h"

namespace lignara {

namespace {
constexpr int kTrapped = FE_DIVBYZERO | FE_INVALID | FE_OVERFLOW;
}

void fp_clear() {
  std::feclearexcept(kTrapped);
}

bool fp_raised() {
  const bool raised = std::fetestexcept(kTrapped) != 0;
  std::feclearexcept(kTrapped);
  return raised;
}

void fp_check(std::string_view what) {
  const int raised = std::fetestexcept(kTrapped);
  std::feclearexcept(kTrapped);
  if (raised == 0) return;
  std::string kind;
  if (raised & FE_DIVBYZERO) {
    kind = "Division by zero";
  } else if (raised & FE_INVALID) {
    kind = "Invalid floating point operation";
  } else {
    kind = "Floating point overflow";
  }
  throw ArithmeticError(kind + " in " + std::string(what));
}

}  // namespace lignara
