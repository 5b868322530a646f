// Numbers as labels show them: seven significant digits in the general form, the exponent form's
// shape and where it starts, the special values, and rounding halves to even.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>
#include <string>

#include "host/Text.h"

namespace {

using host::text::formatFloat;
using host::text::formatInt;
using host::text::roundToEven;

TEST(TextFormatTest, FloatsInTheGeneralForm) {
  constexpr float kInf = std::numeric_limits<float>::infinity();
  const struct {
    float value;
    const char* text;
  } cases[] = {
      {1.5f, "1.5"},
      {10.0f, "10"},
      {0.25f, "0.25"},
      {0.1f + 0.2f, "0.3"},
      {0.1f, "0.1"},
      {100.0f, "100"},
      {0.5f, "0.5"},
      {-1.5f, "-1.5"},
      {3.1415927f, "3.141593"},
      {99999.99f, "99999.99"},
      {9999999.0f, "9999999"},
      {1234567.0f, "1234567"},
      // Exponent form from 10^7 up, with a sign and at least two digits.
      {1e7f, "1E+07"},
      {12345678.0f, "1.234568E+07"},
      {123456789.0f, "1.234568E+08"},
      {-123456789.0f, "-1.234568E+08"},
      {3.4028235e38f, "3.402823E+38"},
      // ... and below 10^-4.
      {0.0001f, "0.0001"},
      {0.00012345f, "0.00012345"},
      {0.00001f, "1E-05"},
      {1e-7f, "1E-07"},
      {1e-30f, "1E-30"},
      {std::numeric_limits<float>::denorm_min(), "1.401298E-45"},
      // Rounding to seven digits can carry into the exponent form.
      {99999996.0f, "1E+08"},
      {0.0f, "0"},
      {-0.0f, "0"},
      {std::nanf(""), "NaN"},
      {-std::nanf(""), "NaN"},
      {kInf, "Infinity"},
      {-kInf, "-Infinity"},
  };
  for (const auto& c : cases) EXPECT_EQ(formatFloat(c.value), c.text) << "for " << c.value;
}

TEST(TextFormatTest, Ints) {
  EXPECT_EQ(formatInt(0), "0");
  EXPECT_EQ(formatInt(42), "42");
  EXPECT_EQ(formatInt(-5), "-5");
  EXPECT_EQ(formatInt(INT_MAX), "2147483647");
  EXPECT_EQ(formatInt(INT_MIN), "-2147483648");
}

TEST(TextFormatTest, RoundsHalvesToEvenAndClamps) {
  constexpr float kInf = std::numeric_limits<float>::infinity();
  const struct {
    float value;
    int rounded;
  } cases[] = {
      {99.5f, 100},
      {98.5f, 98},
      {2.5f, 2},
      {-2.5f, -2},
      {0.5f, 0},
      {-0.5f, 0},
      {1.5f, 2},
      {-1.5f, -2},
      {2.4999f, 2},
      {2.5000002f, 3},
      {0.49999997f, 0},
      {-2.6f, -3},
      {8388609.0f, 8388609},
      {2147483520.0f, 2147483520},
      {-2147483648.0f, INT_MIN},
      {2147483648.0f, INT_MAX},
      {1e10f, INT_MAX},
      {-1e10f, INT_MIN},
      {kInf, INT_MAX},
      {-kInf, INT_MIN},
      {std::nanf(""), 0},
  };
  for (const auto& c : cases) EXPECT_EQ(roundToEven(c.value), c.rounded) << "for " << c.value;
}

// Labels that show a setting to one or two places: what a label then reads.
TEST(TextFormat, RoundToPlacesTakesHalvesToTheEvenDigit) {
  constexpr float kInf = std::numeric_limits<float>::infinity();
  struct Case {
    float value;
    int places;
    const char* shown;
  };
  const Case cases[] = {
      {0.125f, 2, "0.12"}, {0.375f, 2, "0.38"}, {0.25f, 2, "0.25"},  {0.1f, 2, "0.1"},
      {1.0f, 2, "1"},      {0.145f, 2, "0.14"}, {1.25f, 1, "1.2"},   {1.35f, 1, "1.4"},
      {1.5f, 1, "1.5"},    {10.0f, 1, "10"},    {0.26f, 1, "0.3"},   {-0.125f, 2, "-0.12"},
      {2.5f, 0, "2"},      {3.5f, 0, "4"},      {1e20f, 2, "1E+20"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(host::text::formatFloat(host::text::roundToPlaces(c.value, c.places)), c.shown)
        << c.value << " to " << c.places << " places";
  EXPECT_TRUE(std::isnan(host::text::roundToPlaces(std::nanf(""), 2)));
  EXPECT_EQ(host::text::roundToPlaces(kInf, 1), kInf);
}

}  // namespace
