// Animators playing: transitions with cross-fades and exit times, game time, clips from a glTF
// file written by an outside script (tests/fixtures/anim/make_swing_gltf.py), and characters
// whose files are missing or bad.
#include <gtest/gtest.h>

#include <glm/gtc/quaternion.hpp>

#include "host/Time.h"

#include "AnimTestSupport.h"

namespace {

const host::AnimatorParameter kSpeed{"Speed"};
const host::AnimatorParameter kGrounded{"Grounded"};
const host::AnimatorParameter kPunch{"Punch"};
const host::AnimatorParameter kRise{"Rise"};

constexpr float kNear = 1e-3f;

// The angle in degrees between two rotations.
float degreesBetween(glm::quat a, glm::quat b) {
  return glm::degrees(2.0f * std::acos(std::min(1.0f, std::abs(glm::dot(a, b)))));
}

class Playback : public animtest::AnimTest {};

TEST_F(Playback, AParameterChangeCrossFadesIntoTheNextState) {
  ASSERT_TRUE(load("walker"));
  host::Animator& a = animatorOf("Walker");
  host::Object arm = find("ArmL");
  frames(10);
  EXPECT_EQ(a.currentStateName(), "Idle");
  EXPECT_NEAR(a.normalizedTime(), 0.1f / 2.0f, kNear);  // the idle clip lasts 2 s

  a.setFloat(kSpeed, 1.0f);
  frames(1);  // the transition is taken: the fade starts from the idle pose
  EXPECT_EQ(a.currentStateName(), "Walk");
  EXPECT_TRUE(a.isInTransition());
  EXPECT_NEAR(arm.localPosition().x, 0.0f, kNear);

  // 0.25 s into the 0.5 s fade: half the walk's pose (x = 0.5 at 0.25 s), half idle's (0).
  frames(25);
  EXPECT_TRUE(a.isInTransition());
  EXPECT_NEAR(arm.localPosition().x, 0.25f, kNear);

  // After the fade, the walk alone: x rises 2 m/s for its first second.
  frames(35);
  EXPECT_FALSE(a.isInTransition());
  EXPECT_NEAR(arm.localPosition().x, 1.2f, kNear);
  // The part's other properties, which no clip moves, stay as they were.
  EXPECT_NEAR(arm.localPosition().y, 0.0f, kNear);
}

TEST_F(Playback, ATriggerStartsAOneShotThatReturnsAtItsExitTime) {
  ASSERT_TRUE(load("walker"));
  host::Animator& a = animatorOf("Walker");
  host::Object arm = find("ArmL");
  frames(5);

  // The any-state transition needs the trigger and Grounded: without Grounded it waits, set.
  a.setBool(kGrounded, false);
  a.setTrigger(kPunch);
  frames(5);
  EXPECT_EQ(a.currentStateName(), "Idle");
  EXPECT_TRUE(a.getBool(kPunch));

  a.setBool(kGrounded, true);
  frames(1);
  EXPECT_EQ(a.currentStateName(), "Punch");
  EXPECT_FALSE(a.getBool(kPunch)) << "taking the transition consumes its trigger";
  EXPECT_FALSE(a.isInTransition()) << "no fade was asked for";

  frames(20);  // 0.2 s: the position keys are linear, the rotation's a step at 0.25 s
  EXPECT_NEAR(arm.localPosition().z, 0.4f, kNear);
  EXPECT_NEAR(degreesBetween(arm.localRotation(), glm::quat(1, 0, 0, 0)), 0.0f, 0.01f);
  frames(10);
  EXPECT_NEAR(arm.localPosition().z, 0.6f, kNear);
  EXPECT_NEAR(
      degreesBetween(arm.localRotation(), glm::angleAxis(glm::radians(90.0f), glm::vec3(0, 1, 0))),
      0.0f, 0.01f);
  EXPECT_NEAR(a.normalizedTime(), 0.6f, kNear);

  // At 0.5 s the clip has played once (normalised time 1): back to idle in that frame.
  frames(19);
  EXPECT_EQ(a.currentStateName(), "Punch");
  EXPECT_NEAR(a.normalizedTime(), 0.98f, kNear);
  frames(2);
  EXPECT_EQ(a.currentStateName(), "Idle");
  EXPECT_NEAR(arm.localPosition().z, 0.0f, kNear);
}

TEST_F(Playback, AdvancesInGameTime) {
  // The clip's pose after `frames` frames of 0.01 s at a time scale, with an animator speed.
  const auto poseAfter = [&](float timeScale, float speed, int n) {
    startEngine(animtest::fixtures());
    if (!load("swing")) return glm::vec3(0.0f);
    animatorOf("Root").speed = speed;
    host::time::setTimeScale(timeScale);
    frames(n);
    return find("Arm").localPosition();
  };
  const glm::vec3 atOneSecond = poseAfter(1.0f, 1.0f, 60);
  EXPECT_NEAR(atOneSecond.y, 2.0f * 0.6f, kNear);
  const glm::vec3 slow = poseAfter(0.5f, 1.0f, 120);
  EXPECT_NEAR(glm::distance(slow, atOneSecond), 0.0f, kNear) << slow.y;
  const glm::vec3 fast = poseAfter(1.0f, 2.0f, 30);
  EXPECT_NEAR(glm::distance(fast, atOneSecond), 0.0f, kNear) << fast.y;
  // Time scale 0 holds the body where it was bound: at the clip's start.
  const glm::vec3 frozen = poseAfter(0.0f, 1.0f, 50);
  EXPECT_NEAR(glm::distance(frozen, glm::vec3(-1, 0, 0)), 0.0f, kNear);
}

TEST_F(Playback, PlaysNodeAnimationsOfAGltfFileInOurFrame) {
  ASSERT_TRUE(load("swing"));
  host::Animator& a = animatorOf("Root");
  host::Object root = find("Root");
  host::Object arm = find("Arm");
  ASSERT_TRUE(a.hasController()) << logText();
  // glTF's x is mirrored into ours: the arm's translation (1, y, 0) shows at (−1, y, 0), and a
  // turn of +90° about y at −90°.
  frames(50);
  EXPECT_NEAR(glm::distance(arm.localPosition(), glm::vec3(-1, 1, 0)), 0.0f, kNear);
  EXPECT_NEAR(
      degreesBetween(arm.localRotation(), glm::angleAxis(glm::radians(-45.0f), glm::vec3(0, 1, 0))),
      0.0f, 0.05f);
  EXPECT_NEAR(arm.localScale().x, 1.0f, kNear) << "scale is stepped";
  frames(50);  // 1 s
  EXPECT_NEAR(glm::distance(arm.localPosition(), glm::vec3(-1, 2, 0)), 0.0f, kNear);
  EXPECT_NEAR(
      degreesBetween(arm.localRotation(), glm::angleAxis(glm::radians(-90.0f), glm::vec3(0, 1, 0))),
      0.0f, 0.05f);
  frames(1);  // past the scale's second key
  EXPECT_NEAR(glm::distance(arm.localScale(), glm::vec3(2.0f)), 0.0f, kNear);
  frames(149);  // 2.5 s: the loop is halfway through its second round
  EXPECT_NEAR(a.normalizedTime(), 1.25f, kNear);
  EXPECT_NEAR(glm::distance(arm.localPosition(), glm::vec3(-1, 1, 0)), 0.0f, kNear);

  // The cubic-spline "Rise" plays its key values linearly, on the animator's own object.
  a.setBool(kRise, true);
  frames(51);
  EXPECT_EQ(a.currentStateName(), "Rise");
  EXPECT_NEAR(root.localPosition().y, 1.5f, kNear);
  // The "Tail" channel had no part to move, and that is no fault.
  EXPECT_EQ(engine::Log::instance().lines().size(), 0u) << logText();
  EXPECT_EQ(world().loadedClipFiles(), 1u);
}

TEST_F(Playback, CharactersShareTheirClipFiles) {
  ASSERT_TRUE(load("swing"));
  std::vector<host::Object> arms{find("Arm")};
  for (int i = 0; i < 3; ++i) {
    host::Object copy = host::scene::create("Root");
    arms.push_back(host::scene::create("Arm"));
    arms.back().setParent(copy);
    copy.addComponent<host::Animator>().controller =
        host::Asset("characters/swing.controller.json");
  }
  frames(50);
  EXPECT_EQ(world().animatorCount(), 4u);
  EXPECT_EQ(world().loadedClipFiles(), 1u);
  for (host::Object arm : arms)
    EXPECT_NEAR(glm::distance(arm.localPosition(), glm::vec3(-1, 1, 0)), 0.0f, kNear);
  // A removed character leaves the world; the others play on.
  host::scene::removeNow(find("Root"));
  EXPECT_EQ(world().animatorCount(), 3u);
  frames(50);
  for (std::size_t i = 1; i < arms.size(); ++i)
    EXPECT_NEAR(glm::distance(arms[i].localPosition(), glm::vec3(-1, 2, 0)), 0.0f, kNear);
}

TEST_F(Playback, MissingOrBadFilesCostOneWarningPerCharacter) {
  ASSERT_TRUE(load("broken"));
  // A scene refuses a controller file that is not there, so only code can make this one.
  host::Object lost = host::scene::create("NoController");
  host::scene::create("ArmL").setParent(lost);
  lost.addComponent<host::Animator>().controller = host::Asset("characters/none.controller.json");
  animatorOf("Healthy").setFloat(kSpeed, 1.0f);
  frames(150);
  struct Expect {
    const char* character;
    const char* reason;
  };
  const Expect expected[] = {
      {"NoController", "none.controller.json: cannot open"},
      {"Syntax", "syntax.controller.json:1:28: trailing comma"},
      {"NoClipFile", "missing.clip.json: cannot open"},
      {"NoAnimation", "swing.gltf: no animation \"Dance\""},
      {"BadClip", "falling.clip.json:1:54: key times rise: 0.5 follows 1"},
      {"ShortGltf",
       "short.gltf: animation \"Short\": a sampler's accessor reaches past its buffer"},
  };
  for (const Expect& e : expected) {
    EXPECT_EQ(testsupport::logLinesContaining("animator on \"" + std::string(e.character) + "\""),
              1)
        << logText();
    EXPECT_EQ(testsupport::logLinesContaining(e.reason), 1) << e.reason << "\n" << logText();
  }
  // Those stand still; the healthy one walks.
  const host::Object root = host::scene::find("Syntax");
  EXPECT_NEAR(root.findChild("ArmL").localPosition().y, 5.0f, kNear);
  EXPECT_EQ(animatorOf("Healthy").currentStateName(), "Walk");
  EXPECT_GT(std::abs(host::scene::find("Healthy").findChild("ArmL").localPosition().x), 0.1f);
}

}  // namespace
