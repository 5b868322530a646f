#include "engine/input/SdlGamepad.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <string>

#include "host/Input.h"

namespace {

using engine::Input;
using engine::InputSource;
using engine::SdlGamepad;
using host::Key;
namespace in = host::input;

constexpr SDL_JoystickID kPad = 7;
constexpr SDL_JoystickID kOtherPad = 8;
constexpr double kFrameSeconds = 1.0 / 60.0;

// SDL's axis value for a deflection of −1..1 of full travel (−32768 for anything below).
Sint16 travel(double fraction) {
  return static_cast<Sint16>(std::clamp(std::lround(fraction * 32767.0), -32768l, 32767l));
}

SDL_Event axisEvent(SDL_GameControllerAxis axis, double fraction, SDL_JoystickID pad = kPad) {
  SDL_Event event{};
  event.type = SDL_CONTROLLERAXISMOTION;
  event.caxis.type = SDL_CONTROLLERAXISMOTION;
  event.caxis.which = pad;
  event.caxis.axis = static_cast<Uint8>(axis);
  event.caxis.value = travel(fraction);
  return event;
}

SDL_Event buttonEvent(Uint32 type, SDL_GameControllerButton button, SDL_JoystickID pad = kPad) {
  SDL_Event event{};
  event.type = type;
  event.cbutton.type = type;
  event.cbutton.which = pad;
  event.cbutton.button = static_cast<Uint8>(button);
  event.cbutton.state = type == SDL_CONTROLLERBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
  return event;
}
SDL_Event down(SDL_GameControllerButton button, SDL_JoystickID pad = kPad) {
  return buttonEvent(SDL_CONTROLLERBUTTONDOWN, button, pad);
}
SDL_Event up(SDL_GameControllerButton button, SDL_JoystickID pad = kPad) {
  return buttonEvent(SDL_CONTROLLERBUTTONUP, button, pad);
}

SDL_Event removed(SDL_JoystickID pad) {
  SDL_Event event{};
  event.type = SDL_CONTROLLERDEVICEREMOVED;
  event.cdevice.type = SDL_CONTROLLERDEVICEREMOVED;
  event.cdevice.which = pad;
  return event;
}

// One input step as the engine runs it: the events, the pad's frame feed, the latch.
void step(Input& input, SdlGamepad& pad, std::initializer_list<SDL_Event> events,
          double realSeconds = kFrameSeconds) {
  input.beginFrame();
  for (const SDL_Event& event : events) EXPECT_TRUE(pad.handleEvent(event, input));
  pad.feedFrame(input, realSeconds);
  input.latch();
}

struct Seen {
  bool held, pressed, released;
  friend bool operator==(const Seen&, const Seen&) = default;
};
Seen seen(const Input& input, const in::Name& name) {
  return {input.held(name.id()), input.pressed(name.id()), input.released(name.id())};
}
std::ostream& operator<<(std::ostream& out, const Seen& s) {
  return out << "{held " << s.held << ", pressed " << s.pressed << ", released " << s.released
             << "}";
}

struct ButtonCase {
  SDL_GameControllerButton button;
  const in::Name& name;
};
const ButtonCase kButtons[] = {
    {SDL_CONTROLLER_BUTTON_A, in::kJump},           {SDL_CONTROLLER_BUTTON_B, in::kCrouch},
    {SDL_CONTROLLER_BUTTON_BACK, in::kMlista},      {SDL_CONTROLLER_BUTTON_START, in::kCancel},
    {SDL_CONTROLLER_BUTTON_LEFTSTICK, in::kSprint},
};

TEST(SdlGamepad, ButtonsHoldTheirNames) {
  for (const ButtonCase& c : kButtons) {
    SCOPED_TRACE(std::string(c.name.text()));
    Input input;
    SdlGamepad pad;
    step(input, pad, {down(c.button)});
    EXPECT_EQ(seen(input, c.name), (Seen{true, true, false}));
    EXPECT_EQ(input.axis(c.name.id()), 1.0f);
    EXPECT_FALSE(input.anyKeyHeld());  // a pad button is not a key
    step(input, pad, {});
    EXPECT_EQ(seen(input, c.name), (Seen{true, false, false}));
    step(input, pad, {up(c.button)});
    EXPECT_EQ(seen(input, c.name), (Seen{false, false, true}));
    // Down and up again between two frames still makes one held frame.
    step(input, pad, {down(c.button), up(c.button)});
    EXPECT_EQ(seen(input, c.name), (Seen{true, true, false}));
    step(input, pad, {});
    EXPECT_EQ(seen(input, c.name), (Seen{false, false, true}));
  }
}

TEST(SdlGamepad, OtherButtonsAndEventsFeedNothing) {
  Input input;
  SdlGamepad pad;
  step(input, pad,
       {down(SDL_CONTROLLER_BUTTON_X), down(SDL_CONTROLLER_BUTTON_RIGHTSHOULDER),
        down(SDL_CONTROLLER_BUTTON_DPAD_UP)});
  for (const ButtonCase& c : kButtons) EXPECT_FALSE(input.held(c.name.id())) << c.name.text();
  EXPECT_FALSE(input.held(in::kVertical.id()));

  SDL_Event key{};
  key.type = SDL_KEYDOWN;
  SDL_Event joystickAxis{};  // the raw joystick beneath the pad reports too; the pad's own
  joystickAxis.type = SDL_JOYAXISMOTION;  // events are the ones that count
  EXPECT_FALSE(pad.handleEvent(key, input));
  EXPECT_FALSE(pad.handleEvent(joystickAxis, input));
  EXPECT_EQ(pad.connectedCount(), 0);  // pads known only from their events are not open
}

TEST(SdlGamepad, LeftStickMovesWithARadialDeadZone) {
  const double corner = 1.0 / std::sqrt(2.0);
  const struct {
    double x, y;  // SDL's deflection, +y down
    float horizontal, vertical;
  } cases[] = {
      {0, 0, 0, 0},
      {0.15, -0.1, 0, 0},  // resting a little off centre
      {0.19, 0, 0, 0},
      {1, 0, 1, 0},
      {-1, 0, -1, 0},
      {-1.1, 0, -1, 0},  // SDL's −32768 is a hair past −1
      {0, 1, 0, -1},     // pulled towards the player
      {0, -1, 0, 1},
      {0.6, 0, 0.5f, 0},  // half way between the dead zone and the rim
      {0, -0.6, 0, 0.5f},
      {1, 1, static_cast<float>(corner), -static_cast<float>(corner)},  // a square stick's corner
      // The zone is round: 0.15 on both axes is 0.212 from centre, just outside it.
      {0.15, 0.15, 0.010723f, -0.010723f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("stick " + std::to_string(c.x) + ", " + std::to_string(c.y));
    Input input;
    SdlGamepad pad;
    step(input, pad,
         {axisEvent(SDL_CONTROLLER_AXIS_LEFTX, c.x), axisEvent(SDL_CONTROLLER_AXIS_LEFTY, c.y)});
    EXPECT_NEAR(input.axis(in::kHorizontal.id()), c.horizontal, 1e-4);
    EXPECT_NEAR(input.axis(in::kVertical.id()), c.vertical, 1e-4);
    EXPECT_EQ(input.held(in::kHorizontal.id()), c.horizontal != 0);
    // The movement stays until the stick moves again, and centring it stops it.
    step(input, pad, {});
    EXPECT_NEAR(input.axis(in::kHorizontal.id()), c.horizontal, 1e-4);
    step(input, pad,
         {axisEvent(SDL_CONTROLLER_AXIS_LEFTX, 0.05), axisEvent(SDL_CONTROLLER_AXIS_LEFTY, 0)});
    EXPECT_EQ(input.axis(in::kHorizontal.id()), 0.0f);
    EXPECT_EQ(input.axis(in::kVertical.id()), 0.0f);
    // The left stick never looks.
    EXPECT_EQ(input.axis(in::kMouseX.id()), 0.0f);
  }
}

TEST(SdlGamepad, TriggersFireWithHysteresis) {
  const struct {
    SDL_GameControllerAxis trigger;
    const in::Name& name;
  } triggers[] = {{SDL_CONTROLLER_AXIS_TRIGGERRIGHT, in::kFire1},
                  {SDL_CONTROLLER_AXIS_TRIGGERLEFT, in::kFire2}};
  const struct {
    double pulled;
    bool held;
  } sequence[] = {{0.3, false},  {0.54, false}, {0.56, true}, {0.5, true}, {0.46, true},
                  {0.44, false}, {0.5, false},  {1.0, true},  {0.0, false}};
  for (const auto& t : triggers) {
    SCOPED_TRACE(std::string(t.name.text()));
    Input input;
    SdlGamepad pad;
    for (const auto& s : sequence) {
      step(input, pad, {axisEvent(t.trigger, s.pulled)});
      EXPECT_EQ(input.held(t.name.id()), s.held) << "pulled " << s.pulled;
    }
    // A pull and release between two frames is still a shot.
    step(input, pad, {axisEvent(t.trigger, 0.9), axisEvent(t.trigger, 0.1)});
    EXPECT_EQ(seen(input, t.name), (Seen{true, true, false}));
  }
}

TEST(SdlGamepad, RightStickLooksByTheFramesRealTime) {
  Input input;
  SdlGamepad pad;
  // Full deflection turns 60 axis units per second (as 600 mouse pixels would), whatever the
  // frame rate.
  step(input, pad, {axisEvent(SDL_CONTROLLER_AXIS_RIGHTX, 1)}, 1.0 / 60.0);
  EXPECT_FLOAT_EQ(input.axis(in::kMouseX.id()), 1.0f);
  EXPECT_EQ(input.axis(in::kMouseY.id()), 0.0f);
  EXPECT_EQ(seen(input, in::kMouseX), (Seen{true, true, false}));
  step(input, pad, {}, 1.0 / 30.0);
  EXPECT_FLOAT_EQ(input.axis(in::kMouseX.id()), 2.0f);
  EXPECT_EQ(input.mouseDelta(), glm::vec2(0, 0));  // a stick is not a mouse

  // Half way past the dead zone, pushed up (SDL's −y) and to the left.
  step(input, pad,
       {axisEvent(SDL_CONTROLLER_AXIS_RIGHTX, 0), axisEvent(SDL_CONTROLLER_AXIS_RIGHTY, -0.6)},
       0.1);
  EXPECT_EQ(input.axis(in::kMouseX.id()), 0.0f);
  EXPECT_NEAR(input.axis(in::kMouseY.id()), 0.5 * 60 * 0.1, 1e-3);
  step(input, pad,
       {axisEvent(SDL_CONTROLLER_AXIS_RIGHTX, -0.6), axisEvent(SDL_CONTROLLER_AXIS_RIGHTY, 0)},
       0.1);
  EXPECT_NEAR(input.axis(in::kMouseX.id()), -3.0, 1e-3);
  EXPECT_EQ(input.axis(in::kMouseY.id()), 0.0f);

  // Centred (or resting in the dead zone), the look stops in that very frame and stays stopped.
  step(input, pad, {axisEvent(SDL_CONTROLLER_AXIS_RIGHTX, -0.1)});
  EXPECT_EQ(seen(input, in::kMouseX), (Seen{false, false, true}));
  EXPECT_EQ(input.axis(in::kMouseX.id()), 0.0f);
  step(input, pad, {});
  EXPECT_EQ(seen(input, in::kMouseX), (Seen{false, false, false}));

  // The right stick never walks.
  step(input, pad, {axisEvent(SDL_CONTROLLER_AXIS_RIGHTX, 1)});
  EXPECT_EQ(input.axis(in::kHorizontal.id()), 0.0f);
}

TEST(SdlGamepad, RemovedPadLetsGoOfOnlyWhatItHeld) {
  Input input;
  SdlGamepad pad;
  input.beginFrame();
  input.keyDown(Key::LeftShift);  // the keyboard holds Sprint and walks forward
  input.keyDown(Key::W);
  input.hold(in::kCancel.id(), InputSource::Script);
  input.latch();
  step(input, pad,
       {down(SDL_CONTROLLER_BUTTON_A), down(SDL_CONTROLLER_BUTTON_LEFTSTICK),
        axisEvent(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 1), axisEvent(SDL_CONTROLLER_AXIS_LEFTX, 1),
        axisEvent(SDL_CONTROLLER_AXIS_RIGHTY, 1)});
  ASSERT_TRUE(input.held(in::kJump.id()));
  ASSERT_TRUE(input.held(in::kFire1.id()));
  ASSERT_EQ(input.axis(in::kHorizontal.id()), 1.0f);
  ASSERT_LT(input.axis(in::kMouseY.id()), 0.0f);

  step(input, pad, {removed(kPad)});
  EXPECT_EQ(seen(input, in::kJump), (Seen{false, false, true}));
  EXPECT_EQ(seen(input, in::kFire1), (Seen{false, false, true}));
  EXPECT_EQ(input.axis(in::kHorizontal.id()), 0.0f);
  EXPECT_EQ(input.axis(in::kMouseY.id()), 0.0f);
  // What the keyboard and the script hold stays held, without a new press.
  EXPECT_EQ(seen(input, in::kSprint), (Seen{true, false, false}));
  EXPECT_EQ(input.axis(in::kVertical.id()), 1.0f);
  EXPECT_EQ(seen(input, in::kCancel), (Seen{true, false, false}));

  // The pad's button-ups never come; nothing it held comes back.
  step(input, pad, {});
  EXPECT_FALSE(input.held(in::kJump.id()));
  EXPECT_FALSE(input.held(in::kFire1.id()));
  // Removing a pad never seen changes nothing.
  step(input, pad, {removed(99)});
  EXPECT_TRUE(input.held(in::kSprint.id()));
}

// Menus read A, B, the D-pad and the left stick raw, beside the names A and B feed for play;
// every pad feeds them, and a removed pad lets go of its own.
TEST(SdlGamepad, MenuButtonsAndTheLeftStickAreAlsoFedRaw) {
  using engine::PadButton;
  const struct {
    SDL_GameControllerButton button;
    PadButton raw;
  } cases[] = {{SDL_CONTROLLER_BUTTON_A, PadButton::A},
               {SDL_CONTROLLER_BUTTON_B, PadButton::B},
               {SDL_CONTROLLER_BUTTON_DPAD_UP, PadButton::Up},
               {SDL_CONTROLLER_BUTTON_DPAD_DOWN, PadButton::Down},
               {SDL_CONTROLLER_BUTTON_DPAD_LEFT, PadButton::Left},
               {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, PadButton::Right}};
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.raw));
    Input input;
    SdlGamepad pad;
    step(input, pad, {down(c.button), down(c.button, kOtherPad)});
    EXPECT_TRUE(input.padPressed(c.raw));
    step(input, pad, {up(c.button)});
    EXPECT_TRUE(input.padHeld(c.raw));  // the other pad still holds it
    step(input, pad, {removed(kOtherPad)});
    EXPECT_FALSE(input.padHeld(c.raw));
  }
  Input input;
  SdlGamepad pad;
  step(input, pad, {down(SDL_CONTROLLER_BUTTON_A)});
  EXPECT_TRUE(input.held(in::kJump.id()));  // a level plays as before
  step(input, pad, {axisEvent(SDL_CONTROLLER_AXIS_LEFTY, 1)});
  EXPECT_EQ(input.padStick(), glm::vec2(0, -1));  // dead-zoned, + up
  EXPECT_EQ(input.axis(in::kVertical.id()), -1.0f);
  step(input, pad, {removed(kPad)});
  EXPECT_EQ(input.padStick(), glm::vec2(0));
  EXPECT_FALSE(input.padHeld(PadButton::A));
}

