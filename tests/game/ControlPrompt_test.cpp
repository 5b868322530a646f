// The desktop and gamepad prompt on the real engine with the fixture scene "hand-slot" (one
// object of every kind parked behind the player; a test moves the one it needs 4 units in front
// of the camera) and a stand tagged "Buy" beside them. The prompt's label is made by the test.
// What it says for every kind ahead and in the hand, in the keyboard's and the controller's
// words; that it follows the device last used, is written only when it changes, and stays
// hidden on touch devices.
#include "game/player/ControlPrompt.h"

#include <string>
#include <string_view>

#include "host/Widgets.h"

#include "PlayerTestSupport.h"

namespace {

using game::Player;

class ControlPromptTest : public playertest::HandSceneTest {
 protected:
  void SetUp() override {
    HandSceneTest::SetUp();
    makePrompt();
  }
  void makePrompt() {
    host::Object stand = host::scene::create("Stand");
    stand.setTag("Buy");
    stand.setPosition({20.0f, 1.8f, -15.0f});
    stand.addComponent<host::BoxCollider>();
    host::Object prompt = host::scene::create("Prompt");
    host::Label& label = prompt.addComponent<host::Label>();
    game::ControlPrompt& component = prompt.addComponent<game::ControlPrompt>();
    component.Cam = *player().Cam;
    component.Text = label;
    stepPhysics();
  }
  std::string& text() { return named("Prompt").component<host::Label>().text; }
  // Frames at full speed until at least one physics step has run.
  void stepPhysics() {
    for (int i = 0; i < 4; ++i) {
      host::time::setTimeScale(1.0f);
      frame();
    }
  }
  // Everything parked again, then `name` (none: nothing) 4 units in front of the camera.
  void look(const char* name) {
    for (const char* parked : {"Crate", "Pistol", "Bat", "Critter", "Medkit", "Mushroom", "Coin",
                               "Bell", "Dummy", "Stand"}) {
      host::Object object = named(parked);
      if (object != Player::GameObjectOnHand) object.setPosition({0.0f, 1.8f, -15.0f});
    }
    if (name) {
      const host::Object view = player().Cam->object();
      named(name).setPosition(view.position() + 4.0f * view.forward());
    }
    stepPhysics();
  }
  // A frame in which a controller's D-pad (which play does not use) or a keyboard key (F2,
  // bound to nothing) is pressed and let go.
  void useGamepad() {
    frame([](engine::Input& input) {
      input.padButtonDown(engine::PadButton::Down);
      input.padButtonUp(engine::PadButton::Down);
    });
  }
  void useKeyboard() {
    frame([](engine::Input& input) {
      input.keyDown(host::Key::F2);
      input.keyUp(host::Key::F2);
    });
  }
};

TEST_F(ControlPromptTest, NamesWhatEachButtonDoesOnTheDesktopAndOnAGamepad) {
  struct Case {
    const char* seen;  // object in front, or nullptr for nothing
    const char* held;  // object in the hand, or nullptr for an empty hand
    std::string_view desktop, gamepad;
  };
  const Case cases[] = {
      {nullptr, nullptr, "", ""},
      {"Crate", nullptr, "Fire: pick up", "RT: pick up"},
      {"Pistol", nullptr, "Fire: pick up", "RT: pick up"},
      {"Bat", nullptr, "Fire: pick up", "RT: pick up"},
      {"Critter", nullptr, "Fire: pick up", "RT: pick up"},
      {"Coin", nullptr, "Fire: pick up", "RT: pick up"},
      {"Medkit", nullptr, "Fire: heal", "RT: heal"},
      {"Mushroom", nullptr, "Fire: eat", "RT: eat"},
      {"Bell", nullptr, "Fire: touch", "RT: touch"},
      {"Dummy", nullptr, "", ""},
      {"Stand", nullptr, "Fire: buy", "RT: buy"},
      {"Stand", "Crate", "Fire: buy \u2014 empty hand\nFire2: throw",
       "RT: buy \u2014 empty hand\nLT: throw"},
      {nullptr, "Crate", "Fire2: throw", "LT: throw"},
      {nullptr, "Critter", "Fire2: throw", "LT: throw"},
      {nullptr, "Pistol", "Fire: shoot\nFire2: throw", "RT: shoot\nLT: throw"},
      {nullptr, "Bat", "Fire: hit\nFire2: throw", "RT: hit\nLT: throw"},
      // With something in the hand only a stand changes what fire does.
      {"Medkit", "Pistol", "Fire: shoot\nFire2: throw", "RT: shoot\nLT: throw"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << (c.seen ? c.seen : "nothing") << " ahead, "
                                    << (c.held ? c.held : "nothing") << " held");
    Player::GameObjectOnHand = c.held ? named(c.held) : host::Object{};
    look(c.seen);
    useKeyboard();
    EXPECT_EQ(text(), c.desktop);
    useGamepad();
    EXPECT_EQ(text(), c.gamepad);
  }
}

// The label is written when the prompt or the device changes, not in every frame.
TEST_F(ControlPromptTest, TheTextIsWrittenOnlyWhenItChanges) {
  look("Medkit");
  ASSERT_EQ(text(), "Fire: heal");
  text() = "kept";
  stepPhysics();
  EXPECT_EQ(text(), "kept");
  useGamepad();
  EXPECT_EQ(text(), "RT: heal");
  look("Mushroom");
  EXPECT_EQ(text(), "RT: eat") << "the device stays the last one used";
}

TEST_F(ControlPromptTest, OnATouchDeviceItStaysHiddenAndTheCaptionsSpeak) {
  start({.mobile = true});
  load("hand-slot");
  frame();
  makePrompt();
  look("Medkit");
  EXPECT_FALSE(host::scene::find("Prompt")) << "find() sees active objects only";
  EXPECT_EQ(player().MobileFire->text, "HEAL");
}

}  // namespace
