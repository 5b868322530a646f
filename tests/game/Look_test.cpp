// The movement controller's look step on a loaded player: the pitch limit, the yaw wrap, the
// zoom's effect on the sensitivity, the inversion setting, the touch path on a mobile platform
// with the touch look area that feeds it, and the camera shake.
#include <gtest/gtest.h>

#include <cmath>
#include <ostream>

#include <glm/gtc/quaternion.hpp>

#include "MotorTestSupport.h"

namespace motortest {
namespace {

using game::FixedTouchField;
using game::InvertMouseInput;

class Look : public MotorTest {
 protected:
  // Degrees; positive looks down. The camera's own pitch, from its local rotation.
  float cameraPitch() const {
    const glm::vec3 forward = camera().object().localRotation() * glm::vec3(0, 0, 1);
    return -glm::degrees(std::asin(glm::clamp(forward.y, -1.0f, 1.0f)));
  }
  // Degrees; positive turns right (toward +x).
  float bodyYaw() const {
    const glm::vec3 forward = player().forward();
    return glm::degrees(std::atan2(forward.x, forward.z));
  }
  // A canvas over the whole screen holding an invisible touch look area of the same size.
  FixedTouchField& touchField() {
    host::Object canvas = host::scene::create("TouchCanvas");
    canvas.addComponent<host::Canvas>();
    host::Object area = host::scene::create("TouchArea", canvas);
    host::RectTransform& rect = host::ui::rectOf(area);
    rect.anchorMin = {0, 0};
    rect.anchorMax = {1, 1};
    rect.sizeDelta = {0, 0};
    area.addComponent<host::Image>().color = host::Color(0.0f);  // what pointers hit
    return area.addComponent<FixedTouchField>();
  }
};

TEST_F(Look, PitchStopsAtHalfTheVerticalRange) {
  for (const float range : {170.0f, 90.0f}) {
    SCOPED_TRACE(range);
    start();
    motor().verticalRotationRange = range;
    mouseEveryFrame({0, 20});  // 2 units of "Mouse Y" a frame: 20 degrees up
    frames(30);
    mouseEveryFrame({0, 0});
    frames(40);
    EXPECT_FLOAT_EQ(motor().targetAngles.x, range / 2);
    EXPECT_NEAR(cameraPitch(), -range / 2, 0.01f);  // looking up
    mouseEveryFrame({0, -20});
    frames(40);
    mouseEveryFrame({0, 0});
    frames(40);
    EXPECT_FLOAT_EQ(motor().targetAngles.x, -range / 2);
    EXPECT_NEAR(cameraPitch(), range / 2, 0.01f);
    EXPECT_NEAR(bodyYaw(), 0.0f, 1e-3f);  // pitch never turns the body
  }
}

TEST_F(Look, YawWrapsAtHalfATurnWithoutSpinningBack) {
  start();
  frames(1);
  mouseEveryFrame({20, 0});  // 20 degrees right a frame
  float previous = bodyYaw();
  for (int i = 0; i < 80; ++i) {
    frames(1);
    const float yaw = bodyYaw();
    float turned = yaw - previous;
    if (turned < -180) turned += 360;
    if (turned > 180) turned -= 360;
    EXPECT_GE(turned, 0.0f) << "frame " << i;
    EXPECT_LE(turned, 21.0f) << "frame " << i;
    EXPECT_LE(std::abs(motor().targetAngles.y), 200.0f);
    EXPECT_LE(std::abs(motor().targetAngles.y - motor().followAngles.y), 40.0f);
    previous = yaw;
  }
  // 1600 degrees of input: the shown yaw ends where the target is, modulo whole turns.
  mouseEveryFrame({0, 0});
  frames(40);
  float expected = std::fmod(1600.0f, 360.0f);  // 160
  EXPECT_NEAR(bodyYaw(), expected, 0.05f);
}

struct FovCase {
  float fov;
  float factor;       // fOVToMouseSensitivity
  float sensitivity;  // degrees per unit of look input
};
void PrintTo(const FovCase& c, std::ostream* out) {
  *out << "fov " << c.fov << " factor " << c.factor;
}

class LookFov : public Look, public ::testing::WithParamInterface<FovCase> {};

TEST_P(LookFov, ANarrowerFieldOfViewLowersTheSensitivity) {
  const FovCase& c = GetParam();
  start();
  frames(1);  // the first frame takes the starting field of view, 60
  camera().fieldOfView = c.fov;
  motor().fOVToMouseSensitivity = c.factor;
  nextFrame([](engine::Input& in) { in.addMouse(10, 0); });  // 1 unit of "Mouse X"
  frames(1);
  EXPECT_NEAR(motor().targetAngles.y, c.sensitivity, 1e-4f);
}

// 10 − (60 − fov) × factor / 6, unclamped.
INSTANTIATE_TEST_SUITE_P(Look, LookFov,
                         ::testing::Values(FovCase{60, 1, 10}, FovCase{54, 1, 9}, FovCase{30, 1, 5},
                                           FovCase{30, 0, 10}, FovCase{30, 2, 0},
                                           FovCase{15, 2, -5}, FovCase{90, 1, 15}));

struct InversionCase {
  InvertMouseInput inversion;
  glm::vec2 target;  // (pitch, yaw) after 1 unit of input on both axes
};
void PrintTo(const InversionCase& c, std::ostream* out) { *out << int(c.inversion); }

class LookInversion : public Look, public ::testing::WithParamInterface<InversionCase> {};

TEST_P(LookInversion, FlipsTheChosenMouseAxes) {
  const InversionCase& c = GetParam();
  start();
  frames(1);
  motor().mouseInputInversion = c.inversion;
  nextFrame([](engine::Input& in) { in.addMouse(10, 10); });
  frames(1);
  EXPECT_FLOAT_EQ(motor().targetAngles.x, c.target.x);
  EXPECT_FLOAT_EQ(motor().targetAngles.y, c.target.y);
}

INSTANTIATE_TEST_SUITE_P(Look, LookInversion,
                         ::testing::Values(InversionCase{InvertMouseInput::None, {10, 10}},
                                           InversionCase{InvertMouseInput::X, {10, -10}},
                                           InversionCase{InvertMouseInput::Y, {-10, 10}},
                                           InversionCase{InvertMouseInput::Both, {-10, -10}}));

TEST_F(Look, OnAMobilePlatformTheTouchAreaDragTurnsTheViewAndTheMouseDoesNot) {
  start("motor-flat", /*mobile=*/true);
  touchField();
  motor().mouseInputInversion = InvertMouseInput::Both;  // no effect on touch
  frames(1);
  nextFrame([](engine::Input& in) { in.touchDown(0, {100, 100}); });
  frames(1);
  nextFrame([](engine::Input& in) {
    in.touchMoved(0, {140, 120});
    in.addMouse(50, 50);
  });
  frames(3);
  // 40 and 20 pixels × 0.25 × sensitivity 10.
  EXPECT_FLOAT_EQ(motor().targetAngles.y, 100.0f);
  EXPECT_FLOAT_EQ(motor().targetAngles.x, 50.0f);
  EXPECT_EQ(FixedTouchField::TouchDist, glm::vec2(0, 0));  // still held, not moving
}

TEST_F(Look, TheTouchAreaMeasuresTheDragOfThePointerHoldingIt) {
  start();
  FixedTouchField& field = touchField();
  frames(1);
  nextFrame([](engine::Input& in) { in.touchDown(0, {100, 100}); });
  frames(1);
  EXPECT_TRUE(field.Pressed);
  EXPECT_EQ(FixedTouchField::TouchDist, glm::vec2(0, 0));
  nextFrame([](engine::Input& in) { in.touchMoved(0, {130, 90}); });
  frames(1);
  EXPECT_EQ(FixedTouchField::TouchDist, glm::vec2(30, -10));
  frames(1);
  EXPECT_EQ(FixedTouchField::TouchDist, glm::vec2(0, 0));
  nextFrame([](engine::Input& in) { in.touchMoved(0, {125, 95}); });
  frames(1);
  EXPECT_EQ(FixedTouchField::TouchDist, glm::vec2(-5, 5));
  nextFrame([](engine::Input& in) { in.touchUp(0); });
  frames(2);
  EXPECT_FALSE(field.Pressed);
  EXPECT_EQ(FixedTouchField::TouchDist, glm::vec2(0, 0));

  // The mouse is pointer −1, outside the touch list: the area reads the pointer position.
  nextFrame([](engine::Input& in) {
    in.setPointerPosition({200, 200});
    in.keyDown(host::Key::Mouse0, engine::InputSource::Script);
  });
  frames(1);
  EXPECT_TRUE(field.Pressed);
  EXPECT_EQ(field.PointerId, -1);
  nextFrame([](engine::Input& in) { in.setPointerPosition({210, 205}); });
  frames(1);
  EXPECT_EQ(FixedTouchField::TouchDist, glm::vec2(10, 5));
  nextFrame([](engine::Input& in) { in.keyUp(host::Key::Mouse0, engine::InputSource::Script); });
  frames(2);
  EXPECT_FALSE(field.Pressed);
  EXPECT_EQ(FixedTouchField::TouchDist, glm::vec2(0, 0));
}

TEST_F(Look, CameraShakeOffsetsOnlyLeftAndDownThenPutsTheCameraBack) {
  start();
  frames(1);
  host::Object view = camera().object();
  const glm::vec3 home = motor().cameraStartingPosition;
  ASSERT_EQ(home, view.localPosition());

  motor().enableCameraShake = true;
  motor().startRoutine(motor().CameraShake(0.2f, 0.1f));
  bool moved = false;
  for (int i = 0; i < 8; ++i) {  // 0.16 s of the 0.2 s
    const glm::vec3 offset = view.localPosition() - home;
    EXPECT_TRUE(offset.x == 0.0f || offset.x == -0.1f) << offset.x;
    EXPECT_TRUE(offset.y == 0.0f || offset.y == -0.1f) << offset.y;
    EXPECT_EQ(offset.z, 0.0f);
    moved = moved || offset != glm::vec3(0.0f);
    frames(1);
  }
  EXPECT_TRUE(moved);
  frames(5);
  EXPECT_EQ(view.localPosition(), home);

  // Switched off, a shake ends at once and only puts the camera back.
  motor().enableCameraShake = false;
  view.setLocalPosition(home + glm::vec3(1, 1, 1));
  motor().startRoutine(motor().CameraShake(5.0f, 0.1f));
  EXPECT_EQ(view.localPosition(), home);
}

TEST_F(Look, RotateCameraTurnsTheViewThereSmoothly) {
  start();
  frames(1);
  motor().RotateCamera({-30, 90});
  frames(1);
  EXPECT_GT(bodyYaw(), 0.0f);
  EXPECT_LT(bodyYaw(), 90.0f);  // on its way
  frames(40);
  EXPECT_NEAR(bodyYaw(), 90.0f, 0.01f);
  EXPECT_NEAR(cameraPitch(), 30.0f, 0.01f);  // the target's pitch is input: −30 looks down
}

// Mouse motion no mouse could send (3e38 pixels a frame) turned the look's smoothing into NaN,
// which the view and the body then carried for good: the player could never move again. The
// engine holds such motion to its limit, so the view spins but stays a view.
TEST_F(Look, AnAbsurdMouseStepLeavesTheViewFiniteAndThePlayerWalking) {
  start();
  frames(5);
  mouseEveryFrame({3e38f, 3e38f});
  frames(3);
  mouseEveryFrame({-3e38f, 0});
  frames(3);
  mouseEveryFrame({0, 0});
  frames(60);
  const auto finite = [](glm::vec3 v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
  };
  EXPECT_TRUE(finite(motor().followAngles)) << motor().followAngles.y;
  EXPECT_TRUE(finite(camera().object().position()));
  EXPECT_TRUE(finite(camera().object().forward()));
  const glm::vec3 from = player().position();
  setAxis("Vertical", 1);
  frames(60);
  EXPECT_GT(glm::length(flat(player().position() - from)), 1.0f);
  EXPECT_TRUE(finite(camera().object().position()));
}

}  // namespace
}  // namespace motortest
