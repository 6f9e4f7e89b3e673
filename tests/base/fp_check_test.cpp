#include "base/fp_check.h"

#include <gtest/gtest.h>

#include <cfenv>
#include <cmath>
#include <limits>
#include <string>

#include "base/error.h"
#include "test_util.h"

namespace lignara {
namespace {

// The operations are done on volatile values, so the compiler cannot fold them away and
// the processor really raises the flag, as the model's arithmetic would.
void divide_by_zero() {
  volatile double zero = 0.0;
  volatile double r = 1.0 / zero;
  (void)r;
}
void invalid_operation() {
  volatile double zero = 0.0;
  volatile double r = zero / zero;
  (void)r;
}
void overflow() {
  volatile double big = std::numeric_limits<double>::max();
  volatile double r = big * 2.0;
  (void)r;
}
void underflow_and_inexact() {
  volatile double tiny = std::numeric_limits<double>::min();
  volatile double r = tiny / 3.0;
  (void)r;
}

// Each trapped flag gives its own words, named after the step; the flags are clear again
// afterwards, so the next step starts clean.
TEST(FpCheck, EachTrappedFlagIsAnArithmeticErrorNamingTheStep) {
  const struct {
    void (*raise)();
    const char* message;
  } cases[] = {
      {divide_by_zero, "Division by zero in RARA50"},
      {invalid_operation, "Invalid floating point operation in RARA50"},
      {overflow, "Floating point overflow in RARA50"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    fp_clear();
    c.raise();
    test::expect_error<ArithmeticError>([] { fp_check("RARA50"); }, c.message);
    EXPECT_NO_THROW(fp_check("RARA50"));
  }
}

TEST(FpCheck, UnderflowAndInexactResultsAreNoError) {
  fp_clear();
  underflow_and_inexact();
  EXPECT_NO_THROW(fp_check("a step"));
  EXPECT_FALSE(fp_raised());
}

// A flag raised before the step began is not the step's.
TEST(FpCheck, ClearForgetsAnEarlierFlag) {
  divide_by_zero();
  fp_clear();
  EXPECT_NO_THROW(fp_check("a step"));
}

TEST(FpCheck, RaisedTellsAndClears) {
  fp_clear();
  EXPECT_FALSE(fp_raised());
  overflow();
  EXPECT_TRUE(fp_raised());
  EXPECT_FALSE(fp_raised());
}

// A scope clears the flags when it starts, reports through check(), and leaves them clear
// however it ends, so a step that stopped with its own error does not blame the next.
TEST(FpScope, ChecksWhatHappenedInsideAndLeavesTheFlagsClear) {
  divide_by_zero();
  {
    FpScope scope("a clean step");
    EXPECT_NO_THROW(scope.check());
  }
  {
    FpScope scope("DAYLENGTH");
    invalid_operation();
    test::expect_error<ArithmeticError>([&] { scope.check(); },
                                        "Invalid floating point operation in DAYLENGTH");
  }
  try {
    FpScope scope("a step that stops");
    overflow();
    throw ConversionError("stopped before its check");
  } catch (const ConversionError&) {
  }
  EXPECT_FALSE(fp_raised());
}

}  // namespace
}  // namespace lignara
