/*
 * Checks how engine::Input turns raw feeds into per-frame state. The tests drive it through
 * step(), which clears the edges, runs the feeds and latches, and then query what that latch
 * produced: held, pressed and released, or an axis value. Feeds carry a source, and what one
 * source holds is kept apart from what the others hold. The cases go from frame edges through
 * bindings, names, sources and pad state to malformed and oversized feeds, whose log lines
 * warningsFrom() collects. The name table and the log outlive a single test, so the tests use
 * names of their own and clear the log around each capture.
 */
#include "engine/input/Input.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <functional>
#include <initializer_list>
#include <string>
#include <utility>

#include "engine/platform/Log.h"
#include "host/Input.h"

namespace {

using engine::Input;
using engine::InputSource;
using host::Key;
namespace in = host::input;

// One input step: edges cleared, the feeds run, then the latch.
void step(Input& input, const std::function<void()>& feed = {}) {
  // The order matters: feeds given before beginFrame would belong to the previous step, and feeds
  // given after latch would not be seen by the checks that follow.
  input.beginFrame();
  // A step without feeds still moves time on by one frame. Calling an empty std::function would
  // throw, hence the test.
  if (feed) feed();
  input.latch();
}

// The three flags of one name, compared as a whole so that an unexpected edge fails a check just
// as a missing one does. The order in the braces is held, pressed, released.
struct Seen {
  bool held, pressed, released;
  friend bool operator==(const Seen&, const Seen&) = default;
};
Seen seen(const Input& input, in::NameId id) {
  return {input.held(id), input.pressed(id), input.released(id)};
}
// GoogleTest finds this operator when a comparison fails and prints the flags by name instead of
// raw bytes.
std::ostream& operator<<(std::ostream& out, const Seen& s) {
  return out << "{held " << s.held << ", pressed " << s.pressed << ", released " << s.released
             << "}";
}

// The warnings logged while running fn.
std::vector<std::string> warningsFrom(const std::function<void()>& fn) {
  // The log is a single shared instance, so calls must not nest: the inner one would clear what
  // the outer had gathered and turn the echo back on.
  engine::Log& log = engine::Log::instance();
  log.setEcho(false);
  // Drops lines logged earlier, so that only those from fn are counted.
  log.clear();
  fn();
  std::vector<std::string> warnings;
  // The texts are copied out because the log is cleared right after.
  for (const auto& line : log.lines())
    if (line.level == host::log::Level::Warning) warnings.push_back(line.text);
  log.clear();
  log.setEcho(true);
  return warnings;
}

// A tap needs no matching release: one feed gives a pressed frame, then a released frame by
// itself, then nothing.
TEST(InputFrames, TapIsPressedAndHeldForExactlyOneFrame) {
  Input input;
  const in::NameId fire = in::Name("mobileFire1").id();
  step(input, [&] { input.tap(fire); });
  EXPECT_EQ(seen(input, fire), (Seen{true, true, false}));
  EXPECT_EQ(input.axis(fire), 1.0f);
  step(input);
  EXPECT_EQ(seen(input, fire), (Seen{false, false, true}));
  EXPECT_EQ(input.axis(fire), 0.0f);
  step(input);
  EXPECT_EQ(seen(input, fire), (Seen{false, false, false}));
}

// A hold is fed once and lasts through frames without feeds, but the press edge shows only in the
// first of them.
TEST(InputFrames, HoldThenReleaseGivesOnePressAndOneRelease) {
  Input input;
  const in::NameId jump = in::kJump.id();
  step(input, [&] { input.hold(jump); });
  EXPECT_EQ(seen(input, jump), (Seen{true, true, false}));
  for (int frame = 0; frame < 3; ++frame) {
    step(input);
    EXPECT_EQ(seen(input, jump), (Seen{true, false, false})) << "frame " << frame;
  }
  step(input, [&] { input.release(jump); });
  EXPECT_EQ(seen(input, jump), (Seen{false, false, true}));
  step(input);
  EXPECT_EQ(seen(input, jump), (Seen{false, false, false}));
}

// A release in the same step as its press does not cancel it. The latch reports held and pressed
// for this frame and puts the release edge off to the next, so a click shorter than a frame is not
// lost.
TEST(InputFrames, PressThatEndsInsideOneFrameStillCountsForThatFrame) {
  Input input;
  // A quick click between two frames, and a script hold released in the same step.
  step(input, [&] {
    input.keyDown(Key::Mouse0);
    input.keyUp(Key::Mouse0);
    input.hold(in::kCancel.id());
    input.release(in::kCancel.id());
  });
  EXPECT_EQ(seen(input, in::kFire1.id()), (Seen{true, true, false}));
  EXPECT_EQ(seen(input, in::kCancel.id()), (Seen{true, true, false}));
  EXPECT_TRUE(input.keyPressed(Key::Mouse0));
  // The pointer counts as held through Mouse0, and gets the same one-frame stretch.
  EXPECT_TRUE(input.pointerHeld());
  step(input);
  EXPECT_EQ(seen(input, in::kFire1.id()), (Seen{false, false, true}));
  EXPECT_EQ(seen(input, in::kCancel.id()), (Seen{false, false, true}));
  EXPECT_FALSE(input.pointerHeld());
}

TEST(InputFrames, QueriesSeeTheLatchedStateUntilTheNextLatch) {
  Input input;
  step(input, [&] { input.setPointerPosition({10, 20}); });
  // From here to the latch the step is left open on purpose: the key and the pointer have been
  // fed, yet the queries must still give the values of the previous latch.
  input.beginFrame();
  input.keyDown(Key::Space);
  input.setPointerPosition({30, 40});
  EXPECT_FALSE(input.held(in::kJump.id()));
  EXPECT_EQ(input.pointerPosition(), glm::vec2(10, 20));
  input.latch();
  EXPECT_TRUE(input.held(in::kJump.id()));
  EXPECT_EQ(input.pointerPosition(), glm::vec2(30, 40));
}

TEST(InputBindings, ButtonNamesFollowTheirKeys) {
  const struct {
    const in::Name& name;
    Key key;
  } cases[] = {
      {in::kFire1, Key::Mouse0},       {in::kFire2, Key::Mouse1}, {in::kJump, Key::Space},
      {in::kCancel, Key::Escape},      {in::kMlista, Key::Tab},   {in::kSprint, Key::LeftShift},
      {in::kCrouch, Key::LeftControl},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.name.text()));
    // A new Input for each row, so that no key stays down from the row before.
    Input input;
    step(input, [&] { input.keyDown(c.key); });
    EXPECT_EQ(seen(input, c.name.id()), (Seen{true, true, false}));
    // A button name can also be read as an axis, which is 1 while it is held.
    EXPECT_EQ(input.axis(c.name.id()), 1.0f);
    EXPECT_TRUE(input.keyHeld(c.key));
    EXPECT_TRUE(input.keyPressed(c.key));
    step(input, [&] { input.keyUp(c.key); });
    EXPECT_EQ(seen(input, c.name.id()), (Seen{false, false, true}));
    EXPECT_FALSE(input.keyHeld(c.key));
  }
}

