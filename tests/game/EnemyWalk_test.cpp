// The enemy's walk routine on the "enemy-walk" floor: the decision table case by case (chase
// speed and destination, or a hold that stops the agent and faces the main camera), the waits
// that grow with the distance to the first player, the body's "IDLE" that shows each decision,
// and a failed pass that ends the chain. The walkers' Enemy component is disabled, so that only
// the passes the test starts run; their animators use the clip-less
// characters/enemy.controller.json, whose "IDLE" starts true.
#include <cmath>
#include <optional>
#include <string>

#include "engine/platform/Log.h"
#include "host/Animator.h"
#include "host/Navigation.h"

#include "EnemyTestSupport.h"

namespace {

using enemytest::enemyOf;
using enemytest::EnemyTest;
using game::Enemy;

class EnemyWalkTest : public EnemyTest {
 protected:
  // A walker at `at` (on the floor), its references wired as its set-up would, without a pass.
  Enemy& walker(bool armed, glm::vec3 at, float lookAt) {
    host::Object object = spawn(armed ? "enemy-ArmedWalker" : "enemy-Walker", at);
    frame();  // placed on the mesh
    Enemy& e = enemyOf(object);
    e.pelaaja = host::scene::find("Player");
    const host::Object second = host::scene::find("Player (1)");
    e.pelaaja2 = second ? second : e.pelaaja;
    e.LookAtFloat = lookAt;
    return e;
  }
  static void pass(Enemy& e) { e.startRoutine(e.Walk()); }
};

const host::AnimatorParameter kIdle{"IDLE"};
const host::AnimatorParameter kSpeed{"Speed"};

TEST_F(EnemyWalkTest, OnePassFollowsTheDecisionTable) {
  constexpr float kHold = -1.0f;
  struct Case {
    const char* name;
    bool armed;
    float lookAt;                     // LookAtFloat, m
    glm::vec3 enemy;                  // where the walker stands on the floor
    glm::vec3 player;                 // the first player, its height above the walker's
    std::optional<glm::vec3> second;  // "Player (1)" likewise, when there is one
    float boost;                      // chase speed above Enemy::maxenemyhp, or kHold
    bool punchTimer;                  // the pass adds frame time ÷ 5 to timetoshoot
  };
  const float below = std::sqrt(1.5f * 1.5f - 1.0f);  // 1.5 m away, 1 m below the player
  const Case cases[] = {
      {"40 m away", false, 12, {40, 0, 0}, {0, 0, 0}, {}, 8, false},
      {"armed, 7 m, engage at 6", true, 6, {7, 0, 0}, {0, 0, 0}, {}, 3, false},
      {"armed, 6 m, engage at 6", true, 6, {6, 0, 0}, {0, 0, 0}, {}, kHold, false},
      {"armed, 3 m, engage at 6", true, 6, {3, 0, 0}, {0, 0, 0}, {}, kHold, false},
      {"bare-handed, 7 m, engage at 6", false, 6, {7, 0, 0}, {0, 0, 0}, {}, 3, false},
      {"bare-handed, 5 m, engage at 12", false, 12, {5, 0, 0}, {0, 0, 0}, {}, 1, false},
      {"bare-handed, 1.5 m, same height", false, 12, {1.5f, 0, 0}, {0, 0, 0}, {}, kHold, true},
      {"bare-handed, 1.5 m, 1 m below", false, 12, {below, 0, 0}, {0, 1, 0}, {}, 4, true},
      {"bare-handed, 1.5 m, 0.4 m below", false, 12, {1.5f, 0, 0}, {0, 0.4f, 0}, {}, kHold, true},
      {"bare-handed, first off height, second at it",
       false,
       12,
       {below, 0, 0},
       {0, 1, 0},
       glm::vec3{below, 0, 1.2f},
       kHold,
       true},
      {"second player beyond 30 m", true, 6, {5, 0, 0}, {0, 0, 0}, glm::vec3{5, 0, 31}, 8, false},
      {"second player beyond the engage distance",
       true,
       6,
       {5, 0, 0},
       {0, 0, 0},
       glm::vec3{5, 0, 7},
       3,
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    start();
    load("enemy-walk");
    Enemy::maxenemyhp = 2.5f;
    if (c.second) host::scene::create("Player (1)");
    Enemy& e = walker(c.armed, c.enemy, c.lookAt);
    host::NavMeshAgent& agent = *e.Agent;
    const glm::vec3 before = e.object().position();
    ASSERT_NEAR(before.x, c.enemy.x, 1e-5f);
    ASSERT_NEAR(before.y, 0.0f, 0.15f) << "on the floor (the mesh lies a little above it)";
    // Heights are measured from where the mesh put the walker.
    const glm::vec3 lift{0, before.y, 0};
    host::scene::find("Player").setPosition(c.player + lift);
    if (c.second) host::scene::find("Player (1)").setPosition(*c.second + lift);
    pass(e);

    EXPECT_NEAR(e.timetoshoot, c.punchTimer ? host::time::frameTime() / 5 : 0.0f, 1e-7f);
    if (c.boost == kHold) {
      EXPECT_TRUE(e.anim->getBool(kIdle));
      EXPECT_TRUE(agent.isStopped());
      EXPECT_FALSE(agent.hasPath());
      // Turned about the vertical axis only, toward the main camera at (-20, 6, -20).
      const glm::vec3 toCamera = glm::normalize(glm::vec3(-20 - before.x, 0, -20 - before.z));
      const glm::vec3 forward = e.object().forward();
      EXPECT_NEAR(forward.x, toCamera.x, 1e-4f);
      EXPECT_NEAR(forward.y, 0.0f, 1e-4f);
      EXPECT_NEAR(forward.z, toCamera.z, 1e-4f);
    } else {
      EXPECT_FLOAT_EQ(agent.speed, 2.5f + c.boost);
      EXPECT_FALSE(e.anim->getBool(kIdle));
      EXPECT_FLOAT_EQ(e.anim->getFloat(kSpeed), agent.speed) << "picks a walk or a run";
      EXPECT_FALSE(agent.isStopped());
      // Always toward the first player, whoever met the condition.
      const glm::vec3 goal = agent.destination();
      EXPECT_NEAR(goal.x, c.player.x, 0.1f);
      EXPECT_NEAR(goal.z, c.player.z, 0.1f);
    }
  }
}

// The body follows the decisions both ways: a chase clears "IDLE", the hold that follows sets it.
TEST_F(EnemyWalkTest, TheBodyIsIdleExactlyWhileHolding) {
  load("enemy-walk");
  Enemy& e = walker(false, {5, 0, 0}, 12);
  ASSERT_TRUE(e.anim->getBool(kIdle)) << "the controller's default";
  pass(e);
  EXPECT_FALSE(e.anim->getBool(kIdle)) << "closing in from 5 m";
  e.object().setPosition({1.5f, e.object().position().y, 0});
  frame();  // within 10 m: the next pass runs at the end of this frame
  EXPECT_TRUE(e.Agent->isStopped());
  EXPECT_TRUE(e.anim->getBool(kIdle)) << "holding in reach";
  host::scene::find("Player").setPosition({-6, 0, 0});
  frame();
  EXPECT_FALSE(e.anim->getBool(kIdle)) << "chasing again";
}

// The speed of each chase is read from Enemy::maxenemyhp when the pass runs.
TEST_F(EnemyWalkTest, SetUpStartsTheWalkAndEachChaseReadsTheGameWideHealth) {
  load("enemy-walk");
  host::Object enemy = spawn("enemy-BareHanded", {20, 0, 0});
  frame();
  host::NavMeshAgent& agent = *enemyOf(enemy).Agent;
  EXPECT_FLOAT_EQ(agent.speed, 2.0f + 3.0f) << "20 m is beyond any engage distance";
  EXPECT_TRUE(agent.hasPath());
  Enemy::maxenemyhp = 4.0f;
  frames(80);  // the next pass is 0.6 game s after the first
  EXPECT_FLOAT_EQ(agent.speed, 4.0f + 3.0f);
}

// Within 10 m of the first player a pass runs every frame (a bare-handed walker in reach counts
// them on its punch timer); beyond, the next one waits 0.03 game seconds per metre, also under
// slow time.
TEST_F(EnemyWalkTest, TheWaitGrowsWithTheDistanceToTheFirstPlayer) {
  {
    SCOPED_TRACE("within reach: once per frame");
    load("enemy-walk");
    Enemy& e = walker(false, {1.5f, 0, 0}, 12);
    pass(e);
    frames(30);
    EXPECT_NEAR(e.timetoshoot, 31 * (1.0f / 120) / 5, 1e-5f);
  }
  struct Case {
    float distance;  // m
    float wait;      // game s
  };
  for (const Case c : {Case{40, 1.2f}, Case{20, 0.6f}, Case{12, 0.36f}}) {
    SCOPED_TRACE(c.distance);
    start();
    load("enemy-walk");
    Enemy& e = walker(false, {c.distance, 0, 0}, 12);
    host::time::setTimeScale(0.5f);
    frame();
    Enemy::maxenemyhp = 2.5f;
    pass(e);
    const double passed = host::time::gameTime();
    const float first = e.Agent->speed;
    Enemy::maxenemyhp = 5.0f;  // the next pass shows itself by a new speed
    while (e.Agent->speed == first && host::time::gameTime() - passed < 3.0) frame();
    EXPECT_NEAR(host::time::gameTime() - passed, c.wait, 1.0 / 240 + 1e-6);
  }
}

// Deciding every frame keeps to the routine the first pass started: stopping that one routine
// stops the walk.
TEST_F(EnemyWalkTest, OneRoutineWalksForTheEnemysWholeLife) {
  load("enemy-walk");
  Enemy& e = walker(false, {1.5f, 0, 0}, 12);
  const host::RoutineId walk = e.startRoutine(e.Walk());
  frames(30);
  ASSERT_EQ(engine().routines().count(), 1u);
  e.stopRoutine(walk);
  EXPECT_EQ(engine().routines().count(), 0u);
  const float timer = e.timetoshoot;
  frames(10);
  EXPECT_EQ(e.timetoshoot, timer) << "no pass after the stop";
}

// Without its animator a pass still gives the agent its orders, then ends the routine quietly:
// no log line, and no pass after it even once the animator is back.
TEST_F(EnemyWalkTest, AMissingAnimatorEndsTheWalkAfterTheAgentsOrdersWithoutAReport) {
  engine::Log::instance().setEcho(false);
  for (const float distance : {5.0f, 1.5f}) {  // a chase and a hold
    SCOPED_TRACE(distance);
    start();
    load("enemy-walk");
    Enemy& e = walker(false, {distance, 0, 0}, 12);
    const host::Ref<host::Animator> anim = e.anim;
    e.anim = {};
    engine::Log::instance().clear();
    Enemy::maxenemyhp = 2.5f;
    pass(e);
    if (distance > 2) {
      EXPECT_FLOAT_EQ(e.Agent->speed, 2.5f + 1.0f);
      EXPECT_NEAR(e.Agent->destination().x, 0.0f, 0.1f);
    } else {
      EXPECT_TRUE(e.Agent->isStopped());
    }
    EXPECT_EQ(engine().routines().count(), 0u);
    e.anim = anim;
    frames(10);
    EXPECT_EQ(engine().routines().count(), 0u);
    EXPECT_TRUE(anim->getBool(kIdle)) << "never written";
    EXPECT_TRUE(engine::Log::instance().lines().empty())
        << engine::Log::instance().lines().front().text;
  }
}

TEST_F(EnemyWalkTest, AFailedPassStopsTheChain) {
  engine::Log::instance().setEcho(false);
  struct Case {
    const char* name;
    void (*breakIt)(Enemy&);
  };
  const Case cases[] = {
      {"no first player", [](Enemy& e) { e.pelaaja = {}; }},
      {"no second player", [](Enemy& e) { e.pelaaja2 = {}; }},
      {"no agent", [](Enemy& e) { e.Agent = {}; }},
      {"no animator", [](Enemy& e) { e.anim = {}; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    start();
    load("enemy-walk");
    Enemy& e = walker(false, {1.5f, 0, 0}, 12);
    pass(e);
    frames(3);
    ASSERT_EQ(engine().routines().count(), 1u) << "one pass pending at any time";
    const host::Object player = e.pelaaja, second = e.pelaaja2;
    const host::Ref<host::NavMeshAgent> agent = e.Agent;
    const host::Ref<host::Animator> anim = e.anim;
    c.breakIt(e);
    frame();
    EXPECT_EQ(engine().routines().count(), 0u);
    // Mended, the walker still decides nothing more.
    e.pelaaja = player;
    e.pelaaja2 = second;
    e.Agent = agent;
    e.anim = anim;
    const float timer = e.timetoshoot;
    frames(10);
    EXPECT_EQ(e.timetoshoot, timer);
    EXPECT_EQ(engine().routines().count(), 0u);
  }
}

}  // namespace
