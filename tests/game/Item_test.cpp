// Items on the real engine ("items" scene, "items-Crate": a weightless 1 m crate with a hidden
// health bar child): bullets cost a point each, enemies only when the item moves fast, and the
// bar shows the points left from the first touch that counts on.
#include "game/world/Item.h"

#include "host/Physics.h"

#include "EnemyTestSupport.h"

namespace {

using enemytest::EnemyTest;

class ItemTest : public EnemyTest {
 protected:
  void SetUp() override {
    EnemyTest::SetUp();
    load("items");
    frame();
  }

  // A crate whose first frame has run, moving at `velocity` (m/s).
  host::Object crate(float maxhp = 5.0f, glm::vec3 velocity = glm::vec3(0.0f)) {
    host::Object object = spawn("items-Crate", {0, 0, 0});
    object.component<game::Item>().maxhp = maxhp;
    frame();
    object.component<host::Rigidbody>().setVelocity(velocity);
    return object;
  }

  // The item touched by an object with this tag.
  static void touch(host::Object item, std::string_view tag) {
    host::Object other = host::scene::create("Toucher");
    other.setTag(tag);
    host::Contact contact;
    contact.other = other;
    item.component<game::Item>().onContact(contact);
    host::scene::removeNow(other);
  }

  static host::Object bar(host::Object item) { return item.findChild("HpBar"); }
  static glm::vec3 fill(host::Object item) { return item.findChild("HpFill").localScale(); }
};

TEST_F(ItemTest, StartsFullWithItsBarHidden) {
  host::Object item = crate(7.0f);
  EXPECT_EQ(item.component<game::Item>().hp, 7.0f);
  EXPECT_FALSE(bar(item).activeSelf());
}

TEST_F(ItemTest, FourBulletsLeaveItTheFifthBreaksIt) {
  host::Object item = crate();
  const game::Item& state = item.component<game::Item>();
  for (int hit = 1; hit <= 4; ++hit) {
    touch(item, "Bullet");
    frame();
    ASSERT_TRUE(item.alive()) << "after hit " << hit;
    EXPECT_EQ(state.hp, 5.0f - hit);
    EXPECT_TRUE(bar(item).activeSelf());
    EXPECT_EQ(fill(item), glm::vec3((5.0f - hit) / 5.0f, 1.0f, 0.0f)) << "flat in depth";
  }
  touch(item, "Bullet");
  frame();
  EXPECT_FALSE(item.alive());
}

TEST_F(ItemTest, OneHitPointBreaksAtTheFirstBulletWithoutShowingTheBar) {
  host::Object item = crate(1.0f);
  const host::Object hpbar = bar(item);
  touch(item, "Bullet");
  EXPECT_FALSE(hpbar.activeSelf());
  frame();
  EXPECT_FALSE(item.alive());
}

// An enemy costs a point only when some velocity component is at least 0.4 m/s; any touch shows
// the bar. Other tags do nothing at all.
TEST_F(ItemTest, EnemiesCostAPointOnlyWhenTheItemMovesFast) {
  struct Case {
    const char* tag;
    glm::vec3 velocity;
    float hp;
    bool barShown;
  } cases[] = {
      {"Enemy", {0, 0, 0}, 5, true},     {"Enemy", {0.39f, -0.39f, 0.39f}, 5, true},
      {"Enemy", {0, -0.4f, 0}, 4, true}, {"Enemy", {0, 0, 3}, 4, true},
      {"Player", {0, 0, 3}, 5, false},   {"Untagged", {0, 0, 3}, 5, false},
  };
  for (const Case& c : cases) {
    host::Object item = crate(5.0f, c.velocity);
    touch(item, c.tag);
    const std::string what = std::string(c.tag) + " at " + std::to_string(c.velocity.x) + "," +
                             std::to_string(c.velocity.y) + "," + std::to_string(c.velocity.z);
    EXPECT_EQ(item.component<game::Item>().hp, c.hp) << what;
    EXPECT_EQ(bar(item).activeSelf(), c.barShown) << what;
    if (c.barShown) {
      EXPECT_EQ(fill(item), glm::vec3(c.hp / 5.0f, 1.0f, 0.0f)) << what;
    }
    host::scene::removeNow(item);
  }
}

TEST_F(ItemTest, AnEnemyTouchAtTheLastPointBreaksItOnlyWhenFast) {
  host::Object slow = crate(1.0f);
  touch(slow, "Enemy");
  frame();
  EXPECT_TRUE(slow.alive());
  EXPECT_TRUE(bar(slow).activeSelf());
  host::Object fast = crate(1.0f, {0, 0, 2});
  touch(fast, "Enemy");
  frame();
  EXPECT_FALSE(fast.alive());
}

// Through the physics world: a player's bullet flying into the crate costs it a point.
TEST_F(ItemTest, ABulletFlyingIntoTheCrateCostsAPoint) {
  host::Object item = crate();
  host::Object shot = spawn("items-Shot", {0, 0, -3});
  frame();
  shot.component<host::Rigidbody>().setVelocity({0, 0, 20});
  frames(60);
  EXPECT_EQ(item.component<game::Item>().hp, 4.0f);
  EXPECT_TRUE(bar(item).activeSelf());
}

}  // namespace
