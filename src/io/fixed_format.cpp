#include "io/fixed_format.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cstring>
#include <iterator>
#include <system_error>

#include <fmt/format.h>

namespace lignara {

namespace {

// 10^0 .. 10^19, every power of ten below 2^64.
constexpr std::uint64_t kPowersOfTen[] = {1ULL,
                                          10ULL,
                                          100ULL,
                                          1000ULL,
                                          10000ULL,
                                          100000ULL,
                                          1000000ULL,
                                          10000000ULL,
                                          100000000ULL,
                                          1000000000ULL,
                                          10000000000ULL,
                                          100000000000ULL,
                                          1000000000000ULL,
                                          10000000000000ULL,
                                          100000000000000ULL,
                                          1000000000000000ULL,
                                          10000000000000000ULL,
                                          100000000000000000ULL,
                                          1000000000000000000ULL,
                                          10000000000000000000ULL};
constexpr int kMaxExactDecimals = 19;

constexpr char kDigitPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

constexpr int kBlankRun = 32;
constexpr char kBlanks[kBlankRun + 1] = "                                ";

__extension__ typedef unsigned __int128 Uint128;

// |value| * 10^decimals rounded to the nearest integer, ties to even, computed exactly
// from the double's mantissa m and exponent e: |value| = m * 2^e with m < 2^53, so with
// at most 19 decimals m * 10^decimals stays below 2^117 and the division by 2^-e is a
// shift. False when the result needs more than 64 bits, or for inf and nan.
bool scaled_magnitude(std::uint64_t bits, int decimals, std::uint64_t& scaled) {
  const auto biased_exponent = static_cast<int>((bits >> 52) & 0x7FF);
  if (biased_exponent == 0x7FF) return false;
  std::uint64_t mantissa = bits & ((std::uint64_t{1} << 52) - 1);
  int exponent = -1074;  // subnormals and zero
  if (biased_exponent != 0) {
    mantissa |= std::uint64_t{1} << 52;
    exponent = biased_exponent - 1075;
  }
  const std::uint64_t scale = kPowersOfTen[decimals];
  if (exponent >= 0) {
    // A whole number; beyond 2^64 it is left to the general path.
    if (exponent > 11) return false;
    const Uint128 product = Uint128{mantissa << exponent} * scale;
    if ((product >> 64) != 0) return false;
    scaled = static_cast<std::uint64_t>(product);
    return true;
  }
  // Past a shift of 117 the quotient is below one half and rounds to zero; 127 gives the
  // same and keeps the shifts within 128 bits.
  const int shift = std::min(-exponent, 127);
  const Uint128 product = Uint128{mantissa} * scale;
  // Adding just under half, plus one more when the truncated quotient is odd, turns the
  // truncating shift into rounding to nearest with ties to even: an exact half carries
  // over only from an odd quotient.
  const Uint128 odd = (product >> shift) & 1;
  const Uint128 rounded = (product + ((Uint128{1} << (shift - 1)) - 1) + odd) >> shift;
  if ((rounded >> 64) != 0) return false;
  scaled = static_cast<std::uint64_t>(rounded);
  return true;
}

// Writes the `length` digits of `n` so that they end just before `last`.
void put_digits(char* last, std::uint64_t n, int length) {
  for (; length >= 2; length -= 2) {
    last -= 2;
    std::memcpy(last, kDigitPairs + 2 * (n % 100), 2);
    n /= 100;
  }
  if (length == 1) last[-1] = static_cast<char>('0' + n);
}

// Writes `scaled` / 10^decimals, sign first, right-aligned in a field of at least `width`
// characters at `out`; returns the field's length. Any number, width and decimals up to
// kMaxExactDecimals; the common fields take the shortcut below.
[[gnu::noinline]] int put_any_field(char* out, std::uint64_t scaled, int decimals, bool negative,
                                    int width) {
  const std::uint64_t scale = kPowersOfTen[decimals];
  const std::uint64_t whole = scaled / scale;
  int whole_length = 1;
  while (whole_length < 20 && whole >= kPowersOfTen[whole_length]) ++whole_length;
  const int text_length =
      static_cast<int>(negative) + whole_length + (decimals > 0 ? decimals + 1 : 0);
  const int field_length = std::max(width, text_length);
  char* const last = out + field_length;
  // Runs of blanks rather than a call to memset; the room behind the field takes the
  // last run's excess.
  for (char* at = out; at < last; at += kBlankRun) std::memcpy(at, kBlanks, kBlankRun);
  if (negative) last[-text_length] = '-';
  if (decimals > 0) {
    put_digits(last, scaled % scale, decimals);
    last[-decimals - 1] = '.';
    put_digits(last - decimals - 1, whole, whole_length);
  } else {
    put_digits(last, whole, whole_length);
  }
  return field_length;
}

// Most fields are no wider than kShortField and hold a whole part below 10^4 in a text of
// at most kShortText characters. Such a text is put together in a register, as a "word"
// with its first character in the lowest byte, so that appending is shifting left; the
// field is then written with two stores, a run of blanks and the text over its end.
// Written in pieces, the fields took a third longer in the benchmark.
constexpr int kShortField = 16;
constexpr int kShortText = 8;

[[gnu::always_inline]] inline std::uint32_t pair_word(std::uint32_t two_digits) {
  const char* pair = kDigitPairs + 2 * two_digits;
  return static_cast<std::uint32_t>(static_cast<unsigned char>(pair[0])) |
         static_cast<std::uint32_t>(static_cast<unsigned char>(pair[1])) << 8;
}

// The four digits of n < 10^4, leading zeros included.
[[gnu::always_inline]] inline std::uint32_t four_digits(std::uint32_t n) {
  return pair_word(n / 100) | pair_word(n % 100) << 16;
}

// The digits of a whole part n < 10^4 without leading zeros, and their number. The length
// is counted beside the digits, not from them, so that the text's place in its field is
// known before its digits are; most whole parts have two digits or fewer.
[[gnu::always_inline]] inline std::uint64_t whole_word(std::uint32_t n, int& length) {
  length = 1 + static_cast<int>(n >= 10) + static_cast<int>(n >= 100) + static_cast<int>(n >= 1000);
  if (n < 100) return pair_word(n) >> (8 * (2 - length));
  return four_digits(n) >> (8 * (4 - length));
}

void store_word(char* at, std::uint64_t word) {
  if constexpr (std::endian::native == std::endian::big) word = __builtin_bswap64(word);
  std::memcpy(at, &word, sizeof word);
}

// Writes the field of a number whose digits (with the point) are `digits`,
// `digits_length` characters, right-aligned in `width` (at most kShortField) with a minus
// sign in front for a negative number; the whole text is at most kShortText characters.
// Returns the field's length. No branch on a sign that in the temperature column is a
// coin toss.
[[gnu::always_inline]] inline int put_short_field(char* out, std::uint64_t digits,
                                                  int digits_length, bool negative, int width) {
  std::memcpy(out, kBlanks, kShortField);
  const auto minus = static_cast<std::uint64_t>(negative);
  if (width >= kShortText) {
    // The field's last eight characters go in one word to a place that does not depend on
    // the number, and the field's length is its width: the next field need not wait for
    // this one's digits to know where it goes. Blanks and sign depend only on the length.
    constexpr std::uint64_t kBlankWord = 0x2020202020202020;
    const int digit_bits = 8 * digits_length;
    // (Eight digits come without a sign; the mask keeps that shift defined.)
    const std::uint64_t blanks_and_sign =
        (kBlankWord >> 1 >> (digit_bits - 1)) ^ (minus * (' ' ^ '-')) << ((56 - digit_bits) & 63);
    store_word(out + (width - kShortText), digits << (64 - digit_bits) | blanks_and_sign);
    return width;
  }
  const int text_length = digits_length + static_cast<int>(negative);
  const int field_length = std::max(width, text_length);
  store_word(out + (field_length - text_length), digits << (8 * minus) | ('-' * minus));
  return field_length;
}

// The formats use 0 to 4 decimals, and these get their own copies of the whole field.
// Most of the tables' numbers lie between 2^-12 and 2^38, where the scaling needs no
// variable 128-bit shift: with |value| = m / 2^s, m * (10^Decimals * 2^(64 - s)) fits a
// 64-bit multiplier, and its 128-bit product holds the scaled number in its high word and
// the remainder, as a fraction of 2^64, in its low word. Returns the field's length, or
// -1 for any other value, which the caller passes on to the general path.
template <int Decimals>
int put_common_field(char* out, double value, int width) {
  static_assert(Decimals >= 0 && Decimals <= 4);
  constexpr auto kScale = static_cast<std::uint32_t>(kPowersOfTen[Decimals]);
  constexpr int kMinShift = std::bit_width(kScale);
  const auto bits = std::bit_cast<std::uint64_t>(value);
  // The sign is the double's sign bit, as printf has it: a negative value that rounds to
  // zero, and negative zero itself, keep their minus sign.
  const bool negative = (bits >> 63) != 0;
  const int shift = 1075 - static_cast<int>((bits >> 52) & 0x7FF);
  std::uint64_t scaled = 0;
  if (shift >= kMinShift && shift <= 64) {
    const std::uint64_t mantissa = (bits & ((std::uint64_t{1} << 52) - 1)) | std::uint64_t{1} << 52;
    const Uint128 product = Uint128{mantissa} * (std::uint64_t{kScale} << (64 - shift));
    const auto high = static_cast<std::uint64_t>(product >> 64);
    const auto low = static_cast<std::uint64_t>(product);
    // Ties to even as in scaled_magnitude(): the remainder carries into the quotient when
    // above one half, or at one half of an odd quotient.
    const std::uint64_t bias = (std::uint64_t{1} << 63) - 1 + (high & 1);
    scaled = high + static_cast<std::uint64_t>(low + bias < low);
  } else if ((bits << 1) != 0) {
    // Zeros stay here: they fill the table on dry days and outside the growing season.
    return -1;
  }
  if (scaled >= std::uint64_t{10000} * kScale || width > kShortField) [[unlikely]] {
    return put_any_field(out, scaled, Decimals, negative, width);
  }
  // Below 10^8 from here on, so 32-bit arithmetic does.
  const auto n = static_cast<std::uint32_t>(scaled);
  int text_length = 0;
  std::uint64_t text = whole_word(n / kScale, text_length);
  if constexpr (Decimals > 0) {
    // The point and the decimals, as a word appended to the whole part.
    const std::uint32_t fraction = n % kScale;
    std::uint64_t decimals = 0;
    if constexpr (Decimals == 1) {
      decimals = '.' | ('0' + fraction) << 8;
    } else if constexpr (Decimals == 2) {
      decimals = '.' | pair_word(fraction) << 8;
    } else if constexpr (Decimals == 3) {
      decimals = '.' | (four_digits(fraction) >> 8) << 8;
    } else {
      decimals = '.' | std::uint64_t{four_digits(fraction)} << 8;
    }
    text |= decimals << (8 * text_length);
    text_length += Decimals + 1;
  }
  if (text_length + static_cast<int>(negative) > kShortText) [[unlikely]] {
    return put_any_field(out, scaled, Decimals, negative, width);
  }
  return put_short_field(out, text, text_length, negative, width);
}

}  // namespace

int put_integer_field(char* out, std::int64_t value, int width) {
  const bool negative = value < 0;
  // Through unsigned arithmetic so that the most negative value has a magnitude too.
  const auto bits = static_cast<std::uint64_t>(value);
  const std::uint64_t magnitude = negative ? 0 - bits : bits;
  if (magnitude < 10000 && width <= kShortField) {
    int text_length = 0;
    const std::uint64_t text = whole_word(static_cast<std::uint32_t>(magnitude), text_length);
    return put_short_field(out, text, text_length, negative, width);
  }
  return put_any_field(out, magnitude, 0, negative, width);
}

template <int Decimals>
int put_common_fixed_field(char* out, double value, int width) {
  // A field is at most the width or the longest text of the exact paths (a sign, 21 digits
  // and a point), and the stores of blanks run past it by less than a run.
  static_assert(kFieldRoom >= 23 + kBlankRun);
  return put_common_field<Decimals>(out, value, width);
}

template int put_common_fixed_field<0>(char* out, double value, int width);
template int put_common_fixed_field<1>(char* out, double value, int width);
template int put_common_fixed_field<2>(char* out, double value, int width);
template int put_common_fixed_field<3>(char* out, double value, int width);
template int put_common_fixed_field<4>(char* out, double value, int width);

int put_exact_fixed_field(char* out, double value, int width, int decimals) {
  const auto bits = std::bit_cast<std::uint64_t>(value);
  std::uint64_t scaled = 0;
  if (decimals < 0 || decimals > kMaxExactDecimals || !scaled_magnitude(bits, decimals, scaled)) {
    return -1;
  }
  return put_any_field(out, scaled, decimals, (bits >> 63) != 0, width);
}

// std::to_chars gives the exact text the C locale would. Out of line, so that its large
// array costs the fast paths nothing.
std::string general_fixed_field(double value, int width, int decimals) {
  // Wide enough for any double in fixed notation (up to 309 integer digits).
  char digits[400];
  const auto result = std::to_chars(std::begin(digits), std::end(digits), value,
                                    std::chars_format::fixed, decimals);
  if (result.ec != std::errc()) return fmt::format("{:>{}.{}f}", value, width, decimals);
  const auto length = static_cast<int>(result.ptr - digits);
  std::string field(static_cast<std::size_t>(std::max(width - length, 0)), ' ');
  field.append(digits, result.ptr);
  return field;
}

}  // namespace lignara
