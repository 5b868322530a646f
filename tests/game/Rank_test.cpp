// Rank and experience: the persistent "Rank" display, UpdateRank's arithmetic and the store, and
// the text-only ShowRank label, on the real engine with a fresh settings store per test.
#include "game/menus/Rank.h"

#include <gtest/gtest.h>

#include "game/menus/ShowRank.h"
#include "game/state/StoreKeys.h"
#include "host/Scene.h"
#include "host/Widgets.h"

#include "PlayerTestSupport.h"

namespace {

namespace keys = game::storekeys;
using game::Rank;

class RankTest : public playertest::PlayerTest {
 protected:
  host::Object rankObject() {
    host::Object object = host::scene::find("Rank");
    EXPECT_TRUE(object.alive()) << "no object named Rank";
    return object;
  }
  std::string label(std::string_view name) {
    return host::scene::find(name).component<host::Label>().text;
  }
  float bar() { return host::scene::find("XpBar").component<host::Image>().fillAmount; }
  // What an enemy's death does to the rank values.
  static void kill() {
    Rank::KILLS += 1;
    Rank::XP[0] += 50.0f;
    Rank::UpdateRank();
  }
  static void expectStored(int rank, float xp, int kills) {
    EXPECT_EQ(keys::read(keys::kRank, -1), rank);
    EXPECT_EQ(keys::read(keys::kXp, -1.0f), xp);
    EXPECT_EQ(keys::read(keys::kKills, -1), kills);
  }
};

TEST(RankNeed, GrowsByTwentyFivePerRankUpToHundredThenStaysAtFifteenHundred) {
  const struct {
    int rank;
    float need;
  } cases[] = {{1, 525},    {2, 550},    {3, 575},    {40, 1500}, {99, 2975},
               {100, 3000}, {101, 1500}, {102, 1500}, {500, 1500}};
  for (const auto& c : cases) EXPECT_EQ(Rank::needFor(c.rank), c.need) << "rank " << c.rank;
}

TEST_F(RankTest, FromAnEmptyStoreTheEleventhKillRaisesTheRankAndLosesTheExcess) {
  load("rank-display");
  frame();
  EXPECT_EQ(Rank::RANK, 1);
  EXPECT_EQ(Rank::XP[1], 525.0f);
  EXPECT_EQ(label("RankText"), "1");
  EXPECT_EQ(label("SpareText"), "kept");  // only element 0 is written
  EXPECT_EQ(bar(), 0.0f);

  for (int kill = 1; kill <= 10; ++kill) {
    this->kill();
    expectStored(1, 50.0f * kill, kill);  // every call stores, raised or not
  }
  frame();
  EXPECT_EQ(Rank::XP[0], 500.0f);
  EXPECT_FLOAT_EQ(bar(), 500.0f / 525.0f);
  EXPECT_EQ(label("StatsText"), "1<br>500/525<br>10");

  const int childrenBefore = rankObject().childCount();
  kill();  // 550 ≥ 525: the 25 beyond the need is dropped
  EXPECT_EQ(Rank::RANK, 2);
  EXPECT_EQ(Rank::XP[0], 0.0f);
  EXPECT_EQ(Rank::XP[1], 550.0f);
  expectStored(2, 0.0f, 11);
  frame();
  EXPECT_EQ(label("RankText"), "2");
  EXPECT_EQ(bar(), 0.0f);

  // The effect hangs under the display, at the template's own local position, for 3 game s.
  ASSERT_EQ(rankObject().childCount(), childrenBefore + 1);
  const host::Object effect = rankObject().child(childrenBefore);
  EXPECT_EQ(effect.localPosition(), glm::vec3(0, 40, 0));
  frames(int(2.9 / playertest::kFrameSeconds));
  EXPECT_TRUE(effect.alive());
  frames(int(0.2 / playertest::kFrameSeconds));
  EXPECT_FALSE(effect.alive());
}

TEST_F(RankTest, OneCallRaisesAtMostOneRankAndTheNeedFlattensAfterHundred) {
  load("rank-display");
  frame();
  const struct {
    int rank;
    float xp;
    int rankAfter;
    float needAfter;
  } cases[] = {
      {5, 2 * 625.0f, 6, 650},  // twice the need: still one rank, nothing carried over
      {100, 3000, 101, 1500},
      {101, 1500, 102, 1500},
      {150, 1499, 150, 1500},
  };
  for (const auto& c : cases) {
    Rank::RANK = c.rank;
    Rank::XP = {c.xp, Rank::needFor(c.rank)};
    Rank::UpdateRank();
    EXPECT_EQ(Rank::RANK, c.rankAfter) << "from rank " << c.rank;
    EXPECT_EQ(Rank::XP[1], c.needAfter) << "from rank " << c.rank;
    EXPECT_EQ(Rank::XP[0], c.rankAfter == c.rank ? c.xp : 0.0f) << "from rank " << c.rank;
    expectStored(c.rankAfter, Rank::XP[0], Rank::KILLS);
  }
}

TEST_F(RankTest, WithoutADisplayTheRankStillRisesAndIsStored) {
  load("0");
  Rank::XP = {525.0f, 525.0f};
  Rank::KILLS = 7;
  Rank::UpdateRank();
  EXPECT_EQ(Rank::RANK, 2);
  expectStored(2, 0.0f, 7);
}

TEST_F(RankTest, StoredValuesAreLoadedOnTheFirstFrameAndShownByBothDisplays) {
  keys::write(keys::kRank, 3);
  keys::write(keys::kXp, 150.0f);
  keys::write(keys::kKills, 42);
  load("rank-display");
  frame();
  EXPECT_EQ(Rank::XP[1], 575.0f);
  EXPECT_EQ(label("RankText"), "3");
  EXPECT_FLOAT_EQ(bar(), 150.0f / 575.0f);
  EXPECT_EQ(label("StatsText"), "3<br>150/575<br>42");

  Rank::XP[0] = 37.5f;  // floats in general form, no trailing zeros
  EXPECT_EQ(game::ShowRank::format(), "3<br>37.5/575<br>42");
}

TEST_F(RankTest, ADevelopmentRunShowsRankHundred) {
  start({.dev = true});
  keys::write(keys::kRank, 3);
  load("rank-display");
  frame();
  EXPECT_EQ(Rank::RANK, 100);
  EXPECT_EQ(Rank::XP[1], 3000.0f);
}

TEST_F(RankTest, TheFirstDisplaySurvivesLoadsAndALaterScenesDisplayRemovesItself) {
  load("rank-display");
  frame();
  const host::Object first = rankObject();
  Rank::RANK = 4;
  load("rank-second");
  EXPECT_TRUE(first.alive());
  EXPECT_EQ(host::scene::find("Rank"), first);
  EXPECT_FALSE(host::scene::find("SecondRankText").alive());  // removed with its display
  frame();
  EXPECT_EQ(Rank::RANK, 4);  // nothing loaded the store again
  EXPECT_EQ(label("RankText"), "4");
}

TEST_F(RankTest, ADisplayWithoutLabelsStillLoadsTheKillTotal) {
  // Otherwise the next kill would store 1 over the player's whole kill history.
  engine::Log::instance().setEcho(false);
  keys::write(keys::kRank, 7);
  keys::write(keys::kKills, 42);
  load("rank-nolabels");
  frames(2);
  EXPECT_EQ(Rank::RANK, 7);
  EXPECT_EQ(Rank::XP[1], 675.0f);
  EXPECT_EQ(Rank::KILLS, 42);
  kill();
  expectStored(7, 50.0f, 43);
}

}  // namespace