TEST(InputBindings, MovementAxesFromKeys) {
  // Each direction counts once however many of its keys are down, and the axis is the difference
  // of the two. With W, S and Up that is 1 − 1 = 0, not 2 − 1 = 1.
  const struct {
    std::initializer_list<Key> held;
    float horizontal, vertical;
  } cases[] = {
      {{}, 0, 0},
      {{Key::D}, 1, 0},
      {{Key::A}, -1, 0},
      {{Key::Right}, 1, 0},
      {{Key::Left}, -1, 0},
      {{Key::W}, 0, 1},
      {{Key::S}, 0, -1},
      {{Key::Up}, 0, 1},
      {{Key::Down}, 0, -1},
      {{Key::D, Key::W}, 1, 1},
      {{Key::A, Key::D}, 0, 0},      // both directions cancel
      {{Key::Right, Key::A}, 0, 0},  // also across the two key pairs
      {{Key::W, Key::S, Key::Up}, 0, 0},
      {{Key::D, Key::Right}, 1, 0},  // two keys of one direction still make 1
  };
  for (const auto& c : cases) {
    std::string keys;
    for (Key k : c.held) keys += std::to_string(static_cast<int>(k)) + " ";
    SCOPED_TRACE("keys " + keys);
    Input input;
    step(input, [&] {
      for (Key k : c.held) input.keyDown(k);
    });
    EXPECT_EQ(input.axis(in::kHorizontal.id()), c.horizontal);
    EXPECT_EQ(input.axis(in::kVertical.id()), c.vertical);
    // An axis name is held when its value is not 0, so opposite keys that cancel leave it not held
    // although both are down.
    EXPECT_EQ(input.held(in::kHorizontal.id()), c.horizontal != 0);
    EXPECT_EQ(input.held(in::kVertical.id()), c.vertical != 0);
  }
}

