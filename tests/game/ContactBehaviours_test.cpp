// The contact behaviours on the real engine ("items" scene): who matches which name (tags, and
// creatures by the variant name of their id), the spawners' cooldowns from creation, and when the
// touched or touching object goes.
#include <optional>
#include <vector>

#include "game/creatures/Kurkkumopo.h"
#include "game/world/ChangeSprite.h"
#include "game/world/Destoryswith.h"
#include "game/world/Destroywith.h"
#include "game/world/SpawnOnTouch.h"
#include "game/world/SpawnesOnTouch.h"
#include "host/Audio.h"
#include "host/Render.h"
#include "host/Texture.h"

#include "CreatureTestSupport.h"

namespace {

using enemytest::EnemyTest;

const host::Asset kRed{"pictures/sign-red.png"};
const host::Asset kBlue{"pictures/sign-blue.png"};

class ContactTest : public EnemyTest {
 protected:
  void SetUp() override {
    EnemyTest::SetUp();
    load("items");
    frame();
  }

  // An object tagged `tag`; for "Kurkkumopo", a creature of kind `id` (none: without its
  // Kurkkumopo component).
  host::Object toucher(std::string_view tag, std::optional<int> id = std::nullopt) {
    if (tag == "Kurkkumopo" && id) {
      host::Object creature = spawn("creature-Kurkkumopo", {0, 0, 50});
      creature.component<game::Kurkkumopo>().id = *id;
      return creature;
    }
    host::Object other = host::scene::create("Toucher");
    other.setTag(tag);
    return other;
  }

