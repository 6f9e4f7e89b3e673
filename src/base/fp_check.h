#pragma once
// Floating-point traps, emulated. The model's arithmetic is written so that a division
// by zero, an invalid operation (0/0, sqrt of a negative number) or an overflow stops the
// command with an arithmetic error; no infinity or NaN may reach a file, a chart or a
// label. We run with the usual non-trapping IEEE mode and test the sticky flags instead.

#include <string_view>

namespace lignara {

// Clears the division-by-zero, invalid and overflow flags.
void fp_clear();

// Throws ArithmeticError naming `what` when one of those flags is raised since the last
// fp_clear(); clears them afterwards either way.
void fp_check(std::string_view what);

// True when one of those flags is raised since the last fp_clear(); clears them. For a
// step whose failure is reported by a later one.
bool fp_raised();

// Clears the flags on entry and checks them on leaving a computing step's scope
// explicitly through check(); a scope that ends by an exception clears them again.
class FpScope {
 public:
  explicit FpScope(std::string_view what) : what_(what) { fp_clear(); }
  FpScope(const FpScope&) = delete;
  FpScope& operator=(const FpScope&) = delete;
  ~FpScope() {
    if (!clear_) fp_clear();
  }
  // Leaves the flags cleared, as the scope's end would.
  void check() {
    clear_ = false;
    fp_check(what_);
    clear_ = true;
  }

 private:
  std::string_view what_;
  bool clear_ = false;  // the flags are clear since the last check
};

}  // namespace lignara
