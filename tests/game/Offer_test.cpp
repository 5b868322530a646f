// Look-at prompts and buying on the real engine with the fixture scene "offer-stand": a player
// looking down +z from (0, 1.8, 0) at an offer stand (a 1-unit box on a kinematic body, so tests
// can move it) selling the gun template "offer-AK". Shows the offer label's exact text, the
// purchase rule at and just below the price, a bought gun going into the hand, other goods left
// at the player's feet, a closed stand, the two rays' reach, the prompt captions by tag, and a
// lying gun's own details.
#include <string>

#include "engine/audio/AudioWorld.h"
#include "game/world/Buy.h"
#include "game/world/Gun.h"
#include "host/Widgets.h"

#include "PlayerTestSupport.h"

namespace {

using game::Player;

constexpr char kAkOffer[] = "AK\n <#007F0E> $150\n <#FFFFFF>Ammo: 30\nFirerate: 0.1\nSpeed: 12";

class OfferTest : public playertest::PlayerTest {
 protected:
  void SetUp() override {
    PlayerTest::SetUp();
    load("offer-stand");
    frame();
  }

  host::Object stand() { return host::scene::find("Stand"); }
  game::Buy& buy() { return stand().component<game::Buy>(); }
  std::string& offerLabel() { return player().GunText->text; }
  std::string& fireCaption() { return player().MobileFire->text; }
  bool indicatorShown() { return player().objectindicator.activeSelf(); }
  int voices() { return engine::Engine::get().service<engine::AudioWorld>()->voicesInUse(); }