  template <class T>
  static void touch(T& behaviour, host::Object other) {
    host::Contact contact;
    contact.other = other;
    behaviour.onContact(contact);
  }
};

struct Toucher {
  const char* tag;
  std::optional<int> id;
};

// Destroywith knows the creatures up to the police (id 6); a plain name is a tag.
TEST_F(ContactTest, DestroywithMatchesVariantNamesByIdAndOtherNamesByTag) {
  struct Case {
    const char* gtag;
    Toucher other;
    bool destroyed;
  } cases[] = {
      {"EvilKurkkumopo", {"Kurkkumopo", 1}, true},
      {"EvilKurkkumopo", {"Kurkkumopo", 0}, false},
      {"Kurkkumopo", {"Kurkkumopo", 0}, true},
      {"Kurkkumopo", {"Kurkkumopo", 3}, false},
      {"PinkkiKurkkumopo", {"Kurkkumopo", 5}, true},
      {"PoliisiKurkkumopo", {"Kurkkumopo", 6}, true},
      {"PoliisiKurkkumopo", {"Kurkkumopo", 5}, false},
      {"Kurkkumopo", {"Kurkkumopo", 7}, false},
      {"Kurkkumopo", {"Kurkkumopo", std::nullopt}, false},  // no Kurkkumopo component
      {"Player", {"Player", std::nullopt}, true},
      {"Player", {"Enemy", std::nullopt}, false},
      {"EvilKurkkumopo", {"EvilKurkkumopo", std::nullopt}, true},  // a tag of that name
  };
  for (const Case& c : cases) {
    host::Object balloon = host::scene::create("Balloon");
    balloon.addComponent<game::Destroywith>().gtag = c.gtag;
    const host::Object other = toucher(c.other.tag, c.other.id);
    touch(balloon.component<game::Destroywith>(), other);
    EXPECT_TRUE(balloon.alive()) << "removed at the end of the frame, not at once";
    frame();
    EXPECT_EQ(!balloon.alive(), c.destroyed)
        << c.gtag << " touched by " << c.other.tag << " " << c.other.id.value_or(-1);
    host::scene::removeNow(balloon);
    host::scene::removeNow(other);
  }
}

// ChangeSprite and Destoryswith know the creatures up to the pink one (id 5) only.
TEST_F(ContactTest, ChangeSpriteShowsTheLastMatchAndNeverMatchesThePolice) {
  host::Object sign = host::scene::create("Sign");
  auto& target = sign.addComponent<host::SpriteRenderer>();
  target.sprite = kRed;
  auto& change = sign.addComponent<game::ChangeSprite>();
  change.SpriteTarget = &target;
  change.Tags = {
      "PinkkiKurkkumopo", "PoliisiKurkkumopo", "Kurkkumopo", "Player", "Player", "Enemy"};
  change.Sprite = {kBlue, kBlue, kBlue, kBlue, kRed};  // none for "Enemy"
  const host::Texture red = host::textures::load(kRed), blue = host::textures::load(kBlue);
  ASSERT_TRUE(red && blue);
  frame();
  ASSERT_EQ(target.shown().texture, red);

  struct Case {
    Toucher other;
    host::Texture shows;
  } cases[] = {
      {{"Kurkkumopo", 5}, blue},
      {{"Kurkkumopo", 6}, red},  // "PoliisiKurkkumopo" is not a name here
      {{"Kurkkumopo", 0}, blue},
      {{"Player", std::nullopt}, red},  // both "Player" entries match: the last one stays
      {{"Enemy", std::nullopt}, red},   // no picture for it: nothing changes
  };
  for (const Case& c : cases) {
    target.picture = host::Picture::whole(red);
    const host::Object other = toucher(c.other.tag, c.other.id);
    touch(change, other);
    EXPECT_EQ(target.picture.texture, c.shows) << c.other.tag << " " << c.other.id.value_or(-1);
    host::scene::removeNow(other);
  }
}

TEST_F(ContactTest, DestoryswithGoesAfterItsDelayAndPlaysItsSoundOnce) {
  auto make = [](float timetodie) {
    host::Object target = host::scene::create("Target");
    auto& sound = target.addComponent<host::AudioSource>();
    sound.clip = host::Asset("sounds/creature-loop.wav");
    sound.loop = true;
    auto& d = target.addComponent<game::Destoryswith>();
    d.gtag = {"PoliisiKurkkumopo", "VesiKurkkumopo", "Player", "VesiKurkkumopo"};
    d.audios = &sound;
    d.timetodie = timetodie;
    return target;
  };
  // At once: gone at the end of the frame.
  host::Object now = make(0.0f);
  touch(now.component<game::Destoryswith>(), toucher("Kurkkumopo", 3));
  EXPECT_TRUE(now.component<host::AudioSource>().isPlaying());
  frame();
  EXPECT_FALSE(now.alive());

  // The police creature is no name here; with a delay the object stays until it is up.
  host::Object later = make(0.5f);
  auto& d = later.component<game::Destoryswith>();
  touch(d, toucher("Kurkkumopo", 6));
  frames(120);
  EXPECT_TRUE(later.alive());
  EXPECT_FALSE(later.component<host::AudioSource>().isPlaying());
  touch(d, toucher("Player"));
  frames(59);
  EXPECT_TRUE(later.alive());
  frames(3);
  EXPECT_FALSE(later.alive());

  // Without a sound the removal still happens.
  host::Object silent = make(0.0f);
  silent.component<game::Destoryswith>().audios = {};
  touch(silent.component<game::Destoryswith>(), toucher("Player"));
  frame();
  EXPECT_FALSE(silent.alive());
}

TEST_F(ContactTest, SpawnesOnTouchWithAnEmptyFirstSlotOnlyRemovesTheToucher) {
  host::Object fountain = host::scene::create("Fountain");
  auto& s = fountain.addComponent<game::SpawnesOnTouch>();
  s.gtag = {"Money"};
  s.gspawn = {host::Template(), host::scene::findTemplate("items-Coin")};
  frames(121);  // past the 1 s cooldown from creation
  const host::Object coin = toucher("Money");
  touch(s, coin);
  frame();
  EXPECT_FALSE(coin.alive());
  EXPECT_EQ(count("Coin"), 0);
}

// What a spawner has made: the coins on its side of the scene, each checked for where it was put.
struct Made {
  int count = 0;
  bool placed = true;
};

// A trigger within the cooldown (counted from creation, then from the last trigger) does nothing;
// SpawnOnTouch's is 3 s, SpawnesOnTouch's 1 s.
TEST_F(ContactTest, TheSpawnersWaitTheirCooldownFromCreationAndFromEachTrigger) {
  const host::Template coin = host::scene::findTemplate("items-Coin");
  host::Object crate = host::scene::create("CoinCrate");
  crate.setPosition({5, 0, 0});
  crate.setEulerAngles({0, 45, 0});
  auto& once = crate.addComponent<game::SpawnOnTouch>();
  once.gtag = "Player";
  once.gspawn = {coin};
  host::Object fountain = host::scene::create("Fountain");
  fountain.setPosition({-5, 0, 0});
  fountain.setEulerAngles({0, 90, 0});
  auto& many = fountain.addComponent<game::SpawnesOnTouch>();
  many.gtag = {"Item", "Player", "Player"};  // two matches in one touch still make one coin
  many.gspawn = {coin};
  many.destroyC = false;
  const host::Object player = toucher("Player");

  // Coins 1 m above the spawner; the crate's unturned, the fountain's turned as it is.
  auto made = [&](glm::vec3 at, glm::quat rotation) {
    Made m;
    const engine::ObjectTable& objects = engine().objects();
    for (std::uint32_t index : objects.roots()) {
      const engine::ObjectData& data = objects.slot(index);
      if (!data.alive || data.name != "Coin" || glm::sign(data.localPosition.x) != glm::sign(at.x))
        continue;
      ++m.count;
      m.placed = m.placed && glm::length(data.localPosition - at) < 1e-4f &&
                 std::abs(glm::dot(data.localRotation, rotation)) > 0.9999f;
    }
    return m;
  };
  const glm::quat unturned(1, 0, 0, 0);
  const glm::quat fountainTurn = fountain.rotation();

  // Frames (1/120 s) run before each touch of both, and the coins each has made by then.
  struct Step {
    int frames;
    int fromCrate;
    int fromFountain;
  } steps[] = {
      {119, 0, 0},               // 0.99 s from creation
      {2, 0, 1},                 // 1.01 s: the fountain's second is up
      {119, 0, 1},               // 0.99 s after its trigger
      {2, 0, 2},   {117, 0, 2},  // 2.99 s from creation
      {2, 1, 2},                 // 3.01 s: the crate's first
      {2, 1, 3},   {357, 1, 4},  // 2.99 s after the crate's trigger
      {2, 2, 4},
  };
  int ran = 0;
  for (const Step& step : steps) {
    frames(step.frames);
    ran += step.frames;
    touch(once, player);
    touch(many, player);
    const Made fromCrate = made({5, 1, 0}, unturned);
    const Made fromFountain = made({-5, 1, 0}, fountainTurn);
    EXPECT_EQ(fromCrate.count, step.fromCrate) << "after frame " << ran;
    EXPECT_EQ(fromFountain.count, step.fromFountain) << "after frame " << ran;
    EXPECT_TRUE(fromCrate.placed && fromFountain.placed) << "after frame " << ran;
  }
  EXPECT_TRUE(player.alive()) << "destroyC off";
}

// The crate recoils backward on its own body; without one, it still spawns.
TEST_F(ContactTest, SpawnOnTouchPushesItsOwnBodyBackward) {
  host::Object crate = host::scene::create("CoinCrate");
  crate.setEulerAngles({0, 90, 0});  // forward is +x
  auto& body = crate.addComponent<host::Rigidbody>();
  body.useGravity = false;
  auto& once = crate.addComponent<game::SpawnOnTouch>();
  once.gtag = "Player";
  once.gspawn = {host::scene::findTemplate("items-Coin")};
  frames(361);
  touch(once, toucher("Player"));
  frame();
  EXPECT_EQ(count("Coin"), 1);
  const glm::vec3 v = body.velocity();
  EXPECT_LT(v.x, -1.0f);
  EXPECT_NEAR(v.y, 0.0f, 1e-3f);
  EXPECT_NEAR(v.z, 0.0f, 1e-3f);
}

}  // namespace
