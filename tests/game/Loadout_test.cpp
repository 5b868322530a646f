// The loadout: the starting item and effect choosers' strips, unlocking and highlight, and what a
// level does with the stored choices (SetStartingItem, Effects), plus SoundVolume.
#include <gtest/gtest.h>

#include <vector>

#include "game/menus/EffectCustomizeButton.h"
#include "game/menus/ItemCustomizeButton.h"
#include "game/menus/Rank.h"
#include "game/menus/Ui.h"
#include "game/state/StoreKeys.h"
#include "host/Audio.h"
#include "host/Scene.h"
#include "host/Texture.h"
#include "host/Widgets.h"

#include "PlayerTestSupport.h"

namespace {

namespace keys = game::storekeys;
using playertest::kFrameSeconds;

// Builds each case on a small scene: the strip tests set a rank and load the choosers, while the
// level tests write a choice to the store and then load a level that acts on it. Ranks, stored
// numbers and the game volume are set before the load, because the first frame already uses them.
// Checks follow at least one frame, since the copies, highlights and placed objects appear only as
// frames run. Strip buttons are looked up by their own number, so the order of the children
// doesn't matter.
class LoadoutTest : public playertest::PlayerTest {
 protected:
  // The buttons under a strip's content, template included, by id (0 the template).
  template <class ButtonT>
  std::vector<ButtonT*> strip(std::string_view content) {
    // Slots 0 to 24 hold the template and its 24 copies. A number without a button stays null, so
    // callers must expect that before dereferencing.
    std::vector<ButtonT*> byId(25, nullptr);
    for (host::Object child : named(content).children()) {
      ButtonT* b = child.findComponent<ButtonT>();
      // A missing component, a number out of range and a number used twice all fail here. The null
      // test comes first, so a child without the button is never dereferenced.
      EXPECT_TRUE(b && b->id >= 0 && b->id < 25 && !byId[std::size_t(b->id)]);
      // The range is tested again because a failed EXPECT doesn't stop the loop, and a bad number
      // would write outside the vector.
      if (b && b->id >= 0 && b->id < 25) byId[std::size_t(b->id)] = b;
    }
    return byId;
  }
  void loadStrips(int rank) {
    game::Rank::RANK = rank;
    load("loadout-strips");
    frames(2);  // the choosers' first frame, then the copies' own
  }
  // The texture an image shows: its picture, or else its source file.
  static host::Texture shown(const host::Image& image) {
    return image.picture ? image.picture.texture : host::textures::load(image.source);
  }
  static host::Texture picture(const char* path) {
    return host::textures::load(host::Asset(std::string("pictures/") + path));
  }
};

TEST_F(LoadoutTest, TheStripHoldsTwentyFourCopiesInARowLabelledWithTheRankEachNeeds) {
  loadStrips(7);
  for (const char* content : {"Itemscroll content", "Effectscroll content"}) {
    SCOPED_TRACE(content);
    ASSERT_EQ(named(content).childCount(), 25);
    // The width grows by 380.01 per copy although the copies stand 375 apart: 350 + 9120.24 =
    // 9470.24.
    EXPECT_NEAR(host::ui::rectOf(named(content)).sizeDelta.x, 350 + 24 * 380.01f, 0.01f);
  }
  const auto items = strip<game::ItemCustomizeButton>("Itemscroll content");
  for (int id = 1; id <= 24; ++id) {
    ASSERT_NE(items[id], nullptr) << id;
    // Copy 1 stands at x 350 and copy 24 at 350 + 375 × 23 = 8975.
    playertest::expectVec(items[id]->object().localPosition(),
                          glm::vec3(350 + 375 * (id - 1), -350, 0));
    EXPECT_EQ(items[id]->object().findChild("Text").component<host::Label>().text,
              "RANK " + std::to_string(4 * id));
  }
  EXPECT_EQ(items[0]->object().findChild("Text").component<host::Label>().text, "RANK 0");
}

TEST_F(LoadoutTest, AButtonIsInteractableFromFourTimesItsNumberOn) {
  const struct {
    int rank;
    // The rank divided by four, rounded down: 7 gives 1 and 8 gives 2, so the pairs sit on both
    // sides of a threshold.
    int lastUnlocked;
  } cases[] = {{0, 0}, {7, 1}, {8, 2}, {95, 23}, {96, 24}};
  for (const auto& c : cases) {
    SCOPED_TRACE("rank " + std::to_string(c.rank));
    loadStrips(c.rank);
    const auto items = strip<game::ItemCustomizeButton>("Itemscroll content");
    const auto effects = strip<game::EffectCustomizeButton>("Effectscroll content");
    for (int id = 0; id <= 24; ++id) {
      EXPECT_EQ(items[id]->object().component<host::Button>().interactable, id <= c.lastUnlocked)
          << "item " << id;
      EXPECT_EQ(effects[id]->object().component<host::Button>().interactable, id <= c.lastUnlocked)
          << "effect " << id;
    }
  }
}

TEST_F(LoadoutTest, AClickStoresTheNumberAndOnlyTheChosenButtonIsGreen) {
  const host::Color green{0, 1, 0, 1}, white{1, 1, 1, 1};
  loadStrips(96);
  const auto effects = strip<game::EffectCustomizeButton>("Effectscroll content");
  const auto items = strip<game::ItemCustomizeButton>("Itemscroll content");
  EXPECT_EQ(effects[0]->object().component<host::Image>().color, green);  // nothing stored yet

  effects[3]->object().component<host::Button>().click();
  // The fallback of -1 tells a choice never stored from a stored 0.
  EXPECT_EQ(keys::read(keys::kEffect, -1), 3);
  EXPECT_EQ(keys::read(keys::kStartingItem, -1), -1);  // the other choice is untouched
  // The colours are compared after a frame has run, not straight after the click.
  frame();
  for (int id = 0; id <= 24; ++id) {
    EXPECT_EQ(effects[id]->object().component<host::Image>().color, id == 3 ? green : white)
        << "effect " << id;
    EXPECT_EQ(items[id]->object().component<host::Image>().color, id == 0 ? green : white)
        << "item " << id;
  }

  items[7]->object().component<host::Button>().click();
  frame();
  EXPECT_EQ(keys::read(keys::kStartingItem, -1), 7);
  EXPECT_EQ(items[7]->object().component<host::Image>().color, green);
  EXPECT_EQ(items[0]->object().component<host::Image>().color, white);

  // Without its chooser a button's click stores nothing.
  effects[5]->effectCustomize = {};
  effects[5]->object().component<host::Button>().click();
  // Still 3 from the earlier click, not 5.
  EXPECT_EQ(keys::read(keys::kEffect, -1), 3);
}

TEST_F(LoadoutTest, AButtonShowsItsOwnPictureOnlyWhenSpriteHasOne) {
  loadStrips(1);
  const auto items = strip<game::ItemCustomizeButton>("Itemscroll content");
  // Two entries cover numbers 0 and 1 only, so 2 is the first number past the end and 24 the last.
  ASSERT_EQ(items[1]->sprite.size(), 2u);
  EXPECT_EQ(shown(*items[0]->image), picture("sign-blue.png"));
  EXPECT_EQ(shown(*items[1]->image), picture("sign-red.png"));
  for (int id : {2, 24}) EXPECT_EQ(shown(*items[id]->image), picture("sign-blue.png")) << id;
}

TEST_F(LoadoutTest, TheStoredItemIsPlacedOneUnitInFrontOfThePlayer) {
  keys::write(keys::kStartingItem, 5);
  load("loadout-level");
  frame();
  const host::Object item = named("LoadoutItem");
  playertest::expectVec(item.position(), glm::vec3(3, 1, 3));
  // glm's quaternion constructor takes w first, so this is no rotation.
  EXPECT_EQ(item.rotation(), glm::quat(1, 0, 0, 0));
  EXPECT_FALSE(host::scene::find("LoadoutOther").alive());
}

TEST_F(LoadoutTest, WithNoStoredItemNothingIsPlaced) {
  load("loadout-level");
  frame();
  EXPECT_FALSE(host::scene::find("LoadoutItem").alive());
  EXPECT_FALSE(host::scene::find("LoadoutOther").alive());
}

TEST_F(LoadoutTest, AnEmptyEffectOnlyRemovesTheEffectsObject) {
  load("loadout-level");
  frame();
  // The object goes even though no effect takes its place.
  EXPECT_FALSE(host::scene::find("LevelEffects").alive());
  EXPECT_FALSE(host::scene::find("LoadoutEffect").alive());
}

TEST_F(LoadoutTest, TheStoredEffectAppearsWhereTheEffectsObjectStoodForOnePointOneSeconds) {
  keys::write(keys::kEffect, 2);
  load("loadout-level");
  frame();
  EXPECT_FALSE(host::scene::find("LevelEffects").alive());
  const host::Object effect = named("LoadoutEffect");
  playertest::expectVec(effect.position(), glm::vec3(-4, 0.5, 6));
  // The two waits bracket the 1.1 s lifetime: alive after about 1.05 s, gone after about 1.15 s.
  // The casts drop any part frame.
  frames(int(1.05 / kFrameSeconds));
  EXPECT_TRUE(effect.alive());
  frames(int(0.1 / kFrameSeconds));
  EXPECT_FALSE(effect.alive());
}

TEST_F(LoadoutTest, NumbersOutsideTheListsEndTheFirstFrameAndLeaveTheEffectsObject) {
  engine::Log::instance().setEcho(false);
  // 7 and 3 find no entry in this level, whereas 5 and 2 place objects in the tests above.
  keys::write(keys::kStartingItem, 7);
  keys::write(keys::kEffect, 3);
  load("loadout-level");
  frame();
  // Its survival sets this case apart from an empty effect, which does remove it.
  EXPECT_TRUE(host::scene::find("LevelEffects").alive());
  EXPECT_FALSE(host::scene::find("LoadoutItem").alive());
  EXPECT_FALSE(host::scene::find("LoadoutOther").alive());
}

TEST_F(LoadoutTest, SoundVolumeCopiesTheGameVolumeOnce) {
  game::Ui::AudioVolume = 0.4f;
  load("loadout-sound");
  frame();
  auto& source = named("Sound").component<host::AudioSource>();
  EXPECT_FLOAT_EQ(source.volume, 0.4f);
  // A later change must not reach the source, which would follow to 0.9 if the volume were copied
  // every frame.
  game::Ui::AudioVolume = 0.9f;
  frames(3);
  EXPECT_FLOAT_EQ(source.volume, 0.4f);
}

}  // namespace
