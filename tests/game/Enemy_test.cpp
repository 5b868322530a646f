// The enemy on the real engine with the "enemy-range" scene: its set-up, how many player bullets
// it takes as Enemy::maxenemyhp grows, a death paid once however long the removal takes, the
// fast-object blows that still land on a dying enemy, the first shot and the interval of each
// gun, shots setting normal speed while punches do not, and carried objects that never attack.
#include <span>
#include <string>
#include <vector>

#include "game/menus/Rank.h"
#include "game/player/Player.h"
#include "game/world/Gun.h"
#include "game/world/Spawner.h"
#include "host/Animator.h"
#include "host/Physics.h"

#include "EnemyTestSupport.h"
#include "EngineInternals.h"

namespace {

using enemytest::enemyOf;
using enemytest::EnemyTest;
using game::Enemy;

constexpr glm::vec3 kFacingPlayer10{0, 1, 10};  // with yaw 180 the enemy looks at the player

// A contact as the physics would report it, for a test object touching the enemy.
void touch(Enemy& enemy, host::Object other) {
  const host::ContactPoint point{enemy.object().position(), {0, 0, 1}, -0.01f};
  host::Contact contact;
  contact.other = other;
  if (auto* body = other.findComponent<host::Rigidbody>()) contact.otherBody = body;
  contact.points = std::span(&point, 1);
  enemy.onContact(contact);
}

void expectNear(glm::vec3 actual, glm::vec3 expected, float tolerance = 1e-4f) {
  EXPECT_NEAR(actual.x, expected.x, tolerance);
  EXPECT_NEAR(actual.y, expected.y, tolerance);
  EXPECT_NEAR(actual.z, expected.z, tolerance);
}

host::Object tagged(std::string_view name, std::string_view tag) {
  host::Object object = host::scene::create(name);
  object.setTag(tag);
  return object;
}

TEST_F(EnemyTest, SetUpTakesTheGameWideHealthAndFindsThePlayers) {
  load("enemy-range");
  Enemy::maxenemyhp = 2.5f;
  host::Object pistol = spawn("enemy-Pistol", {0, 1, 20});
  frame();
  Enemy& e = enemyOf(pistol);
  EXPECT_FLOAT_EQ(e.enemyhp, 2.5f);
  EXPECT_NEAR(e.timetoshoot, 3.0f + host::time::frameTime(), 1e-6f);
  EXPECT_EQ(e.LookAtFloat, std::floor(e.LookAtFloat));
  EXPECT_GE(e.LookAtFloat, 4.0f);
  EXPECT_LE(e.LookAtFloat, 15.0f);
  EXPECT_EQ(e.pelaaja, host::scene::find("Player"));
  EXPECT_EQ(e.pelaaja2, e.pelaaja) << "one player object: both references are it";
  // The carried gun neither collides nor falls.
  ASSERT_TRUE(e.HoldingObject);
  EXPECT_FALSE(e.HoldingObject.component<host::BoxCollider>().enabled());
  EXPECT_FALSE(e.HoldingObject.component<host::Rigidbody>().useGravity);

  host::Object second = host::scene::create("Player (1)");
  host::Object other = spawn("enemy-BareHanded", {0, 1, 25});
  frame();
  EXPECT_EQ(enemyOf(other).pelaaja, host::scene::find("Player"));
  EXPECT_EQ(enemyOf(other).pelaaja2, second);
}

// A player bullet costs 3: with health 2 or 3 one is enough, above 3 it takes two.
TEST_F(EnemyTest, FirstEnemiesDieFromOneBulletLaterOnesNeedTwo) {
  load("enemy-range");
  struct Case {
    float maxenemyhp;
    int bullets;
  };
  for (const Case c : {Case{2.0f, 1}, Case{3.0f, 1}, Case{3.02f, 2}, Case{6.0f, 2}}) {
    SCOPED_TRACE(c.maxenemyhp);
    Enemy::maxenemyhp = c.maxenemyhp;
    host::Object enemy = spawn("enemy-BareHanded", {0, 1, 20});
    frame();
    const int effects = count("EnemyEffect");
    int used = 0;
    while (!enemyOf(enemy).dgame && used < 5) {
      touch(enemyOf(enemy), tagged("Shot", "Bullet"));
      ++used;
      frame();
    }
    EXPECT_EQ(used, c.bullets);
    EXPECT_EQ(count("EnemyEffect") - effects, c.bullets) << "one effect per bullet";
    frames(3);
    EXPECT_FALSE(enemy.alive()) << "removed 0.01 game seconds after its death";
  }
}

// The same through the physics: a real player bullet flying into the enemy.
TEST_F(EnemyTest, APlayerBulletInFlightKillsAFreshEnemy) {
  load("enemy-range");
  host::Object enemy = spawn("enemy-BareHanded", {0, 1, 20});
  frame();
  host::Object bullet =
      host::scene::instantiate(host::scene::findTemplate("PlayerBullet"), {0, 1, 18.5f}, {});
  bullet.component<host::Rigidbody>().setVelocity({0, 0, 10});
  for (int i = 0; i < 60 && enemy.alive(); ++i) frame();
  EXPECT_FALSE(enemy.alive());
  EXPECT_EQ(game::Player::Money, 5);
  EXPECT_EQ(count("EnemyEffect"), 1);
  EXPECT_TRUE(bullet.alive()) << "the bullet stays a game second after the hit";
  frames(130);
  EXPECT_FALSE(bullet.alive());
}

// Under slow time the removal 0.01 game seconds later takes many frames; each asks for it again,
// but the rewards and the counts change in the first one only. Health exactly 0 is death.
TEST_F(EnemyTest, DeathPaysAndCountsOnceHoweverLongTheRemovalTakes) {
  load("enemy-range");
  game::Rank::XP = {0.0f, 525.0f};  // as the rank display leaves them at rank 1
  game::Spawner::EnemyCount = 1;
  host::Object enemy = spawn("enemy-Pistol", {0, 1, 20});  // faces away: it never fires
  frame();
  host::Object gun = enemyOf(enemy).HoldingObject;
  ASSERT_TRUE(gun);
  host::time::setTimeScale(0.05f);
  frame();
  enemyOf(enemy).enemyhp = 0.0f;
  int framesToRemoval = 0;
  while (enemy.alive() && framesToRemoval < 100) {
    frame();
    ++framesToRemoval;
    SCOPED_TRACE(framesToRemoval);
    EXPECT_FLOAT_EQ(Enemy::maxenemyhp, 2.02f);
    EXPECT_EQ(game::Player::Money, 5);
    EXPECT_EQ(game::Player::KillCount, 1);
    EXPECT_EQ(game::Spawner::EnemyCount, 0);
    EXPECT_EQ(game::Rank::KILLS, 1);
    EXPECT_FLOAT_EQ(game::Rank::XP[0], 50.0f);
    EXPECT_EQ(game::Rank::RANK, 1);
    EXPECT_EQ(count("EnemyRemains"), 1);
  }
  EXPECT_GE(framesToRemoval, 20) << "0.01 game s at a scale of 0.05 is 24 frames of 1/120 s";
  EXPECT_FALSE(enemy.alive());

  // The gun was dropped where it was and decays: 0.1 of its durability per game second.
  ASSERT_TRUE(gun.alive());
  EXPECT_FALSE(gun.parent());
  EXPECT_TRUE(gun.component<host::BoxCollider>().enabled());
  EXPECT_TRUE(gun.component<host::Rigidbody>().useGravity);
  host::time::setTimeScale(1.0f);
  frames(125);
  EXPECT_NEAR(gun.component<game::Gun>().hp, 0.9f, 1e-5f);
}

TEST_F(EnemyTest, FastObjectsHurtAndArePushedBackEvenByADyingEnemy) {
  load("enemy-range");
  host::Object enemy = spawn("enemy-BareHanded", {0, 1, 20});
  frame();
  Enemy& e = enemyOf(enemy);
  const glm::vec3 forward = enemy.forward();

  struct Case {
    const char* tag;
    glm::vec3 velocity;  // m/s
    bool hits;
  };
  const Case cases[] = {
      {"Item", {0.4f, 0, 0}, true},
      {"Gun", {0, -0.4f, 0}, true},
      {"Melee", {0, 0, 3}, true},
      {"Friendly", {-0.5f, 0, 0}, true},
      {"Item", {0.39f, 0.39f, -0.39f}, false},
      {"Untagged", {0, 0, 5}, false},
      {"Enemy", {0, 0, 5}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.tag) + (c.hits ? " hits" : " misses"));
    e.enemyhp = 100.0f;
    host::Object thrown = tagged("Thrown", c.tag);
    auto& body = thrown.addComponent<host::Rigidbody>();
    body.useGravity = false;
    frame();  // into the world
    body.setVelocity(c.velocity);
    const int effects = count("EnemyEffect");
    touch(e, thrown);
    EXPECT_FLOAT_EQ(e.enemyhp, c.hits ? 94.0f : 100.0f);
    EXPECT_EQ(count("EnemyEffect") - effects, c.hits ? 1 : 0);
    EXPECT_EQ(testsupport::pendingForce(body), c.hits ? -5.0f * forward : glm::vec3(0.0f));
    host::scene::removeNow(thrown);
  }

