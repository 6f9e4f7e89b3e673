#pragma once
// One value of a yearly series that stands apart from the positions 1..N of the arrays:
// a chronology value of a year the model has no climate for.

#include <cstdint>

namespace lignara {

struct YearValue {
  std::int32_t year = 0;
  double value = 0.0;

  friend bool operator==(const YearValue&, const YearValue&) = default;
};

}  // namespace lignara
