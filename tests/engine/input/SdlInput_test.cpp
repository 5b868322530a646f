/*
 * Feeds hand-built SDL events through engine::feedSdlEvent into an engine::Input and checks what
 * its queries then report; one test walks the scancode table instead. Input is played in steps:
 * beginFrame, the events in order, then latch, after which the queries describe that step.
 * Presses, releases, touch begins and ends, and wheel counts belong to a single step, while held
 * keys and resting touches carry over into the next. The builders fill zeroed events, and the two
 * step helpers differ in whether they also pass a window width, which the touch tests use.
 */
#include "engine/input/SdlInput.h"

#include <gtest/gtest.h>

#include <map>

#include "engine/input/KeyNames.h"
#include "host/Input.h"

namespace {

using engine::Input;
using host::Key;
namespace in = host::input;

// Used to turn SDL's downward y into upward y. Mouse rows run from 0 to 479, so the top row
// becomes 479 and the bottom row 0.
constexpr int kWindowHeight = 480;

// SDL_Event is a union whose members all start with the type, so both assignments write the same
// field. The state follows from the type: SDL_KEYDOWN gives pressed, anything else released.
SDL_Event keyEvent(Uint32 type, SDL_Scancode scancode, SDL_Keycode keycode, Uint8 repeat = 0) {
  SDL_Event event{};
  event.type = type;
  event.key.type = type;
  event.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
  event.key.repeat = repeat;
  event.key.keysym.scancode = scancode;
  event.key.keysym.sym = keycode;
  return event;
}

// The zeroed `which` marks a real mouse; the touch test overwrites it to imitate a mouse event
// made from a finger.
SDL_Event buttonEvent(Uint32 type, Uint8 button, Sint32 x = 0, Sint32 y = 0) {
  SDL_Event event{};
  event.type = type;
  event.button.type = type;
  event.button.button = button;
  event.button.x = x;
  event.button.y = y;
  return event;
}

SDL_Event windowEvent(Uint8 what) {
  SDL_Event event{};
  event.type = SDL_WINDOWEVENT;
  event.window.event = what;
  return event;
}

// One input step fed with these events.
void step(Input& input, std::initializer_list<SDL_Event> events) {
  input.beginFrame();
  for (const SDL_Event& event : events) engine::feedSdlEvent(event, input, kWindowHeight);
  input.latch();
}

TEST(SdlInput, KeysGoByScancodeAndRepeatsAreIgnored) {
  Input input;
  // On a layout that prints Z where W sits, the key in W's place still walks forward.
  step(input, {keyEvent(SDL_KEYDOWN, SDL_SCANCODE_W, SDLK_z)});
  EXPECT_TRUE(input.keyPressed(Key::W));
  EXPECT_FALSE(input.keyHeld(Key::Z));
  // The axis reaches its full value in the very step of the press, with no ramp.
  EXPECT_EQ(input.axis(in::kVertical.id()), 1.0f);

  // A repeat for a key already down must keep it held without producing a second press.
  step(input, {keyEvent(SDL_KEYDOWN, SDL_SCANCODE_W, SDLK_z, 1)});
  EXPECT_TRUE(input.keyHeld(Key::W));
  EXPECT_FALSE(input.keyPressed(Key::W));

  step(input, {keyEvent(SDL_KEYUP, SDL_SCANCODE_W, SDLK_z)});
  EXPECT_FALSE(input.keyHeld(Key::W));
  // A repeat that arrives for a key we no longer hold does not press it again.
  step(input, {keyEvent(SDL_KEYDOWN, SDL_SCANCODE_W, SDLK_z, 1)});
  EXPECT_FALSE(input.keyHeld(Key::W));
  EXPECT_FALSE(input.anyKeyPressed());
  // The keypad's Enter is Enter.
  step(input, {keyEvent(SDL_KEYDOWN, SDL_SCANCODE_KP_ENTER, SDLK_KP_ENTER)});
  EXPECT_TRUE(input.keyPressed(Key::Return));
  step(input, {keyEvent(SDL_KEYUP, SDL_SCANCODE_KP_ENTER, SDLK_KP_ENTER)});
  EXPECT_FALSE(input.keyHeld(Key::Return));
}

TEST(SdlInput, MouseButtonsMotionAndPointer) {
  Input input;
  SDL_Event motion{};
  motion.type = SDL_MOUSEMOTION;
  motion.motion.x = 100;
  motion.motion.y = 0;  // top row of the window
  motion.motion.xrel = 10;
  motion.motion.yrel = 4;  // SDL's +y is down
  // All five events go into one step, so motion and buttons must not overwrite each other's
  // results.
  step(input, {motion, buttonEvent(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 100, 0),
               buttonEvent(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_RIGHT, 100, 0),
               buttonEvent(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_MIDDLE, 100, 0),
               buttonEvent(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_X1, 100, 0)});
  EXPECT_EQ(input.mouseDelta(), glm::vec2(10, -4));
  // The axis is a tenth of the delta: -4 pixels become -0.4.
  EXPECT_FLOAT_EQ(input.axis(in::kMouseY.id()), -0.4f);
  // Row 0 maps to 480 - 1 - 0 = 479, the highest row counted from the bottom.
  EXPECT_EQ(input.pointerPosition(), glm::vec2(100, kWindowHeight - 1));
  EXPECT_TRUE(input.pressed(in::kFire1.id()));
  EXPECT_TRUE(input.pressed(in::kFire2.id()));
  EXPECT_TRUE(input.keyHeld(Key::Mouse2));
  EXPECT_TRUE(input.pointerHeld());

  // The release carries a new position but no relative motion: the pointer must jump to (5, 0)
  // while the delta stays zero.
  step(input, {buttonEvent(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 5, kWindowHeight - 1)});
  EXPECT_TRUE(input.released(in::kFire1.id()));
  EXPECT_TRUE(input.held(in::kFire2.id()));
  // The right, middle and X1 buttons are still down here, so pointerHeld follows the left button
  // alone.
  EXPECT_FALSE(input.pointerHeld());
  EXPECT_EQ(input.pointerPosition(), glm::vec2(5, 0));
  EXPECT_EQ(input.mouseDelta(), glm::vec2(0, 0));
}

TEST(SdlInput, FocusLossReleasesWhatTheDevicesHold) {
  Input input;
  step(input, {keyEvent(SDL_KEYDOWN, SDL_SCANCODE_LSHIFT, SDLK_LSHIFT),
               buttonEvent(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT)});
  input.beginFrame();
  input.keyDown(Key::Space, engine::InputSource::Script);
  input.latch();
  // Stops the test if sprint was never held, since the release checks below would then mean
  // nothing.
  ASSERT_TRUE(input.held(in::kSprint.id()));

  // No key-up or button-up event is fed, so the releases must come from the focus event itself.
  step(input, {windowEvent(SDL_WINDOWEVENT_FOCUS_LOST)});
  EXPECT_TRUE(input.released(in::kSprint.id()));
  EXPECT_TRUE(input.released(in::kFire1.id()));
  EXPECT_FALSE(input.keyHeld(Key::LeftShift));
  EXPECT_TRUE(input.held(in::kJump.id()));  // the script's key is not the window's

  SDL_Event quit{};
  quit.type = SDL_QUIT;
  EXPECT_FALSE(engine::feedSdlEvent(quit, input, kWindowHeight));
  EXPECT_FALSE(
      engine::feedSdlEvent(windowEvent(SDL_WINDOWEVENT_FOCUS_GAINED), input, kWindowHeight));
}

TEST(SdlInput, EveryKeyboardKeyHasExactlyOneScancode) {
  std::map<Key, int> scancodes;
  for (int code = 0; code < SDL_NUM_SCANCODES; ++code) {
    const Key key = engine::keyFromScancode(static_cast<SDL_Scancode>(code));
    // Scancodes without a key, such as the keypad's 0, come back as None and may repeat freely.
    if (key == Key::None) continue;
    EXPECT_FALSE(scancodes.count(key)) << engine::keyName(key) << " from two scancodes";
    scancodes[key] = code;
  }
  for (std::size_t i = 1; i < host::kKeyCount; ++i) {
    const auto key = static_cast<Key>(i);
    // Mouse buttons share the Key enum but arrive as button events, so they have no scancode.
    if (host::isMouseButton(key)) continue;
    EXPECT_TRUE(scancodes.count(key)) << engine::keyName(key) << " has no scancode";
  }
  // Spot checks of the runs the translation computes by offset.
  EXPECT_EQ(engine::keyFromScancode(SDL_SCANCODE_D), Key::D);
  EXPECT_EQ(engine::keyFromScancode(SDL_SCANCODE_5), Key::Digit5);
  // SDL numbers 0 after 9, not before 1, so an offset counted from the 1 key needs a separate case
  // for it.
  EXPECT_EQ(engine::keyFromScancode(SDL_SCANCODE_0), Key::Digit0);
  EXPECT_EQ(engine::keyFromScancode(SDL_SCANCODE_F7), Key::F7);
  EXPECT_EQ(engine::keyFromScancode(SDL_SCANCODE_KP_0), Key::None);
}

}  // namespace

