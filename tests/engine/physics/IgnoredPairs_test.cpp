// The table of ignored pairs on its own, at the size of a pellet pool: pairs set, cleared and
// forgotten in bulk, through the table's growth and its erased marks.
#include "engine/physics/IgnoredPairs.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

TEST(IgnoredPairs, AFullPoolKeepsExactlyItsPairsThroughClearsAndFrees) {
  engine::IgnoredPairs pairs;
  constexpr std::uint32_t kPool = 120;  // ids 2 .. 121
  for (std::uint32_t a = 2; a < 2 + kPool; ++a)
    for (std::uint32_t b = a + 1; b < 2 + kPool; ++b) pairs.set(b, a, true);
  // Every third pair is cleared again, and two of the pool are freed.
  for (std::uint32_t a = 2; a < 2 + kPool; ++a)
    for (std::uint32_t b = a + 1; b < 2 + kPool; ++b)
      if ((a + b) % 3 == 0) pairs.set(a, b, false);
  pairs.forget(7);
  pairs.forget(50);
  pairs.forget(500);      // never named: nothing happens
  pairs.set(9, 9, true);  // an object and itself is no pair

  for (std::uint32_t a = 2; a < 2 + kPool + 2; ++a)
    for (std::uint32_t b = 2; b < 2 + kPool + 2; ++b) {
      const bool inPool = a < 2 + kPool && b < 2 + kPool && a != b;
      const bool freed = a == 7 || b == 7 || a == 50 || b == 50;
      const bool want = inPool && !freed && (a + b) % 3 != 0;
      ASSERT_EQ(pairs.contains(a, b), want) << a << " " << b;
    }
  // A freed id made anew starts with no pairs, and takes new ones.
  pairs.set(7, 8, true);
  EXPECT_TRUE(pairs.contains(8, 7));
  EXPECT_FALSE(pairs.contains(7, 10));
}

// A pool freed one member after another, as a level unloads: no pair outlives its members, the
// ids come back with pairs of their own, and one object that keeps outliving its partners (a
// player ignoring each shot it fires) holds exactly the pairs it has now, through its list's
// pruning.
TEST(IgnoredPairs, MembersFreedOneByOneTakeTheirPairsAlongAndTheirIdsComeBack) {
  engine::IgnoredPairs pairs;
  constexpr std::uint32_t kPool = 200;  // ids 1 .. 200
  for (std::uint32_t a = 1; a <= kPool; ++a)
    for (std::uint32_t b = a + 1; b <= kPool; ++b) pairs.set(a, b, true);
  for (std::uint32_t gone = 1; gone <= kPool / 2; ++gone) pairs.forget(gone);
  for (std::uint32_t a = 1; a <= kPool; ++a)
    for (std::uint32_t b = 1; b <= kPool; ++b)
      ASSERT_EQ(pairs.contains(a, b), a != b && a > kPool / 2 && b > kPool / 2) << a << " " << b;
  // Freed ids made anew pair with the rest again.
  pairs.set(3, 150, true);
  for (std::uint32_t gone = kPool / 2 + 1; gone <= kPool; ++gone) pairs.forget(gone);
  EXPECT_FALSE(pairs.contains(3, 150));
  EXPECT_FALSE(pairs.contains(160, 170));

  constexpr std::uint32_t kPlayer = 1000;
  for (std::uint32_t shot = 0; shot < 500; ++shot) {
    const std::uint32_t id = 2000 + shot % 7;  // seven slots, taken again and again
    pairs.set(kPlayer, id, true);
    if (shot % 7 != 6) pairs.forget(id);  // the last slot's shot is still flying
  }
  for (std::uint32_t id = 2000; id < 2007; ++id)
    EXPECT_EQ(pairs.contains(kPlayer, id), id == 2006) << id;
  pairs.forget(kPlayer);
  EXPECT_FALSE(pairs.contains(2006, kPlayer));
}

// More ids in pairs than the bit matrix holds: it gives way to the table, which still knows
// every pair set before and after.
TEST(IgnoredPairs, MoreIdsThanTheMatrixHoldsKeepTheirPairs) {
  engine::IgnoredPairs pairs;
  constexpr std::uint32_t kIds = 5000;  // a chain 1-2, 2-3, …, with every fifth link cleared
  for (std::uint32_t a = 1; a < kIds; ++a) pairs.set(a, a + 1, true);
  for (std::uint32_t a = 1; a < kIds; a += 5) pairs.set(a + 1, a, false);
  pairs.forget(100);
  for (std::uint32_t a = 1; a < kIds; ++a) {
    const bool want = (a - 1) % 5 != 0 && a != 100 && a + 1 != 100;
    ASSERT_EQ(pairs.contains(a, a + 1), want) << a;
    ASSERT_EQ(pairs.contains(a + 1, a), want) << a;
    ASSERT_FALSE(pairs.contains(a, a + 2)) << a;
  }
}

}  // namespace