  // Dying: a player bullet is left alone, a fast item still lands and is pushed away.
  e.enemyhp = 0.0f;
  frame();
  ASSERT_TRUE(e.dgame);
  ASSERT_TRUE(enemy.alive());
  const int effects = count("EnemyEffect");
  host::Object shot = tagged("Shot", "Bullet");
  touch(e, shot);
  EXPECT_FLOAT_EQ(e.enemyhp, 0.0f);
  EXPECT_EQ(count("EnemyEffect"), effects);
  host::Object item = tagged("Thrown", "Item");
  auto& body = item.addComponent<host::Rigidbody>();
  body.useGravity = false;
  body.mass = 0.1f;
  frame();
  ASSERT_TRUE(enemy.alive()) << "the removal is 0.01 game s after the death";
  body.setVelocity({0, 0, 0.5f});
  touch(e, item);
  EXPECT_FLOAT_EQ(e.enemyhp, -6.0f);
  EXPECT_EQ(count("EnemyEffect"), effects + 1);
  frames(3);  // one physics step: Δv = −5 N × 0.02 s ÷ 0.1 kg along the enemy's forward axis
  const glm::vec3 v = body.velocity();
  EXPECT_NEAR(v.x, 0.0f - forward.x, 1e-4f);
  EXPECT_NEAR(v.z, 0.5f - forward.z, 1e-4f);
  EXPECT_FALSE(enemy.alive());
  frames(130);
  EXPECT_TRUE(shot.alive()) << "a dying enemy does not clear the bullet away";
}

