#pragma once
// Fixed-size arrays indexed from 1, as the model is written: a[1]..a[N].
// The model's text and the code then use the same day, year and slot numbers.

#include <algorithm>
#include <array>
#include <cassert>
#include <cstdint>
#include <vector>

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

// One value per year of a run, indexed from 1 like Array1 but as long as the run: a run
// may hold any number of years. It reads as an endless array of zeros of which the places
// written so far are stored: writing place i stores places 1..i (the new ones zero), and
// reading a place beyond them gives zero without storing it. Two arrays are equal when
// they read the same at every place.
template <class T>
class YearArray {
 public:
  YearArray() = default;
  // Places 1..n, each zero.
  explicit YearArray(int n) : data_(static_cast<std::size_t>(n)) {}

  T& operator[](int i) {
    assert(i >= 1);
    if (i > size()) data_.resize(static_cast<std::size_t>(i));
    return data_[static_cast<std::size_t>(i - 1)];
  }
  const T& operator[](int i) const {
    assert(i >= 1);
    static constexpr T kZero{};
    return i <= size() ? data_[static_cast<std::size_t>(i - 1)] : kZero;
  }

  // The number of places stored.
  int size() const { return static_cast<int>(data_.size()); }
  // Stores places 1..n: new places are zero, places beyond n are dropped.
  void resize(int n) { data_.resize(static_cast<std::size_t>(n)); }
  const T* data() const { return data_.data(); }
  // Sets every stored place.
  void fill(const T& value) { std::fill(data_.begin(), data_.end(), value); }

  auto begin() { return data_.begin(); }
  auto end() { return data_.end(); }
  auto begin() const { return data_.begin(); }
  auto end() const { return data_.end(); }

  friend bool operator==(const YearArray& a, const YearArray& b) {
    const int n = std::max(a.size(), b.size());
    for (int i = 1; i <= n; ++i) {
      if (!(a[i] == b[i])) return false;
    }
    return true;
  }

 private:
  std::vector<T> data_;
};

// The model's array types, named as the model names them.
using ARRAY366 = Array1<double, 366>;  // one value per day of a year
using REAL100 = YearArray<double>;     // one value per year of a run, any number of years
using INTEGER100 = YearArray<std::int32_t>;
using ARRAY30 = Array1<double, 31>;  // the P array: 31 slots despite its name
using INTEGER20 = Array1<std::int32_t, 20>;
using REAL20 = Array1<double, 20>;
using REAL10 = Array1<double, 10>;
using INTEGER10 = Array1<std::int32_t, 10>;

// A year holds at most this many days.
inline constexpr int kMaxDays = 366;

}  // namespace lignara