TEST(SdlGamepad, TwoPadsBothFeed) {
  Input input;
  SdlGamepad pad;
  // Either pad holds a name; it goes up only once both let go.
  step(input, pad, {down(SDL_CONTROLLER_BUTTON_A, kPad), down(SDL_CONTROLLER_BUTTON_A, kOtherPad)});
  EXPECT_EQ(seen(input, in::kJump), (Seen{true, true, false}));
  step(input, pad, {up(SDL_CONTROLLER_BUTTON_A, kPad)});
  EXPECT_EQ(seen(input, in::kJump), (Seen{true, false, false}));
  step(input, pad, {up(SDL_CONTROLLER_BUTTON_A, kOtherPad)});
  EXPECT_EQ(seen(input, in::kJump), (Seen{false, false, true}));

  // Sticks: the one pushed furthest moves, and centring the weaker one changes nothing.
  step(input, pad,
       {axisEvent(SDL_CONTROLLER_AXIS_LEFTX, 0.6, kPad),
        axisEvent(SDL_CONTROLLER_AXIS_LEFTX, -1, kOtherPad),
        axisEvent(SDL_CONTROLLER_AXIS_RIGHTX, 1, kPad)});
  EXPECT_EQ(input.axis(in::kHorizontal.id()), -1.0f);
  EXPECT_FLOAT_EQ(input.axis(in::kMouseX.id()), 1.0f);
  step(input, pad, {axisEvent(SDL_CONTROLLER_AXIS_LEFTX, 0.6, kPad)});
  EXPECT_EQ(input.axis(in::kHorizontal.id()), -1.0f);

  // Unplugging one pad leaves the other's holds and stick in place, without a new press.
  step(input, pad,
       {down(SDL_CONTROLLER_BUTTON_B, kPad), down(SDL_CONTROLLER_BUTTON_START, kOtherPad)});
  step(input, pad, {removed(kOtherPad)});
  EXPECT_EQ(seen(input, in::kCrouch), (Seen{true, false, false}));
  EXPECT_EQ(seen(input, in::kCancel), (Seen{false, false, true}));
  EXPECT_NEAR(input.axis(in::kHorizontal.id()), 0.5, 1e-4);
  EXPECT_FLOAT_EQ(input.axis(in::kMouseX.id()), 1.0f);
}

