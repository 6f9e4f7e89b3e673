#pragma once
// The number types the model's daily step is written in, so that one text of the step
// serves one parameter set and several sets at once.
//
// OneSet: a real is a double and a condition a bool; `c ? a : b` evaluates only the side
// it takes, as the model's own conditionals do.
//
// SetsInLanes<N>: a real holds one double per set (a GCC vector: each operation is the
// same IEEE operation in every lane, so each lane gets the bits one set alone gets) and a
// condition one mask per set; `c ? a : b` evaluates both sides in every lane and keeps
// per lane the side its condition takes. A lane therefore also computes what it then
// throws away: a division that only some lanes take divides the others by 1 (see
// `divide`), and transcendental functions are called only for the lanes that keep them
// (see `exp`), so a lane raises no floating-point flag that one set alone could not.
//
// The ternary, comparisons, `&&`, `||` and `!` read the same for both: GCC gives vectors
// of doubles those operators lane by lane. Day numbers are reals in lanes (small whole
// numbers are exact in a double) and int32 for one set.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <utility>

namespace lignara {

struct OneSet {
  using Real = double;
  using Mask = bool;
  using Day = std::int32_t;
  static constexpr std::size_t width = 1;

  [[gnu::always_inline]] static Real real(double x) { return x; }
  [[gnu::always_inline]] static Day day(std::int32_t x) { return x; }
  [[gnu::always_inline]] static bool any(Mask m) { return m; }
  [[gnu::always_inline]] static bool all(Mask m) { return m; }
  // num() / den() where `m` holds, else `otherwise`; only then is anything computed.
  template <class Num, class Den>
  [[gnu::always_inline]] static Real divide(Mask m, Num num, Den den, Real otherwise) {
    return m ? num() / den() : otherwise;
  }
  // exp(x) where `m` holds, 1 elsewhere.
  [[gnu::always_inline]] static Real exp(Mask m, Real x) { return m ? std::exp(x) : 1.0; }
};

// GCC's vectors of doubles (the size must be a plain constant: a dependent one is lost).
template <std::size_t N>
struct DoubleVector;
template <>
struct DoubleVector<2> {
  typedef double type __attribute__((vector_size(2 * sizeof(double))));
};
template <>
struct DoubleVector<4> {
  typedef double type __attribute__((vector_size(4 * sizeof(double))));
};
template <>
struct DoubleVector<8> {
  typedef double type __attribute__((vector_size(8 * sizeof(double))));
};

template <std::size_t N>
struct SetsInLanes {
  using Real = typename DoubleVector<N>::type;
  using Mask = decltype(Real{} < Real{});
  using Day = Real;
  static constexpr std::size_t width = N;

  [[gnu::always_inline]] static Real real(double x) { return Real{} + x; }
  [[gnu::always_inline]] static Day day(std::int32_t x) { return Real{} + static_cast<double>(x); }
  // The vector whose lane j is lane_value(j).
  template <class F>
  [[gnu::always_inline]] static Real gather(F lane_value) {
    return gather(lane_value, std::make_index_sequence<N>{});
  }
  [[gnu::always_inline]] static bool any(Mask m) {
    return signs(halve(
               m, [](auto a, auto b) __attribute__((always_inline)) { return a | b; })) != 0;
  }
  [[gnu::always_inline]] static bool all(Mask m) {
    return signs(halve(
               m, [](auto a, auto b) __attribute__((always_inline)) { return a & b; })) == 3;
  }
  // Every lane divides; a lane where `m` does not hold divides by 1, which raises no flag,
  // and keeps `otherwise`.
  template <class Num, class Den>
  [[gnu::always_inline]] static Real divide(Mask m, Num num, Den den, Real otherwise) {
    return m ? num() / (m ? den() : real(1.0)) : otherwise;
  }
  // std::exp of each lane where `m` holds, the function one set calls; 1 elsewhere.
  [[gnu::always_inline]] static Real exp(Mask m, Real x) {
    if (!any(m)) return real(1.0);
    return gather([&](std::size_t j)
                      __attribute__((always_inline)) { return m[j] != 0 ? std::exp(x[j]) : 1.0; });
  }

 private:
  template <class F, std::size_t... J>
  [[gnu::always_inline]] static Real gather(F lane_value, std::index_sequence<J...>) {
    return Real{lane_value(J)...};
  }
  // Two lanes, each the combination of half of the lanes, halving until two are left.
  using Pair = std::int64_t __attribute__((vector_size(2 * sizeof(std::int64_t))));
  template <class Op>
  [[gnu::always_inline]] static Pair halve(Mask m, Op op) {
    if constexpr (N == 8) {
      using Four = std::int64_t __attribute__((vector_size(4 * sizeof(std::int64_t))));
      const Four four =
          op(__builtin_shufflevector(m, m, 0, 1, 2, 3), __builtin_shufflevector(m, m, 4, 5, 6, 7));
      return op(__builtin_shufflevector(four, four, 0, 1),
                __builtin_shufflevector(four, four, 2, 3));
    } else if constexpr (N == 4) {
      return op(__builtin_shufflevector(m, m, 0, 1), __builtin_shufflevector(m, m, 2, 3));
    } else {
      return m;
    }
  }
  // The sign bits of the two lanes of a mask pair: one instruction on any x86-64.
  [[gnu::always_inline]] static int signs(Pair p) {
#if defined(__SSE2__)
    typedef double PairReal __attribute__((vector_size(2 * sizeof(double))));
    return __builtin_ia32_movmskpd((PairReal)p);
#else
    return (p[0] != 0 ? 1 : 0) | (p[1] != 0 ? 2 : 0);
#endif
  }
};

}  // namespace lignara
