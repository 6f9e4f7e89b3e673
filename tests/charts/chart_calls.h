#pragma once
// Small builders and filters for the chart tests: yearly series from a list, consecutive
// years, and the texts or markers among recorded drawing calls.

#include <initializer_list>
#include <algorithm>
#include <string>
#include <vector>

#include "base/array1.h"
#include "charts/recording_canvas.h"

namespace lignara::test {

// A series with the given first values, 0 after them.
inline REAL100 series(std::initializer_list<double> values) {
  REAL100 a;
  int i = 1;
  for (double v : values) a[i++] = v;
  return a;
}

// first, first + 1, ... at positions 1..n.
inline INTEGER100 years(int first, int n) {
  INTEGER100 y;
  for (int i = 1; i <= n; ++i) y[i] = first + i - 1;
  return y;
}

// The calls of one kind among `calls`, in order.
inline std::vector<Call> only(const std::vector<Call>& calls, Call::Kind kind) {
  std::vector<Call> out;
  for (const Call& c : calls) {
    if (c.kind == kind) out.push_back(c);
  }
  return out;
}
inline std::vector<Call> texts(const std::vector<Call>& calls) {
  return only(calls, Call::Kind::text);
}
inline bool has_text(const std::vector<Call>& calls, const std::string& text) {
  return std::any_of(calls.begin(), calls.end(), [&](const Call& c) {
    return c.kind == Call::Kind::text && c.text == text;
  });
}
inline std::vector<Call> markers(const std::vector<Call>& calls) {
  return only(calls, Call::Kind::rect_outline);
}

}  // namespace lignara::test
