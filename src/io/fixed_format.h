#pragma once
// The number fields of the fixed-width formats: a number right-aligned in a field of a
// minimum width, padded with blanks on the left; a number that needs more characters
// widens its field. Reals are written in fixed-point notation with a point as decimal
// separator whatever the locale, exactly as printf's "%*.*f" writes them in the C locale:
// rounding to the written decimals is correct rounding of the double's exact binary value,
// and a value exactly halfway between two written decimals goes to the even one.
//
// Formatting numbers is most of the time a complete run spends writing: the daily table
// has sixteen fields a day, for every day of every year of every rerun. The fields are
// built by hand, without a format string, locale or allocation, and written in place:
// each function below writes its field at `out` and returns the field's length. The
// buffer at `out` must have room for the field's width plus kFieldRoom characters, as the
// longest number a field is widened to and the stores of whole words run past the field.

#include <cstddef>
#include <cstdint>
#include <string>

namespace lignara {

inline constexpr std::size_t kFieldRoom = 64;

// A whole number.
int put_integer_field(char* out, std::int64_t value, int width);

// A real with `Decimals` (0 to 4, the decimals the formats use) for the values most of the
// tables' numbers are; -1, with nothing written that counts, for any other value.
template <int Decimals>
int put_common_fixed_field(char* out, double value, int width);
extern template int put_common_fixed_field<0>(char* out, double value, int width);
extern template int put_common_fixed_field<1>(char* out, double value, int width);
extern template int put_common_fixed_field<2>(char* out, double value, int width);
extern template int put_common_fixed_field<3>(char* out, double value, int width);
extern template int put_common_fixed_field<4>(char* out, double value, int width);

// A real with any number of decimals, computed exactly; -1 for a value or a number of
// decimals beyond the exact computation (huge values, many decimals, inf and nan).
int put_exact_fixed_field(char* out, double value, int width, int decimals);

// The field of what put_exact_fixed_field leaves, as a text of its own.
std::string general_fixed_field(double value, int width, int decimals);

}  // namespace lignara