TEST(InputBindings, MouseAxesScaleMotionAndResetEachFrame) {
  Input input;
  step(input, [&] {
    input.addMouse(8, -2);
    input.addMouse(4, -3);  // motion adds up within a frame
  });
  // 8 + 4 = 12 and −2 − 3 = −5; at a tenth of an axis unit per pixel that makes 1.2 and −0.5.
  EXPECT_EQ(input.mouseDelta(), glm::vec2(12, -5));
  EXPECT_FLOAT_EQ(input.axis(in::kMouseX.id()), 1.2f);
  EXPECT_FLOAT_EQ(input.axis(in::kMouseY.id()), -0.5f);
  EXPECT_EQ(seen(input, in::kMouseX.id()), (Seen{true, true, false}));
  // Motion belongs to one frame only. Without new motion the axis falls to 0, which also gives the
  // name a release edge.
  step(input);
  EXPECT_EQ(input.mouseDelta(), glm::vec2(0, 0));
  EXPECT_EQ(input.axis(in::kMouseX.id()), 0.0f);
  EXPECT_EQ(input.axis(in::kMouseY.id()), 0.0f);
  EXPECT_EQ(seen(input, in::kMouseX.id()), (Seen{false, false, true}));
}

TEST(InputBindings, SetAxisIsKeptAndTheStrongestSourceWins) {
  Input input;
  const in::NameId horizontal = in::kHorizontal.id();
  // A value set by setAxis stays until it is set again, unlike mouse motion, so the steps below
  // need not repeat it.
  step(input, [&] { input.setAxis(horizontal, -0.5f); });
  EXPECT_EQ(input.axis(horizontal), -0.5f);
  EXPECT_EQ(seen(input, horizontal), (Seen{true, true, false}));
  step(input, [&] { input.keyDown(Key::D); });
  // The value furthest from 0 is taken: of −0.5 and 1 that is 1, where a sum would give 0.5.
  EXPECT_EQ(input.axis(horizontal), 1.0f);  // not 0.5: sources do not add up
  step(input, [&] { input.keyUp(Key::D); });
  // The −0.5 was kept underneath the key all along and shows again once the key is up.
  EXPECT_EQ(input.axis(horizontal), -0.5f);
  step(input);
  EXPECT_EQ(input.axis(horizontal), -0.5f);
  // Setting 0 is how such an axis is let go, and it gives the release edge.
  step(input, [&] { input.setAxis(horizontal, 0.0f); });
  EXPECT_EQ(seen(input, horizontal), (Seen{false, false, true}));
}

TEST(InputNames, NameGetsTheSameSlotBeforeAndAfterItIsBound) {
  // Resolved before any Input exists and before the name has a binding.
  const in::Name kick{"KickOfNameTest"};
  // The slot belongs to the text and not to an Input, so ids resolved early stay usable. The names
  // here are peculiar to this test, so no other test has bound them.
  const in::NameId early = kick.id();
  EXPECT_EQ(in::Name("KickOfNameTest").id(), early);  // plain text finds the same slot
  EXPECT_NE(in::Name("KickOfNameTest2").id(), early);

  Input input;
  step(input, [&] { input.keyDown(Key::K); });
  EXPECT_FALSE(input.held(early));  // no binding yet: only fed by name
  step(input, [&] { input.hold(early, InputSource::Controls); });
  EXPECT_TRUE(input.held(early));
  step(input, [&] { input.release(early, InputSource::Controls); });
  EXPECT_FALSE(input.held(early));

  // A binding made while its key is already down takes effect at the next latch and counts as a
  // press, without a new keyDown.
  input.bindButton(early, Key::K);
  step(input);
  EXPECT_EQ(seen(input, kick.id()), (Seen{true, true, false}));  // K is still down
  EXPECT_EQ(kick.id(), early);

  // A name first seen after the Input was made, bound and fed in the same frame.
  const in::NameId late = in::Name("LateOfNameTest").id();
  // The first key is the positive direction and the second the negative, so Q gives −1. The slot
  // is newer than the Input, which must cope with ids beyond those it knew when it was made.
  input.bindAxisKeys(late, Key::E, Key::Q);
  step(input, [&] { input.keyDown(Key::Q); });
  EXPECT_EQ(input.axis(late), -1.0f);
}

