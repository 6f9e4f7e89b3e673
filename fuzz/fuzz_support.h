#pragma once
// What every reader's fuzz target shares: how a broken invariant stops the run, and how
// the outcome of one reading is judged.
//
// A reader may refuse any input with a lignara::Error; that is the user's error box and a
// normal outcome here. Anything else is a fault: a foreign exception, a crash, a report of
// AddressSanitizer or UndefinedBehaviorSanitizer, and values that a reader hands back
// without an error but that a user must never see (NaN or infinity in a chart, a label or
// a saved file). A fault aborts, so libFuzzer keeps the input as a reproducer.

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string_view>
#include <typeinfo>

#include "base/error.h"
#include "io/char_class.h"

namespace lignara::fuzz {

[[noreturn]] inline void fail(const char* what) {
  std::fprintf(stderr, "\n== lignara fuzz: %s\n", what);
  std::fflush(stderr);
  std::abort();
}

// Aborts when `value` is NaN or infinite; `what` names the slot for the report.
inline void require_finite(double value, const char* what) {
  if (!std::isfinite(value)) {
    std::fprintf(stderr, "\n== lignara fuzz: %s is %g\n", what, value);
    std::fflush(stderr);
    std::abort();
  }
}

inline void require(bool condition, const char* what) {
  if (!condition) fail(what);
}

// Whether `text` holds a control character that a data file's reader refuses inside a
// line (text_reader.h): any but CR and LF, and the tab where it does not separate. A
// reader that reads every line of a file without an error has met none.
inline bool holds_refused_control(std::string_view text, bool tab_separates) {
  for (const char c : text) {
    if (is_control_char(c) && c != '\r' && c != '\n' && !(c == '\t' && tab_separates)) {
      return true;
    }
  }
  return false;
}

// Runs one reading. Returns true when it finished without an error, false when it threw
// a lignara::Error; aborts on every other exception, naming its type and text.
template <class Read>
bool read_or_refuse(Read&& read) {
  try {
    read();
    return true;
  } catch (const Error&) {
    return false;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "\n== lignara fuzz: foreign exception %s: %s\n", typeid(e).name(),
                 e.what());
    std::fflush(stderr);
    std::abort();
  } catch (...) {
    fail("an exception of an unknown type");
  }
}

}  // namespace lignara::fuzz