// The events SDL has queued, each offered to the pad.
void pump(SdlGamepad& pad, Input& input) {
  SDL_Event event;
  while (SDL_PollEvent(&event)) pad.handleEvent(event, input);
}

TEST(SdlGamepad, RealControllerIsOpenedAndFeedsItsButtons) {
  ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER), 0) << SDL_GetError();
  struct Quit {
    ~Quit() { SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER); }
  } quit;

  SDL_VirtualJoystickDesc desc{};
  desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
  desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
  desc.naxes = SDL_CONTROLLER_AXIS_MAX;
  desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
  desc.button_mask = (1u << SDL_CONTROLLER_BUTTON_MAX) - 1;
  desc.axis_mask = (1u << SDL_CONTROLLER_AXIS_MAX) - 1;
  desc.name = "Test pad";
  const auto attach = [&desc] { return SDL_JoystickAttachVirtualEx(&desc); };
  int device = attach();
  ASSERT_GE(device, 0) << SDL_GetError();
  if (!SDL_IsGameController(device)) {
    SDL_JoystickDetachVirtual(device);
    GTEST_SKIP() << "this SDL does not take a virtual joystick for a game controller";
  }

  Input input;
  SdlGamepad pad;  // opens the pad already attached
  EXPECT_EQ(pad.connectedCount(), 1);

  SDL_Joystick* joystick = SDL_JoystickOpen(device);
  ASSERT_NE(joystick, nullptr) << SDL_GetError();
  // With every button present, the virtual pad's button i is the controller's button i.
  SDL_JoystickSetVirtualButton(joystick, SDL_CONTROLLER_BUTTON_A, SDL_PRESSED);
  input.beginFrame();
  pump(pad, input);  // also SDL's announcement of the pad attached at start-up
  input.latch();
  EXPECT_EQ(pad.connectedCount(), 1);
  EXPECT_TRUE(input.pressed(in::kJump.id()));
  SDL_JoystickClose(joystick);

  SDL_JoystickDetachVirtual(device);
  input.beginFrame();
  pump(pad, input);
  input.latch();
  EXPECT_EQ(pad.connectedCount(), 0);
  EXPECT_TRUE(input.released(in::kJump.id()));

  // A pad plugged in later is opened when SDL announces it.
  device = attach();
  ASSERT_GE(device, 0) << SDL_GetError();
  pump(pad, input);
  EXPECT_EQ(pad.connectedCount(), 1);
  // The pad outlives the subsystem here, as it does when the window shuts SDL down first, and
  // leaves the controllers SDL has closed alone.
  SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

}  // namespace