TEST(InputSources, EachSourceReleasesOnlyWhatItHolds) {
  Input input;
  const in::NameId fire = in::kFire1.id();
  step(input, [&] {
    input.keyDown(Key::Mouse0);                  // the mouse
    input.keyDown(Key::W, InputSource::Script);  // the script's key
    input.hold(fire, InputSource::Controls);     // an on-screen button
    input.setAxis(in::kMouseX.id(), 0.25f, InputSource::Controls);
  });
  // The script never pressed this key, so its release does not touch the hold of the mouse.
  step(input, [&] { input.keyUp(Key::Mouse0, InputSource::Script); });
  EXPECT_TRUE(input.keyHeld(Key::Mouse0));
  // Mouse0 goes up, but Fire1 is still held by the on-screen button, so the name stays held and
  // shows no release edge.
  step(input, [&] { input.releaseAll(InputSource::Device); });
  EXPECT_FALSE(input.keyHeld(Key::Mouse0));
  EXPECT_TRUE(input.keyHeld(Key::W));
  EXPECT_TRUE(input.held(fire));  // the on-screen button still holds it
  EXPECT_FALSE(input.released(fire));
  // This was the last holder of Fire1, so now the release edge comes. The axis value set by the
  // same source goes with it.
  step(input, [&] { input.releaseAll(InputSource::Controls); });
  EXPECT_EQ(seen(input, fire), (Seen{false, false, true}));
  EXPECT_EQ(input.axis(in::kMouseX.id()), 0.0f);
  EXPECT_EQ(input.axis(in::kVertical.id()), 1.0f);  // W from the script
}

// The pad buttons menus read latch like keys: edges against the last frame, a press inside one
// frame still seen, a release by its own source only; the stick is kept until changed. Neither
// is a key or a name.
TEST(InputPad, PadButtonsLatchLikeKeysAndTheStickIsKept) {
  using engine::PadButton;
  Input input;
  step(input, [&] {
    input.padButtonDown(PadButton::Down);
    // Each component is clamped to −1..1 by itself: y goes from −2 to −1 while x stays 0.5.
    // Scaling the whole vector would have changed x too.
    input.setPadStick({0.5f, -2.0f});
  });
  EXPECT_TRUE(input.padPressed(PadButton::Down));
  EXPECT_TRUE(input.padHeld(PadButton::Down));
  EXPECT_FALSE(input.padHeld(PadButton::Up));
  EXPECT_EQ(input.padStick(), glm::vec2(0.5f, -1.0f));
  EXPECT_FALSE(input.anyKeyHeld());
  EXPECT_EQ(input.axis(in::kVertical.id()), 0.0f);
  step(input, [&] { input.padButtonUp(PadButton::Down, InputSource::Script); });
  EXPECT_TRUE(input.padHeld(PadButton::Down));  // another source's release
  EXPECT_FALSE(input.padPressed(PadButton::Down));
  EXPECT_EQ(input.padStick(), glm::vec2(0.5f, -1.0f));
  step(input, [&] { input.padButtonUp(PadButton::Down); });
  EXPECT_FALSE(input.padHeld(PadButton::Down));
  step(input, [&] {
    input.padButtonDown(PadButton::A);
    input.padButtonUp(PadButton::A);
    // One NaN component discards the whole feed; the good 0 for y is not taken either, so the
    // stick stays at (0.5, −1).
    input.setPadStick({NAN, 0.0f});  // ignored
  });
  EXPECT_TRUE(input.padPressed(PadButton::A));
  EXPECT_EQ(input.padStick(), glm::vec2(0.5f, -1.0f));
  step(input, [&] {
    input.padButtonDown(PadButton::B);
    // Releasing everything in the step of the press still leaves B its one frame, as with a single
    // release. The stick has no such grace and is 0 at once.
    input.releaseAll(InputSource::Gamepad);
  });
  EXPECT_FALSE(input.padHeld(PadButton::A));
  EXPECT_TRUE(input.padHeld(PadButton::B));  // pressed this frame, so seen once
  EXPECT_EQ(input.padStick(), glm::vec2(0.0f));
  step(input);
  EXPECT_FALSE(input.padHeld(PadButton::B));
}

