// The arena's layout switches and the kill barriers on the real engine, with the fixture scene
// "arena-layouts": a bare "Hero" standing in for the player, three layouts A, B and C with a
// pillar each, the arena over them, and two barriers that open at 5 and 10 kills. There is no
// Player component, so nothing else moves the time scale or the kill count.
#include "game/world/Arena.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/player/Player.h"
#include "game/world/MatchEnd.h"
#include "host/Scene.h"
#include "host/Time.h"

#include "PlayerTestSupport.h"

namespace {

using game::Arena;
using game::Player;

class ArenaTest : public playertest::PlayerTest {
 protected:
  // Loads the scene, keeps the first `layouts` layouts in the arena and runs the first frame.
  void begin(std::size_t layouts = 3) {
    load("arena-layouts");
    arena_ = host::scene::find("Arena");
    arena().Arenas.resize(layouts);
    frame();
  }

  Arena& arena() { return arena_.component<Arena>(); }

  // The layouts of the scene (the arena's list may hold fewer) that are active now.
  std::vector<std::string> active() {
    std::vector<std::string> names;
    for (const char* name : {"LayoutA", "LayoutB", "LayoutC"})
      if (host::scene::find(name)) names.push_back(name);
    return names;
  }
  std::string layout(int index) { return arena().Arenas.at(index).name(); }

  // Runs frames until the goal moves on (at most `seconds` real seconds); the real time of the
  // frame that moved it, or -1 when none did.
  double untilGoalMoves(double seconds) {
    const int goal = arena().GetKills;
    const double until = host::time::realTime() + seconds;
    while (host::time::realTime() < until) {
      frame();
      if (arena().GetKills != goal) return host::time::realTime();
    }
    return -1.0;
  }

  host::Object arena_;
};

TEST_F(ArenaTest, ASingleLayoutIsShownOnTheFirstFrameAndNoneAfterTheFirstSwitch) {
  begin(1);
  EXPECT_EQ(arena().activeLevel(), 0);
  EXPECT_EQ(active(), (std::vector<std::string>{"LayoutA", "LayoutB", "LayoutC"}))
      << "layouts outside the arena's list are left alone";
  Player::KillCount = 15;
  ASSERT_GT(untilGoalMoves(1.1), 0.0);
  // Every draw gives the current layout: it went off and nothing came on.
  EXPECT_EQ(active(), (std::vector<std::string>{"LayoutB", "LayoutC"}));
  EXPECT_EQ(arena().activeLevel(), 0);
  EXPECT_EQ(arena().GetKills, 65);
}

// Kills made between two checks count at the next one, a real second after the last however
// slow the world runs; the switch shows another layout, puts the player at the centre and
// empties the hand, leaving what it held where it was.
TEST_F(ArenaTest, KillsSwitchAtTheNextCheckWithinARealSecond) {
  begin();
  ASSERT_EQ(active().size(), 1u);
  const int first = arena().activeLevel();
  EXPECT_EQ(active().at(0), layout(first));
  host::time::setTimeScale(0.1f);

  frames(60);  // half a real second after the routine started
  const host::Object held = host::scene::find("Held");
  Player::GameObjectOnHand = held;
  Player::KillCount = 14;
  EXPECT_LT(untilGoalMoves(1.0), 0.0) << "one short of the goal";
  EXPECT_EQ(arena().activeLevel(), first);

  Player::KillCount = 15;
  const double killed = host::time::realTime();
  const double switched = untilGoalMoves(1.1);
  ASSERT_GT(switched, 0.0);
  EXPECT_LE(switched - killed, 1.0 + playertest::kFrameSeconds);
  EXPECT_EQ(arena().GetKills, 65);
  EXPECT_NE(arena().activeLevel(), first);
  EXPECT_EQ(active(), std::vector<std::string>{layout(arena().activeLevel())});
  playertest::expectVec(host::scene::find("Hero").position(), {0.0f, 1.75f, 0.0f});
  EXPECT_EQ(Player::GameObjectOnHand, host::Object());
  playertest::expectVec(held.position(), {2.0f, 1.0f, 2.0f});
}

TEST_F(ArenaTest, ACountFarPastTheGoalSwitchesOncePerCheck) {
  begin();
  Player::KillCount = 200;
  std::vector<int> goals;
  for (int check = 0; check < 5; ++check) {
    const int before = arena().activeLevel();
    const int goal = arena().GetKills;
    if (untilGoalMoves(1.1) < 0.0) break;
    EXPECT_NE(arena().activeLevel(), before);
    EXPECT_EQ(active().size(), 1u);
    goals.push_back(goal);
    // The very next frame does not switch again.
    frame();
    EXPECT_EQ(arena().GetKills, goal + 50);
  }
  EXPECT_EQ(goals, (std::vector<int>{15, 65, 115, 165})) << "then 215 is beyond 200";
}

TEST_F(ArenaTest, ABarrierGoesOnTheFrameItsCountIsReached) {
  Player::KillCount = 5;
  begin();
  EXPECT_FALSE(host::scene::find("Barrier")) << "reached before the scene started";
  EXPECT_TRUE(host::scene::find("LaterBarrier"));
  Player::KillCount = 9;
  frames(10);
  EXPECT_TRUE(host::scene::find("LaterBarrier"));
  Player::KillCount = 10;
  frame();
  EXPECT_FALSE(host::scene::find("LaterBarrier"));
}

// A won match puts up the banner for its real seconds, slow time or not; R there asks for the
// replay and takes the banner down. Before any win, R asks for nothing.
TEST_F(ArenaTest, AWonMatchOffersItsReplayForAFewRealSeconds) {
  begin();
  const host::Object banner = host::scene::find("MatchEndBanner");
  auto shown = [&] { return banner.component<host::Canvas>().enabled(); };
  auto pressR = [](engine::Input& input) {
    input.keyDown(host::Key::R, engine::InputSource::Script);
  };
  auto releaseR = [](engine::Input& input) {
    input.keyUp(host::Key::R, engine::InputSource::Script);
  };
  frame();
  EXPECT_FALSE(shown());
  frame(pressR);
  frame(releaseR);
  EXPECT_FALSE(engine().watchReplayRequested());

  host::time::setTimeScale(0.1f);
  Player::KillCount = 15;
  const double won = untilGoalMoves(1.1);
  ASSERT_GT(won, 0.0);
  frame();
  EXPECT_TRUE(shown());
  while (host::time::realTime() < won + 1.9) frame();
  EXPECT_TRUE(shown());
  while (host::time::realTime() < won + 2.1) frame();
  EXPECT_FALSE(shown()) << "2 real seconds, whatever the time scale";

  Player::KillCount = 65;
  ASSERT_GT(untilGoalMoves(1.1), 0.0);
  frame();
  ASSERT_TRUE(shown());
  frame(pressR);
  EXPECT_TRUE(engine().watchReplayRequested());
  EXPECT_FALSE(shown());
}

}  // namespace