// A fresh enemy's timer starts at 3: the pistol (every 2 s) and the rapid-fire gun (every 0.5 s)
// fire in the first frame their ray sees the player, the spread gun (every 4 s) a game second
// later. Each shot sets normal speed, even under slow time.
TEST_F(EnemyTest, EachGunFiresOnItsOwnIntervalAndEveryShotSetsNormalSpeed) {
  struct Case {
    const char* name;
    float firstAfter;  // game seconds from the first frame
    float interval;    // game seconds between shots
    int perShot;       // bullets
  };
  const Case cases[] = {{"enemy-Pistol", 0.0f, 2.0f, 1},
                        {"enemy-Rapid", 0.0f, 0.5f, 1},
                        {"enemy-Spread", 1.0f, 4.0f, 7}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    start();
    load("enemy-range");
    host::Object enemy = spawn(c.name, kFacingPlayer10, 180.0f);
    host::time::setTimeScale(0.5f);
    frame();
    const double firstFrame = host::time::gameTime();
    while (count("EnemyBullet") == 0 && host::time::gameTime() - firstFrame < 3.0) {
      EXPECT_FLOAT_EQ(host::time::timeScale(), 0.5f) << "nothing but a shot sets the scale";
      frame();
    }
    const double firstShotAt = host::time::gameTime();
    EXPECT_NEAR(firstShotAt - firstFrame, c.firstAfter, 1.0 / 120) << "game s to the first shot";
    EXPECT_EQ(count("EnemyBullet"), c.perShot);
    EXPECT_FLOAT_EQ(host::time::timeScale(), 1.0f);
    EXPECT_FLOAT_EQ(enemyOf(enemy).timetoshoot, 0.0f);

    // Where the bullets were made and how they are pushed, in the gun's axes (m, N).
    const host::Object gun = enemyOf(enemy).HoldingObject;
    std::vector<glm::vec3> offsets, forces;
    const engine::ObjectTable& objects = engine().objects();
    for (std::uint32_t index : objects.roots()) {
      const engine::ObjectData& data = objects.slot(index);
      if (!data.alive || data.realm != engine::Realm::Scene || data.name != "EnemyBullet") continue;
      const host::Object bullet = objects.handle(index);
      offsets.push_back(gun.inverseTransformPoint(bullet.position()));
      const glm::vec3 f = testsupport::pendingForce(bullet.component<host::Rigidbody>());
      forces.push_back(
          {glm::dot(f, gun.right()), glm::dot(f, gun.up()), glm::dot(f, gun.forward())});
    }
    ASSERT_EQ(offsets.size(), static_cast<std::size_t>(c.perShot));
    if (c.perShot == 1) {
      expectNear(offsets[0], {0, 0, 0.5f});
      EXPECT_NEAR(forces[0].z, 240000.0f, 0.5f);
      EXPECT_LE(std::abs(forces[0].x), c.interval == 2.0f ? 50.0f : 200.0f) << "the spread";
      if (c.interval == 2.0f) {
        EXPECT_EQ(forces[0].x, std::round(forces[0].x)) << "a whole number of newtons";
      }
    } else {
      // Right, up (a range for the drawn lift) and forward; the force's right and forward.
      struct Pellet {
        float right, upLow, upHigh, forward, pushRight, push;
      };
      const Pellet table[] = {{0, 0, 0, 0, 0, 240000},
                              {-0.01f, 0, 0, 1, -5000, 240000},
                              {0.01f, 0, 0, 1, 5000, 240000},
                              {-0.005f, 0.1f, 0.2f, 1, -2500, 180000},
                              {0.005f, 0.1f, 0.2f, 1, 2500, 240000},
                              {-0.005f, -0.2f, -0.1f, 1, -2500, 180000},
                              {0.005f, 0.0f, 0.1f, 1, 2500, 240000}};
      for (int i = 0; i < 7; ++i) {
        SCOPED_TRACE("pellet " + std::to_string(i + 1));
        EXPECT_NEAR(offsets[i].x, table[i].right, 1e-4f);
        EXPECT_GE(offsets[i].y, table[i].upLow - 1e-4f);
        EXPECT_LE(offsets[i].y, table[i].upHigh + 1e-4f);
        EXPECT_NEAR(offsets[i].z, table[i].forward, 1e-4f);
        EXPECT_NEAR(forces[i].x, table[i].pushRight, 0.5f);
        EXPECT_NEAR(forces[i].y, 0.0f, 0.5f);
        EXPECT_NEAR(forces[i].z, table[i].push, 0.5f);
      }
    }

    // The next shot after the interval of game time.
    frame();
    host::time::setTimeScale(0.5f);
    while (count("EnemyBullet") == c.perShot && host::time::gameTime() - firstShotAt < 6.0) frame();
    EXPECT_NEAR(host::time::gameTime() - firstShotAt, c.interval, 1.0 / 120 + 1e-6)
        << "game seconds between shots";
    EXPECT_EQ(count("EnemyBullet"), 2 * c.perShot);
    EXPECT_FLOAT_EQ(host::time::timeScale(), 1.0f);
  }
}

