// Random numbers: whole numbers never reach the upper bound, reals can reach both ends.
#include "engine/core/Random.h"

#include <gtest/gtest.h>

#include <limits>
#include <set>

namespace {

// Seed 7 is fixed, so each run draws the same numbers and the test cannot pass one day and fail
// the next.
TEST(RandomTest, WholeNumbersStayInTheHalfOpenRange) {
  struct Case {
    int a, b;
  };
  for (const Case& c : {Case{0, 1}, Case{0, 2}, Case{-50, 50}, Case{3, 7}, Case{-3, -1},
                        Case{std::numeric_limits<int>::min(), std::numeric_limits<int>::max()}}) {
    SCOPED_TRACE(testing::Message() << c.a << ".." << c.b);
    engine::Random random(7);
    std::set<int> seen;
    for (int i = 0; i < 2000; ++i) {
      const int n = random.range(c.a, c.b);
      EXPECT_GE(n, c.a);
      EXPECT_LT(n, c.b);
      seen.insert(n);
    }
    // The last case spans nearly 2^32 values, a width that overflows int, hence the subtraction in
    // long long. Widths up to 100 are small enough for 2000 draws to hit each value.
    if (static_cast<long long>(c.b) - c.a <= 100) {
      EXPECT_EQ(seen.size(), static_cast<std::size_t>(c.b - c.a)) << "every value comes out";
    }
  }
  engine::Random random(1);
  EXPECT_EQ(random.range(5, 5), 5);  // an empty range gives its lower end
  // Reversed bounds count as empty too and give the first argument, 5.
  EXPECT_EQ(random.range(5, 2), 5);
}

TEST(RandomTest, RealsCoverBothEnds) {
  struct Case {
    float a, b;
    std::uint32_t bits;
    float expected;
  };
  // All bits zero must give exactly a and all bits set exactly b. With equal ends the bits have no
  // effect.
  for (const Case& c : {Case{0, 1, 0, 0}, Case{0, 1, 0xffffffffu, 1}, Case{-2, 3, 0, -2},
                        Case{-2, 3, 0xffffffffu, 3}, Case{1, 1, 12345, 1}}) {
    EXPECT_EQ(engine::Random::realFromBits(c.a, c.b, c.bits), c.expected);
  }
  engine::Random random(3);
  for (int i = 0; i < 2000; ++i) {
    const float x = random.range(-1.0f, 1.0f);
    EXPECT_GE(x, -1.0f);
    EXPECT_LE(x, 1.0f);
  }
}

TEST(RandomTest, TheSameSeedGivesTheSameSequence) {
  engine::Random a(42), b(42), c(43);
  bool differs = false;
  for (int i = 0; i < 100; ++i) {
    const int x = a.range(0, 1000);
    EXPECT_EQ(x, b.range(0, 1000));
    // Different seeds may agree on single draws, so one difference in 100 is enough. The three
    // generators draw once per pass to stay in step.
    differs |= x != c.range(0, 1000);
  }
  EXPECT_TRUE(differs);
}

}  // namespace
