// The movement controller's head bob and sounds on a loaded player walking on real physics:
// footstep timing at walking and sprinting speed, the bob of the head joint, the jump and landing
// sounds with the landing's dip, and the clip sets the surface mode picks from the ground.
#include <gtest/gtest.h>

#include <cmath>
#include <ostream>

#include <glm/gtc/quaternion.hpp>

#include "MotorTestSupport.h"

namespace motortest {
namespace {

using game::FSMode;
using game::matMode;

constexpr const char* kStep = "sounds/motor-step.wav";
constexpr const char* kLand = "sounds/motor-land.wav";
constexpr const char* kJump = "sounds/motor-jump.wav";

class HeadBob : public MotorTest {
 protected:
  // Degrees; positive tilts the head joint down.
  float headPitch() const {
    const glm::vec3 forward = head().localRotation() * glm::vec3(0, 0, 1);
    return -glm::degrees(std::asin(glm::clamp(forward.y, -1.0f, 1.0f)));
  }
};

// Seconds between footsteps at a flat speed: half a bob cycle, which advances by
// speed / (1 + speed × 2 × 1.5 / 10) / 1.5 per second.
float stepInterval(float speed) { return 0.5f * 1.5f * (1 + speed * 0.3f) / speed; }

struct StepCase {
  const char* name;
  bool sprint;
  bool useHeadbob;
  FSMode mode;
  float interval;  // s, 0: no footsteps at all
};
void PrintTo(const StepCase& c, std::ostream* out) { *out << c.name; }

class HeadBobSteps : public HeadBob, public ::testing::WithParamInterface<StepCase> {};

TEST_P(HeadBobSteps, FootstepsFallEveryHalfBobCycle) {
  const StepCase& c = GetParam();
  start();
  motor().useHeadbob = c.useHeadbob;
  motor().fsmode = c.mode;
  frames(5);
  setAxis("Vertical", 1);
  if (c.sprint) hold("Sprint");
  frames(50);
  clearPlays();
  glm::vec2 swayRange{1e9f, -1e9f}, heightRange{1e9f, -1e9f};
  for (int i = 0; i < 150; ++i) {
    frames(1);
    const glm::vec3 at = head().localPosition();
    swayRange = {std::min(swayRange.x, at.x), std::max(swayRange.y, at.x)};
    heightRange = {std::min(heightRange.x, at.y), std::max(heightRange.y, at.y)};
  }
  const std::vector<Play> steps = playsOf(kStep);
  EXPECT_EQ(steps.size(), plays().size());  // nothing but footsteps while walking
  if (c.interval == 0) {
    EXPECT_TRUE(steps.empty());
  } else {
    ASSERT_GE(steps.size(), 5u);
    // Steps fall on physics steps of 0.02 s, so an interval may round up by one.
    for (std::size_t i = 1; i < steps.size(); ++i)
      EXPECT_NEAR(steps[i].gameTime - steps[i - 1].gameTime, c.interval, 0.021) << i;
    EXPECT_FLOAT_EQ(steps.front().gain, 0.5f);  // Volume 5 / 10
  }
  if (c.useHeadbob) {
    // Sway of ±0.5 m at full strength; lifts of up to (1 + 0.3 × speed) × 0.3 / 4 m over the
    // rest height, which is half the capsule: 1 m.
    const float speed = c.sprint ? 8.0f : 4.0f;
    EXPECT_NEAR(swayRange.x, -0.5f, 0.02f);
    EXPECT_NEAR(swayRange.y, 0.5f, 0.02f);
    EXPECT_NEAR(heightRange.x, 1.0f, 0.01f);
    EXPECT_NEAR(heightRange.y, 1.0f + (1 + 0.3f * speed) * 0.3f / 4, 0.01f);
  } else {
    EXPECT_EQ(head().localPosition(), glm::vec3(0, 0.8f, 0));  // where the scene put it
  }
}

INSTANTIATE_TEST_SUITE_P(
    HeadBob, HeadBobSteps,
    ::testing::Values(StepCase{"Walk", false, true, FSMode::Static, stepInterval(4)},   // 0.41
                      StepCase{"Sprint", true, true, FSMode::Static, stepInterval(8)},  // 0.32
                      // The bob cycle times the steps; without it only the surface mode runs it.
                      StepCase{"NoBobGeneral", false, false, FSMode::Static, 0},
                      StepCase{"NoBobSurface", false, false, FSMode::Dynamic, stepInterval(4)}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(HeadBob, TakeOffPlaysTheJumpSoundAndLandingTheLandSoundAndDipsTheHead) {
  start();
  frames(1);
  // The first step counts as a landing: the player starts grounded, and "before" did not.
  EXPECT_EQ(playsOf(kLand).size(), 1u);
  frames(20);
  clearPlays();
  tap("Jump");
  ASSERT_TRUE(framesUntil([&] { return !playsOf(kLand).empty(); }, 200));
  ASSERT_EQ(playsOf(kJump).size(), 1u);
  EXPECT_EQ(plays().size(), 2u);  // no footsteps on a jump in place
  // 5 m/s up and down again under gravity, and the contact that tells the landing.
  const double flight = playsOf(kLand)[0].gameTime - playsOf(kJump)[0].gameTime;
  EXPECT_NEAR(flight, 2 * 5 / 9.81, 0.1);
  EXPECT_FLOAT_EQ(playsOf(kJump)[0].gain, 0.5f);

  float lowest = 1e9f, mostDown = -1e9f;
  for (int i = 0; i < 30; ++i) {
    lowest = std::min(lowest, head().localPosition().y);
    mostDown = std::max(mostDown, headPitch());
    frames(1);
  }
  EXPECT_LT(lowest, 0.99f);   // below the rest height of 1 m
  EXPECT_GT(mostDown, 1.0f);  // the view pitches down for a moment
  frames(100);                // and the spring settles
  EXPECT_NEAR(head().localPosition().y, 1.0f, 1e-3f);
  EXPECT_NEAR(headPitch(), 0.0f, 1e-3f);
}

// The ground's material and the lists it is looked up in, for one case.
struct SurfaceCase {
  const char* name;
  matMode mode;
  const char* physics;  // the name of the floor collider's physics material
  const char* render;   // the name of the floor's render material; nullptr: no mesh renderer
  void (*tweak)(game::DynamicFootStep&);
  const char* expected;  // the clip the footsteps play
};
void PrintTo(const SurfaceCase& c, std::ostream* out) { *out << c.name; }

host::PhysicsMaterial physics(const char* name) {
  host::PhysicsMaterial m;
  m.name = name;
  return m;
}
host::Material render(const char* name) {
  host::Material m;
  m.name = name;
  return m;
}

// Four kinds of ground with their own clips, each known by a physics and a render material.
void surfaces(game::DynamicFootStep& d) {
  d.woodPhysMat = {physics("Wood")};
  d.woodMat = {render("Wood")};
  d.woodClipSet = {host::Asset("sounds/motor-wood.wav")};
  d.grassPhysMat = {physics("Grass")};
  d.grassMat = {render("Grass")};
  d.grassClipSet = {host::Asset("sounds/motor-grass.wav")};
  d.metalAndGlassPhysMat = {physics("Metal")};
  d.metalAndGlassMat = {render("Metal")};
  d.metalAndGlassClipSet = {host::Asset("sounds/motor-metal.wav")};
  d.mudPhysMat = {physics("Mud")};
  d.mudMat = {render("Mud")};
  d.mudClipSet = {host::Asset("sounds/motor-mud.wav")};
}

class HeadBobSurfaces : public HeadBob, public ::testing::WithParamInterface<SurfaceCase> {};

TEST_P(HeadBobSurfaces, TheSurfaceModePicksTheClipSetOfTheGround) {
  const SurfaceCase& c = GetParam();
  start();
  host::Object floor = host::scene::find("Floor");
  floor.component<host::BoxCollider>().material = physics(c.physics);
  if (c.render) floor.addComponent<host::MeshRenderer>().materials = {render(c.render)};
  game::PlayerMotor& m = motor();
  m.fsmode = FSMode::Dynamic;
  m.dynamicFootstep.materialMode = c.mode;
  surfaces(m.dynamicFootstep);
  if (c.tweak) c.tweak(m.dynamicFootstep);

  // The scene's colliders join the physics world in its first step, so the probe of that step
  // finds no ground: its landing sound is the general one. Only what follows is looked at.
  frames(5);
  clearPlays();
  setAxis("Vertical", 1);
  frames(75);
  EXPECT_GE(plays().size(), 2u);
  for (const Play& p : plays()) EXPECT_EQ(p.clip, c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    HeadBob, HeadBobSurfaces,
    ::testing::Values(
        SurfaceCase{"Wood", matMode::physicMaterial, "Wood", nullptr, nullptr,
                    "sounds/motor-wood.wav"},
        SurfaceCase{"Metal", matMode::physicMaterial, "Metal", nullptr, nullptr,
                    "sounds/motor-metal.wav"},
        SurfaceCase{"Mud", matMode::physicMaterial, "Mud", nullptr, nullptr,
                    "sounds/motor-mud.wav"},
        // Grass is tried before metal and glass, whatever order the lists are declared in.
        SurfaceCase{"GrassBeforeMetal", matMode::physicMaterial, "Shared", nullptr,
                    [](game::DynamicFootStep& d) {
                      d.metalAndGlassPhysMat.push_back(physics("Shared"));
                      d.grassPhysMat.push_back(physics("Shared"));
                    },
                    "sounds/motor-grass.wav"},
        // A kind without clips is passed over for the next that matches.
        SurfaceCase{"EmptyClipSetSkipped", matMode::physicMaterial, "Shared", nullptr,
                    [](game::DynamicFootStep& d) {
                      d.woodPhysMat.push_back(physics("Shared"));
                      d.woodClipSet.clear();
                      d.mudPhysMat.push_back(physics("Shared"));
                    },
                    "sounds/motor-mud.wav"},
        // Materials match by value: same name, different friction is another material.
        SurfaceCase{"OtherFriction", matMode::physicMaterial, "Wood", nullptr,
                    [](game::DynamicFootStep& d) { d.woodPhysMat[0].dynamicFriction = 0.9f; },
                    kStep},
        SurfaceCase{"Unknown", matMode::physicMaterial, "Stone", nullptr, nullptr, kStep},
        // By render material the physics material does not matter.
        SurfaceCase{"RenderGrass", matMode::Material, "Wood", "Grass", nullptr,
                    "sounds/motor-grass.wav"},
        SurfaceCase{"RenderUnknown", matMode::Material, "Wood", "Stone", nullptr, kStep}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(HeadBob, GroundWithoutARendererKeepsTheClipsOfTheLastGroundThatHadOne) {
  start();
  host::Object floor = host::scene::find("Floor");
  floor.addComponent<host::MeshRenderer>().materials = {render("Mud")};
  box("Slab", {0, 30}, {10, 0.05f, 10});  // no renderer
  game::PlayerMotor& m = motor();
  m.fsmode = FSMode::Dynamic;
  m.dynamicFootstep.materialMode = matMode::Material;
  surfaces(m.dynamicFootstep);
  frames(5);
  clearPlays();
  setAxis("Vertical", 1);
  frames(100);
  ASSERT_FALSE(plays().empty());
  for (const Play& p : plays()) EXPECT_EQ(p.clip, "sounds/motor-mud.wav");
  clearPlays();
  player().setPosition(player().position() + glm::vec3(0, 0.05f, 30.0f - player().position().z));
  frames(75);
  EXPECT_GE(plays().size(), 2u);
  for (const Play& p : plays()) EXPECT_EQ(p.clip, "sounds/motor-mud.wav");
}

}  // namespace
}  // namespace motortest
