// The pentagram on the real engine: which kinds it seats (and that a seat holds, frozen, with the
// box collider off), two creatures of one kind sharing a seat, five seated holding the game at
// time scale 0 with the chooser open, the outcome of each chooser button, and the 15 to 19 copies
// of the crowd outcome over many seeds.
#include <set>
#include <string>

#include "engine/core/Random.h"
#include "game/player/Player.h"
#include "game/world/Spawner.h"
#include "host/Screen.h"
#include "host/Time.h"
#include "host/Widgets.h"

#include "CreatureTestSupport.h"

namespace {

using creaturetest::CreatureTest;
using creaturetest::kPentagram;
using creaturetest::seatOf;
using game::Player;
using game::Spawner;

void expectNear(glm::vec3 actual, glm::vec3 expected, float tolerance = 1e-3f) {
  EXPECT_NEAR(actual.x, expected.x, tolerance);
  EXPECT_NEAR(actual.y, expected.y, tolerance);
  EXPECT_NEAR(actual.z, expected.z, tolerance);
}

TEST_F(CreatureTest, SeatedKindsStayFrozenOnTheirSeatWithTheBoxColliderOff) {
  begin();
  for (int kind : {0, 1, 2, 3, 5}) {
    SCOPED_TRACE("kind " + std::to_string(kind));
    // Flying into the trigger at 5 m/s: a seat that did not freeze it would let it drift on.
    host::Object k = creature(kind, kPentagram - glm::vec3(2.5f, 0, 0), {5, 0, 0});
    frames(30);
    EXPECT_EQ(pentagram().Kurkkumopot, 1);
    expectNear(k.position(), seatOf(kind));
    EXPECT_EQ(k.component<host::Rigidbody>().constraints, host::kFreezeAll);
    EXPECT_FALSE(k.component<host::BoxCollider>().enabled());
    pentagram().Kurkkumopot = 0;  // keep the chooser shut for the next kind
  }
}

TEST_F(CreatureTest, KindsFourSixAndSevenPassThroughUnchanged) {
  begin();
  for (int kind : {4, 6, 7}) {
    SCOPED_TRACE("kind " + std::to_string(kind));
    host::Object k = creature(kind, kPentagram - glm::vec3(3.0f, 0, 0), {5, 0, 0});
    frames(240);  // two seconds: through the 4 m cube and out the far side
    EXPECT_EQ(pentagram().Kurkkumopot, 0);
    EXPECT_GT(k.position().x, kPentagram.x + 2.5f);
    EXPECT_NEAR(k.position().z, 0.0f, 1e-3f);
    EXPECT_EQ(k.component<host::Rigidbody>().constraints, host::kFreezeNone);
    EXPECT_TRUE(k.component<host::BoxCollider>().enabled());
  }
}

TEST_F(CreatureTest, TwoOfOneKindShareTheSeatAndBothCount) {
  begin();
  host::Object first = creature(1, kPentagram);
  host::Object second = creature(1, kPentagram + glm::vec3(0.5f, 0, 0));
  frames(10);
  EXPECT_EQ(pentagram().Kurkkumopot, 2);
  expectNear(first.position(), seatOf(1));
  expectNear(second.position(), seatOf(1));
  frames(10);
  EXPECT_EQ(pentagram().Kurkkumopot, 2) << "a seated creature is never counted again";
}

TEST_F(CreatureTest, FiveSeatedHoldTheGameStillWithTheChooserShown) {
  begin();
  const host::Object chooser = pentagram().ChooseKurkkumopo;
  host::cursor::setLocked(true);
  host::cursor::setVisible(false);
  for (int kind : {0, 2, 2, 3}) creature(kind, kPentagram);
  frames(10);
  ASSERT_EQ(pentagram().Kurkkumopot, 4);
  EXPECT_FALSE(chooser.activeSelf()) << "four are not enough";
  EXPECT_EQ(host::time::timeScale(), 1.0f);
  EXPECT_TRUE(host::cursor::locked());

  creature(5, kPentagram);
  frames(3);
  ASSERT_EQ(pentagram().Kurkkumopot, 5);
  EXPECT_TRUE(chooser.activeSelf());
  EXPECT_EQ(host::time::timeScale(), 0.0f);
  EXPECT_FALSE(host::cursor::locked());
  EXPECT_TRUE(host::cursor::visible());

  // Whatever else restarts time, the open chooser stops it again in the next frame.
  host::time::setTimeScale(1.0f);
  frame();
  EXPECT_EQ(host::time::timeScale(), 0.0f);
}

TEST_F(CreatureTest, EachChoiceHasItsOutcomeAndClosesTheChooser) {
  struct Case {
    int choice;
    bool button;  // pressed on the chooser, or called with a number no button has
    float timeScale;
    bool spawn;
    float hp;
    bool flame, water, crowd;
  };
  const Case cases[] = {
      {0, true, 1.0f, false, 50.0f, false, false, false},
      {1, true, 0.0f, true, 1.0f, false, false, false},  // time stays stopped
      {2, true, 1.0f, false, 50.0f, true, false, false},
      {3, true, 1.0f, false, 50.0f, false, true, false},
      {4, true, 1.0f, false, 50.0f, false, false, true},
      {5, false, 0.0f, true, 50.0f, false, false, false},
      {-1, false, 0.0f, true, 50.0f, false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("choice " + std::to_string(c.choice));
    start();
    begin();
    pentagram().Kurkkumopot = 5;
    frame();
    ASSERT_EQ(host::time::timeScale(), 0.0f);
    Player::Hp = 50.0f;
    Spawner::SPAWN = true;
    const host::Object chooser = pentagram().ChooseKurkkumopo;
    if (c.button) {
      // The buttons work with the game stopped.
      chooser.findChild("Choice" + std::to_string(c.choice)).component<host::Button>().click();
    } else {
      pentagram().ChooseAKurkkumopo(c.choice);
    }
    EXPECT_TRUE(host::cursor::locked());
    EXPECT_FALSE(host::cursor::visible());
    EXPECT_FALSE(chooser.activeSelf());
    EXPECT_EQ(pentagram().Kurkkumopot, 0);
    EXPECT_EQ(host::time::timeScale(), c.timeScale);
    EXPECT_EQ(Spawner::SPAWN, c.spawn);
    EXPECT_EQ(Player::Hp, c.hp);
    EXPECT_EQ(pentagram().LiekkiVesi.at(0).activeSelf(), c.flame);
    EXPECT_EQ(pentagram().LiekkiVesi.at(1).activeSelf(), c.water);
    EXPECT_EQ(count("CreatureNpc") > 0, c.crowd);
    frame();
    EXPECT_FALSE(chooser.activeSelf()) << "the chooser stays closed after a choice";
    EXPECT_EQ(host::time::timeScale(), c.timeScale);
  }
}

TEST_F(CreatureTest, TheCrowdIsFifteenToNineteenCopiesAtThePentagram) {
  begin();
  std::set<int> sizes;
  for (std::uint32_t seed = 1; seed <= 400; ++seed) {
    // The copies drawn from this seed: one more while the next draw in [15, 20) is above them.
    engine::Random replay(seed);
    int expected = 0;
    while (expected < replay.range(15, 20)) ++expected;

    const int before = count("CreatureNpc");
    engine().random().seed(seed);
    pentagram().ChooseAKurkkumopo(4);
    const int made = count("CreatureNpc") - before;
    ASSERT_EQ(made, expected) << "seed " << seed;
    ASSERT_GE(made, 15);
    ASSERT_LE(made, 19);
    sizes.insert(made);
  }
  EXPECT_EQ(sizes, (std::set<int>{15, 16, 17, 18, 19}));

  const host::Object npc = host::scene::find("CreatureNpc");
  expectNear(npc.position(), kPentagram);
  EXPECT_EQ(npc.rotation(), glm::quat(1, 0, 0, 0));
}

}  // namespace