namespace {

// The coordinates are shares of the window from 0 to 1, not pixels.
SDL_Event fingerEvent(Uint32 type, SDL_FingerID id, float x, float y) {
  SDL_Event event{};
  event.type = type;
  event.tfinger.type = type;
  event.tfinger.fingerId = id;
  event.tfinger.x = x;
  event.tfinger.y = y;
  return event;
}

// Passes a width of 640 as well, which is needed to turn a finger's x share into pixels.
void stepSized(Input& input, std::initializer_list<SDL_Event> events) {
  input.beginFrame();
  for (const SDL_Event& event : events) engine::feedSdlEvent(event, input, kWindowHeight, 640);
  input.latch();
}

TEST(SdlInput, TouchesArriveInPixelsFromTheBottomWithTheirOwnIds) {
  Input input;
  // SDL's shares from the top-left become pixels from the bottom-left; the mouse events SDL
  // makes up from the same touch are dropped.
  SDL_Event fromTouch = buttonEvent(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 320, 120);
  fromTouch.button.which = SDL_TOUCH_MOUSEID;
  stepSized(input, {fingerEvent(SDL_FINGERDOWN, 11, 0.5f, 0.25f), fromTouch});
  ASSERT_EQ(input.touches().size(), 1u);
  EXPECT_EQ(input.touches()[0].id, 11);
  // x is 0.5 * 640 = 320 and y is (1 - 0.25) * 480 = 360. Unlike the mouse rows, no 1 is
  // subtracted.
  EXPECT_EQ(input.touches()[0].position, glm::vec2(320, 360));
  EXPECT_TRUE(input.touches()[0].began);
  EXPECT_FALSE(input.keyHeld(Key::Mouse0));

  stepSized(input, {fingerEvent(SDL_FINGERMOTION, 11, 0.75f, 0.25f),
                    fingerEvent(SDL_FINGERDOWN, 12, 0.0f, 1.0f)});
  ASSERT_EQ(input.touches().size(), 2u);
  EXPECT_FALSE(input.touches()[0].began);
  // The finger went from 0.5 to 0.75 of 640 pixels, 320 to 480, hence 160; its y did not change.
  EXPECT_EQ(input.touches()[0].delta, glm::vec2(160, 0));
  EXPECT_TRUE(input.touches()[1].began);

  // Lifted: seen once more with `ended`, then gone. A tap inside one frame is still seen.
  stepSized(input, {fingerEvent(SDL_FINGERUP, 11, 0.75f, 0.25f),
                    fingerEvent(SDL_FINGERDOWN, 13, 0.1f, 0.1f),
                    fingerEvent(SDL_FINGERUP, 13, 0.1f, 0.1f)});
  // Fingers 11, 12 and 13 in order of arrival: 11 is ending, 12 rests without an event, and 13
  // began and ended within this step.
  ASSERT_EQ(input.touches().size(), 3u);
  EXPECT_TRUE(input.touches()[0].ended);
  EXPECT_TRUE(input.touches()[2].began && input.touches()[2].ended);
  stepSized(input, {});
  ASSERT_EQ(input.touches().size(), 1u);
  EXPECT_EQ(input.touches()[0].id, 12);
}

TEST(SdlInput, TheWheelCountsStepsForOneFrame) {
  Input input;
  SDL_Event wheel{};
  wheel.type = SDL_MOUSEWHEEL;
  wheel.wheel.preciseY = 1.5f;
  wheel.wheel.direction = SDL_MOUSEWHEEL_NORMAL;
  // Two events of 1.5 in one step must add up to 3.0, fractions included.
  stepSized(input, {wheel, wheel});
  EXPECT_FLOAT_EQ(input.wheel(), 3.0f);
  stepSized(input, {});
  EXPECT_FLOAT_EQ(input.wheel(), 0.0f);
}

}  // namespace
