#pragma once
// Fixed-size arrays indexed from 1, as the model is written: a[1]..a[N].
// The model's text and the code then use the same day, year and slot numbers.

#include <algorithm>
#include <array>
#include <cassert>
#include <cstdint>

namespace lignara {

template <class T, int N>
struct Array1 {
  static_assert(N > 0);
  std::array<T, N> data{};

  constexpr T& operator[](int i) {
    assert(i >= 1 && i <= N);
    return data[static_cast<std::size_t>(i - 1)];
  }
  constexpr const T& operator[](int i) const {
    assert(i >= 1 && i <= N);
    return data[static_cast<std::size_t>(i - 1)];
  }
  static constexpr int size() { return N; }
  constexpr void fill(const T& value) { data.fill(value); }

  constexpr auto begin() { return data.begin(); }
  constexpr auto end() { return data.end(); }
  constexpr auto begin() const { return data.begin(); }
  constexpr auto end() const { return data.end(); }

  friend constexpr bool operator==(const Array1&, const Array1&) = default;
};

// The model's array types, named as the model names them.
using ARRAY366 = Array1<double, 366>;  // one value per day of a year
using REAL100 = Array1<double, 100>;   // one value per year of a run
using INTEGER100 = Array1<std::int32_t, 100>;
using ARRAY30 = Array1<double, 31>;  // the P array: 31 slots despite its name
using INTEGER20 = Array1<std::int32_t, 20>;
using REAL20 = Array1<double, 20>;
using REAL10 = Array1<double, 10>;
using INTEGER10 = Array1<std::int32_t, 10>;

// A run holds at most this many years: every per-year array has 100 places.
inline constexpr int kMaxYears = 100;
// A year holds at most this many days.
inline constexpr int kMaxDays = 366;

}  // namespace lignara
