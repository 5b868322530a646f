// Numbers as labels show them. Game code writes scores, times and counters into label text with
// these rather than with std::to_string or streams, so every label formats alike and the result
// never depends on the process's locale: the decimal point is always '.'.
#pragma once

#include <string>

namespace host::text {

// Any time. The general form with up to seven significant digits and no trailing zeros: 1.5,
// 10, 0.25, 0.1f + 0.2f → "0.3". Exponent form (mantissa, "E", sign, at least two digits:
// 123456789 → "1.234568E+08", 1e-7 → "1E-07") when the decimal exponent after rounding to seven
// digits is below −4 or at least 7 (0.0001 → "0.0001", 0.00001 → "1E-05", 1e7 → "1E+07").
// Negative zero prints as "0" (the game never means one); NaN as "NaN", infinities as
// "Infinity" and "-Infinity".
std::string formatFloat(float value);

// Any time. Decimal digits, with '-' for negatives ("-2147483648" included).
std::string formatInt(int value);

// Any time. The nearest whole number, halves to the even neighbour: 99.5 → 100, 98.5 → 98,
// 2.5 → 2, −2.5 → −2. Values beyond int's range clamp to its ends; NaN gives 0.
int roundToEven(float value);

// Any time. `value` rounded to `places` decimal places (0..6), halves to the even neighbour:
// 0.125 → 0.12, 0.375 → 0.38, 1.25 at one place → 1.2. The float's exact value decides, so
// 0.145f (just below 0.145) gives 0.14. NaN and infinities come back as they are.
float roundToPlaces(float value, int places);

}  // namespace host::text
