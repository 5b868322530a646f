// host::text: numbers for labels. std::to_chars does the digit work because it ignores the
// locale (printf would print "0,3" under a locale that uses a decimal comma); its general form
// with a precision behaves as %.7g, so only the exponent letter and the special values are ours.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <system_error>

#include "host/Text.h"

namespace host::text {

namespace {

// The nearest whole number to an exact double, halves to the even neighbour.
double halfToEven(double v) {
  const double below = std::floor(v);
  const double rest = v - below;
  if (rest > 0.5 || (rest == 0.5 && std::fmod(below, 2.0) != 0.0)) return below + 1.0;
  return below;
}

}  // namespace

std::string formatFloat(float value) {
  if (std::isnan(value)) return "NaN";
  if (std::isinf(value)) return value > 0.0f ? "Infinity" : "-Infinity";
  if (value == 0.0f) return "0";  // and −0
  // The longest: sign, seven digits, point, "e-45" — well inside the buffer.
  char buffer[32];
  const auto [end, error] =
      std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 7);
  if (error != std::errc()) return "NaN";  // cannot happen with this buffer
  std::string text(buffer, end);
  for (char& c : text)
    if (c == 'e') c = 'E';
  return text;
}

std::string formatInt(int value) {
  char buffer[16];
  const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value);
  return error == std::errc() ? std::string(buffer, end) : std::string("0");
}

int roundToEven(float value) {
  if (std::isnan(value)) return 0;
  // In double every float is exact, and so are the halves and int's ends.
  const double v = value;
  if (v >= double(std::numeric_limits<int>::max())) return std::numeric_limits<int>::max();
  if (v <= double(std::numeric_limits<int>::min())) return std::numeric_limits<int>::min();
  return int(halfToEven(v));
}

float roundToPlaces(float value, int places) {
  if (!std::isfinite(value)) return value;
  places = std::clamp(places, 0, 6);
  double scale = 1.0;
  for (int i = 0; i < places; ++i) scale *= 10.0;
  // A float times a power of ten up to 10^6 is exact in double, so a tie is seen as a tie.
  const double scaled = double(value) * scale;
  if (std::fabs(scaled) >= 4.0e15) return value;  // no fraction left to round
  return float(halfToEven(scaled) / scale);
}

}  // namespace host::text