TEST_F(EnemyTest, APunchCostsFiveEveryHalfSecondAndLeavesTheTimeScale) {
  load("enemy-range");
  spawn("enemy-BareHanded", {0, 1, 1.9f}, 180.0f);
  host::time::setTimeScale(0.5f);
  frame();
  EXPECT_FLOAT_EQ(game::Player::Hp, 95.0f);
  EXPECT_FLOAT_EQ(host::time::timeScale(), 0.5f);
  frames(100);  // 0.42 game s, with the extra timer of the walk routine
  EXPECT_FLOAT_EQ(game::Player::Hp, 95.0f);
  frames(30);
  EXPECT_FLOAT_EQ(game::Player::Hp, 90.0f);
  EXPECT_FLOAT_EQ(host::time::timeScale(), 0.5f);
}

// The body plays each attack and each blow by its trigger; the fixture's clip-less controller
// never takes a transition, so a trigger once set stays set.
TEST_F(EnemyTest, EachAttackAndEachBlowPlaysItsClip) {
  const host::AnimatorParameter punch{"Punch"}, shoot{"Shoot"}, hit{"Hit"};
  load("enemy-range");
  Enemy& puncher = enemyOf(spawn("enemy-BareHanded", {0, 1, -1.9f}));
  Enemy& shooter = enemyOf(spawn("enemy-Pistol", kFacingPlayer10, 180.0f));
  Enemy& target = enemyOf(spawn("enemy-BareHanded", {0, 1, 20}));
  frame();
  EXPECT_FLOAT_EQ(game::Player::Hp, 95.0f) << "punched once";
  EXPECT_EQ(count("EnemyBullet"), 1) << "shot once";
  EXPECT_TRUE(puncher.anim->getBool(punch));
  EXPECT_FALSE(puncher.anim->getBool(shoot));
  EXPECT_TRUE(shooter.anim->getBool(shoot));
  EXPECT_FALSE(shooter.anim->getBool(punch));
  EXPECT_FALSE(target.anim->getBool(hit));
  touch(target, tagged("Shot", "Bullet"));
  EXPECT_TRUE(target.anim->getBool(hit));
  EXPECT_FALSE(puncher.anim->getBool(hit));
}

// A carried object that is not a gun, or a gun of an unknown kind, never shoots, and the enemy
// does not punch either, though its ray sees the player.
TEST_F(EnemyTest, ACarriedObjectThatIsNoKnownGunNeverAttacks) {
  for (const char* name : {"enemy-OddGun", "enemy-Carrier"}) {
    SCOPED_TRACE(name);
    start();
    load("enemy-range");
    spawn(name, {0, 1, 1.9f}, 180.0f);
    host::time::setTimeScale(0.5f);
    frames(1200);  // 5 game seconds
    EXPECT_EQ(count("EnemyBullet"), 0);
    EXPECT_FLOAT_EQ(game::Player::Hp, 100.0f);
    EXPECT_FLOAT_EQ(host::time::timeScale(), 0.5f);
  }
}

}  // namespace