// The device last played with: a press or motion from the keyboard and mouse or from a game
// controller switches it from the next latch on; a release, a centred stick, the script and the
// on-screen controls leave it where it was.
TEST(InputPad, TheLastDeviceUsedIsTheLastThatPressedOrMoved) {
  using engine::PadButton;
  using in::Device;
  Input input;
  // Before any feed the answer is keyboard and mouse.
  EXPECT_EQ(input.lastDevice(), Device::KeyboardMouse);
  // The feeds capture the Input by reference and are run later inside step(), so one Input serves
  // the whole table.
  const std::pair<const char*, std::function<void()>> gamepad[] = {
      {"pad button", [&] { input.padButtonDown(PadButton::Up); }},
      {"pad stick",
       [&] {
         input.setPadStick({0.0f, 0.4f});
       }},
      {"pad name", [&] { input.hold(in::kFire1.id(), InputSource::Gamepad); }},
      {"pad axis", [&] { input.setAxis(in::kMouseX.id(), 0.3f, InputSource::Gamepad); }},
  };
  const std::pair<const char*, std::function<void()>> desktop[] = {
      {"key", [&] { input.keyDown(Key::W); }},
      {"mouse button", [&] { input.keyDown(Key::Mouse0); }},
      {"mouse motion", [&] { input.addMouse(2.0f, 0.0f); }},
  };
  // Feeds that must not switch the device. They are tried after a pad feed and again after a
  // desktop feed, since an unwanted switch would show in only one of the two.
  const std::pair<const char*, std::function<void()>> neither[] = {
      {"script hold", [&] { input.hold(in::kFire1.id()); }},
      {"script key", [&] { input.keyDown(Key::A, InputSource::Script); }},
      {"controls", [&] { input.setAxis(in::kMouseY.id(), 1.0f, InputSource::Controls); }},
      {"key up", [&] { input.keyUp(Key::W); }},
      {"pad centred",
       [&] {
         input.setPadStick({0.0f, 0.0f});
         input.setAxis(in::kMouseX.id(), 0.0f, InputSource::Gamepad);
         input.padButtonUp(PadButton::Up);
       }},
      {"no motion", [&] { input.addMouse(0.0f, 0.0f); }},
  };
  // Four pad feeds by three desktop feeds make 12 pairs, and the six neutral feeds run twice in
  // each, which gives 144 checks.
  for (const auto& [pad, padFeed] : gamepad) {
    for (const auto& [desk, deskFeed] : desktop) {
      SCOPED_TRACE(std::string(pad) + " then " + desk);
      step(input, padFeed);
      EXPECT_EQ(input.lastDevice(), Device::Gamepad);
      for (const auto& [what, feed] : neither) {
        SCOPED_TRACE(what);
        step(input, feed);
        EXPECT_EQ(input.lastDevice(), Device::Gamepad);
      }
      step(input, deskFeed);
      EXPECT_EQ(input.lastDevice(), Device::KeyboardMouse);
      for (const auto& [what, feed] : neither) {
        SCOPED_TRACE(what);
        step(input, feed);
        EXPECT_EQ(input.lastDevice(), Device::KeyboardMouse);
      }
      // Some feeds, such as the pad's hold on Fire1 and the Mouse0 press, have no counterpart
      // among the neutral ones. Letting go of both sources here gives the next pair real presses
      // again.
      input.releaseAll(InputSource::Gamepad);
      input.releaseAll(InputSource::Device);
    }
  }
}

TEST(InputKeys, AnyKeyCountsKeysAndMouseButtonsButNotNames) {
  Input input;
  // Jump is bound to Space, but holding the name does not put the key down.
  step(input, [&] { input.hold(in::kJump.id()); });
  EXPECT_FALSE(input.anyKeyPressed());
  EXPECT_FALSE(input.anyKeyHeld());
  step(input, [&] { input.keyDown(Key::Mouse1); });
  EXPECT_TRUE(input.anyKeyPressed());
  EXPECT_TRUE(input.anyKeyHeld());
  step(input);
  EXPECT_FALSE(input.anyKeyPressed());
  EXPECT_TRUE(input.anyKeyHeld());
  // Mouse1 is still down here. A further key going down counts as a press even while another is
  // held.
  step(input, [&] { input.keyDown(Key::F5); });
  EXPECT_TRUE(input.anyKeyPressed());
  EXPECT_FALSE(input.keyHeld(Key::None));
}