  // Moves the stand to this distance (m, its near face) ahead of the camera and lets the physics
  // world see it: frames at full speed until a physics step has run.
  void placeStandFaceAt(float distance) {
    stand().setPosition({0.0f, 1.8f, distance + 0.5f});
    for (int i = 0; i < 4; ++i) {
      host::time::setTimeScale(1.0f);
      frame();
    }
  }
};

TEST_F(OfferTest, AkOfferShowsItsFiveLines) { EXPECT_EQ(offerLabel(), kAkOffer); }

// Exactly the price buys; one less leaves everything as it was: money, hand, scene and sound.
TEST_F(OfferTest, MoneyEqualToTheCostBuysAndOneLessDoesNothing) {
  struct Case {
    int money;
    bool buys;
  };
  for (const Case c : {Case{150, true}, Case{149, false}}) {
    SCOPED_TRACE(c.money);
    start({});
    load("offer-stand");
    frame();
    Player::Money = c.money;
    ASSERT_EQ(voices(), 0);
    tapFrame("Fire1");
    EXPECT_EQ(Player::Money, c.buys ? 0 : c.money);
    EXPECT_EQ(bool(Player::GameObjectOnHand), c.buys);
    EXPECT_EQ(bool(host::scene::find("AK")), c.buys);
    EXPECT_EQ(voices(), c.buys ? 1 : 0);
  }
}

TEST_F(OfferTest, ABoughtGunGoesStraightIntoTheHandWithTheCooldownAtOneHundredth) {
  Player::Money = 500;
  tapFrame("Fire1");
  ASSERT_TRUE(Player::GameObjectOnHand);
  EXPECT_EQ(Player::GameObjectOnHand, host::scene::find("AK"));
  EXPECT_EQ(Player::GameObjectOnHand.tag(), "Gun");
  EXPECT_EQ(Player::GameObjectOnHand.component<game::Gun>().ammo, 30);
  // The cooldown step of the same frame has added that frame's time since.
  EXPECT_NEAR(player().ReadyToShoot - host::time::frameTime(), 0.01f, 1e-6f);
  EXPECT_EQ(Player::Money, 350);

  // With the gun in the hand a second press buys nothing.
  frame();
  tapFrame("Fire1");
  EXPECT_EQ(Player::Money, 350);
}

TEST_F(OfferTest, OtherGoodsStayAtThePlayersFeetAndTheHandStaysEmpty) {
  buy().BuyObj = host::scene::findTemplate("offer-Crate");
  buy().Cost = 10;
  frame();
  EXPECT_EQ(offerLabel(), "offer-Crate\n <#007F0E> $10\n <#FFFFFF>");

  Player::Money = 10;
  const glm::vec3 feet = playerObject().position();
  tapFrame("Fire1");
  EXPECT_EQ(Player::Money, 0);
  EXPECT_FALSE(Player::GameObjectOnHand);
  const host::Object crate = host::scene::find("Crate");
  ASSERT_TRUE(crate);
  EXPECT_NEAR(glm::length(crate.position() - feet), 0.0f, 1e-4f);
  EXPECT_EQ(crate.rotation(), glm::quat(1, 0, 0, 0));
}

TEST_F(OfferTest, AHeldObjectBlocksEveryPurchase) {
  Player::Money = 1000;
  Player::GameObjectOnHand = host::scene::find("Lock");
  tapFrame("Fire1");
  EXPECT_EQ(Player::Money, 1000);
  EXPECT_FALSE(host::scene::find("AK"));
}

TEST_F(OfferTest, AStandWhoseBlockExistsShowsAndSellsNothingUntilItIsGone) {
  const host::Object lock = host::scene::find("Lock");
  buy().Block = lock;
  offerLabel() = "before";
  Player::Money = 1000;
  tapFrame("Fire1");
  EXPECT_EQ(offerLabel(), "before");  // kept, not cleared
  EXPECT_EQ(Player::Money, 1000);
  EXPECT_FALSE(host::scene::find("AK"));
  EXPECT_EQ(fireCaption(), "BUY");  // the prompt still names the stand

  host::scene::removeNow(lock);
  frame();
  EXPECT_EQ(offerLabel(), kAkOffer);  // open again from the next frame on
  tapFrame("Fire1");
  EXPECT_EQ(offerLabel(), kAkOffer);
  EXPECT_EQ(Player::Money, 850);
}

// The rays start 1 unit ahead of the camera: the offer reaches 5 units, the prompt 7.
TEST_F(OfferTest, TheOfferReachesFiveUnitsAndThePromptSeven) {
  struct Case {
    float face;  // m from the camera
    bool offer;
    bool prompt;
  };
  Player::Money = 1000;
  for (const Case c : {Case{2.0f, true, true}, Case{4.9f, true, true}, Case{5.5f, false, true},
                       Case{6.9f, false, true}, Case{7.5f, false, false}}) {
    SCOPED_TRACE(c.face);
    placeStandFaceAt(c.face);
    EXPECT_EQ(offerLabel(), c.offer ? kAkOffer : "");
    EXPECT_EQ(fireCaption(), c.prompt ? "BUY" : "");
    EXPECT_EQ(indicatorShown(), c.prompt);
  }
  // Out of the offer ray's reach a press buys nothing, though the prompt says "BUY".
  placeStandFaceAt(6.0f);
  tapFrame("Fire1");
  EXPECT_EQ(Player::Money, 1000);
  EXPECT_FALSE(Player::GameObjectOnHand);
}

TEST_F(OfferTest, ThePromptNamesWhatAPressDoesByTag) {
  placeStandFaceAt(6.0f);  // seen by the prompt ray only
  struct Case {
    const char* tag;
    const char* caption;
  };
  for (const Case c :
       {Case{"Buy", "BUY"}, Case{"Item", "PICKUP"}, Case{"Gun", "PICKUP"}, Case{"Melee", "PICKUP"},
        Case{"Hp", "HEAL"}, Case{"Kurkkumopo", "PICKUP"}, Case{"PlaySound", "TOUCH"},
        Case{"Sieni", "EAT"}, Case{"Money", "PICKUP"}, Case{"Enemy", ""}, Case{"Untagged", ""}}) {
    SCOPED_TRACE(c.tag);
    stand().setTag(c.tag);
    frame();
    EXPECT_EQ(fireCaption(), c.caption);
    EXPECT_EQ(indicatorShown(), *c.caption != '\0');
  }
}

TEST_F(OfferTest, WithSomethingInTheHandThePromptHidesTheIndicatorAndKeepsTheCaption) {
  EXPECT_TRUE(indicatorShown());
  Player::GameObjectOnHand = host::scene::find("Lock");
  fireCaption() = "kept";
  frame();
  EXPECT_FALSE(indicatorShown());
  EXPECT_EQ(fireCaption(), "kept");
}

// A gun lying in the offer ray shows its own numbers without a price.
TEST_F(OfferTest, ALyingGunShowsItsOwnDetailsWithoutAPrice) {
  stand().setTag("Gun");
  game::Gun& gun = stand().addComponent<game::Gun>();
  gun.gunname = "Pistol";
  gun.ammo = 12;
  gun.maxreadytoshoot = 0.25f;
  gun.movementspeed = 15.0f;
  frame();
  EXPECT_EQ(offerLabel(), "Pistol\n <#FFFFFF>Ammo: 12\nFirerate: 0.25\nSpeed: 15");
}

}  // namespace