TEST(InputFeeds, BadFeedsAreLoggedAndChangeNothing) {
  Input input;
  // An id well past the end of the name table, which no name has been given.
  const in::NameId never = static_cast<in::NameId>(engine::NameTable::instance().size() + 100);
  const Key invalid = static_cast<Key>(200);
  const auto warnings = warningsFrom([&] {
    step(input, [&] {
      input.setAxis(in::kHorizontal.id(), 0.5f);
      input.setAxis(in::kHorizontal.id(), std::nanf(""));
      input.addMouse(INFINITY, 0);
      input.hold(never);
      input.tap(never);
      input.keyDown(invalid);
      input.keyDown(Key::None);  // "no key": ignored without a word
    });
  });
  // Six feeds are bad or empty, but Key::None is silent, so five warnings come in feed order: the
  // axis, the mouse, hold, tap and the key.
  ASSERT_EQ(warnings.size(), 5u);
  EXPECT_NE(warnings[0].find("\"Horizontal\""), std::string::npos) << warnings[0];
  EXPECT_NE(warnings[0].find("not finite"), std::string::npos) << warnings[0];
  EXPECT_NE(warnings[1].find("mouse motion"), std::string::npos) << warnings[1];
  EXPECT_NE(warnings[2].find(std::to_string(never)), std::string::npos) << warnings[2];
  EXPECT_NE(warnings[4].find("invalid key (200)"), std::string::npos) << warnings[4];
  // The good value fed before the NaN survives, and the queries below answer false for an id or
  // key out of range.
  EXPECT_EQ(input.axis(in::kHorizontal.id()), 0.5f);
  EXPECT_EQ(input.mouseDelta(), glm::vec2(0, 0));
  EXPECT_FALSE(input.held(never));
  EXPECT_FALSE(input.keyHeld(invalid));
  EXPECT_FALSE(input.anyKeyHeld());
}

}  // namespace

// What no device sends — a script's or a driver's garbage — is held to the input's limits, so
// the look built from it stays finite; motion just inside them passes untouched.
TEST(InputFeeds, MotionAndAxesBeyondAnyDeviceAreHeldToTheLimits) {
  // One Input serves all the rows, so the count of warnings at the end also covers repeated
  // excesses.
  Input input;
  const float most = Input::kMaxMouseMotion;
  const in::NameId horizontal = in::kHorizontal.id();
  struct Case {
    glm::vec2 motion;  // one addMouse
    int repeats;       // within one frame
    glm::vec2 latched;
  };
  // Three times FLT_MAX would overflow to infinity if it were summed unclamped, and three times
  // half the limit is 1.5 limits, so the total is held as well as each feed. The limit itself
  // passes unchanged.
  const Case cases[] = {
      {{3e38f, 3e38f}, 1, {most, most}},           {{-3e38f, 1e30f}, 1, {-most, most}},
      {{FLT_MAX, -FLT_MAX}, 3, {most, -most}},  // summed, still no overflow
      {{most / 2, -most / 2}, 3, {most, -most}},   {{most, -most}, 1, {most, -most}},
      {{12345.5f, -0.25f}, 1, {12345.5f, -0.25f}},
  };
  const auto warnings = warningsFrom([&] {
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << c.motion.x << ", " << c.motion.y);
      step(input, [&] {
        for (int i = 0; i < c.repeats; ++i) input.addMouse(c.motion.x, c.motion.y);
      });
      EXPECT_EQ(input.mouseDelta(), c.latched);
      // At the motion limit this is 1e7 × 0.1 = 1e6, which is just the axis limit, so held motion
      // does not bring an axis warning of its own.
      EXPECT_FLOAT_EQ(input.axis(in::kMouseX.id()), c.latched.x * Input::kMouseAxisPerPixel);
    }
    for (const auto& [fed, kept] :
         {std::pair{3e38f, Input::kMaxAxis}, std::pair{-1e7f, -Input::kMaxAxis},
          std::pair{Input::kMaxAxis, Input::kMaxAxis}, std::pair{-0.5f, -0.5f}}) {
      // Each value replaces the one before from the same source, so the final −0.5 is not
      // outweighed by the earlier, larger ones.
      step(input, [&] { input.setAxis(horizontal, fed, InputSource::Controls); });
      EXPECT_EQ(input.axis(horizontal), kept) << fed;
    }
  });
  // Each kind of limit is named once, not once a frame.
  ASSERT_EQ(warnings.size(), 2u);
  // The text quotes the first value that went over. Later ones, such as 1e30 for motion or −1e7
  // for the axis, are held without a word.
  EXPECT_EQ(warnings[0],
            "input: mouse motion of 3e+38 is more than any device gives; held to 1e+07 (logged "
            "once)");
  EXPECT_EQ(warnings[1],
            "input: an axis value of 3e+38 is more than any device gives; held to 1e+06 (logged "
            "once)");
}
