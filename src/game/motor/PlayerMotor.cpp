// The controller's set-up and its look. At creation it takes the body's parts and the speeds it
// will use; on its first frame it builds what the scene does not carry — the overlay with the
// crosshair and the stamina meter, the two friction materials, the head's rest position and the
// footstep source. The look step adds the look input (scaled down when the camera is zoomed in)
// to a target pitch and yaw, eases the shown angles toward it, pitches the camera and yaws the
// body. Yaw is kept within ±180 by shifting the target and the shown angles together, so the
// smoothing never turns the long way round.
#include "game/motor/PlayerMotor.h"

#include <algorithm>
#include <string_view>

#include "game/motor/FixedTouchField.h"
#include "game/shared/VectorMath.h"
#include "host/Application.h"
#include "host/Input.h"
#include "host/Random.h"
#include "host/Scene.h"
#include "host/Screen.h"
#include "host/Time.h"

namespace game {

namespace {

// The look input per pixel of touch drag.
constexpr float kTouchLookPerPixel = 0.25f;

// The objects of the overlay the controller builds.
constexpr std::string_view kOverlayName = "AutoCrosshair";
constexpr std::string_view kCrosshairName = "Crosshair";
constexpr std::string_view kMeterBackgroundName = "StaminaMeter";
constexpr std::string_view kMeterName = "Meter";

}  // namespace

void CrouchModifiers::fields(host::StructFields<CrouchModifiers>& f) {
  f("useCrouch", &CrouchModifiers::useCrouch)("toggleCrouch", &CrouchModifiers::toggleCrouch);
  f("crouchKey", &CrouchModifiers::crouchKey);
  f("crouchWalkSpeedMultiplier", &CrouchModifiers::crouchWalkSpeedMultiplier);
  f("crouchJumpPowerMultiplier", &CrouchModifiers::crouchJumpPowerMultiplier);
  f("crouchOverride", &CrouchModifiers::crouchOverride);
  // Whatever is set here gives way to the capsule's own height in onCreate when the body has a
  // capsule.
  f("colliderHeight", &CrouchModifiers::colliderHeight);
}

void AdvancedSettings::fields(host::StructFields<AdvancedSettings>& f) {
  f("gravityMultiplier", &AdvancedSettings::gravityMultiplier);
  f("zeroFrictionMaterial", &AdvancedSettings::zeroFrictionMaterial);
  f("highFrictionMaterial", &AdvancedSettings::highFrictionMaterial);
  f("_maxSlopeAngle", &AdvancedSettings::_maxSlopeAngle);
  f("maxStepHeight", &AdvancedSettings::maxStepHeight);
  f("stairMiniHop", &AdvancedSettings::stairMiniHop);
  f("lastKnownSlopeAngle", &AdvancedSettings::lastKnownSlopeAngle);
}

void DynamicFootStep::fields(host::StructFields<DynamicFootStep>& f) {
  using D = DynamicFootStep;
  f("materialMode", &D::materialMode);
  f("woodPhysMat", &D::woodPhysMat)("woodMat", &D::woodMat)("woodClipSet", &D::woodClipSet);
  f("metalAndGlassPhysMat", &D::metalAndGlassPhysMat)("metalAndGlassMat", &D::metalAndGlassMat);
  f("metalAndGlassClipSet", &D::metalAndGlassClipSet);
  f("grassPhysMat", &D::grassPhysMat)("grassMat", &D::grassMat)("grassClipSet", &D::grassClipSet);
  f("dirtAndGravelPhysMat", &D::dirtAndGravelPhysMat)("dirtAndGravelMat", &D::dirtAndGravelMat);
  f("dirtAndGravelClipSet", &D::dirtAndGravelClipSet);
  f("rockAndConcretePhysMat", &D::rockAndConcretePhysMat);
  f("rockAndConcreteMat", &D::rockAndConcreteMat);
  f("rockAndConcreteClipSet", &D::rockAndConcreteClipSet);
  f("mudPhysMat", &D::mudPhysMat)("mudMat", &D::mudMat)("mudClipSet", &D::mudClipSet);
  f("customPhysMat", &D::customPhysMat)("customMat", &D::customMat);
  f("customClipSet", &D::customClipSet);
  f("currentClipSet", &D::currentClipSet);
}

// Lists the settings only. The members under "Run-time state" in the header are left out and start
// from their defaults there or from onCreate and onFirstFrame.
void PlayerMotor::fields(host::Fields<PlayerMotor>& f) {
  using M = PlayerMotor;
  // Look.
  f("enableCameraMovement", &M::enableCameraMovement);
  f("mouseInputInversion", &M::mouseInputInversion);
  f("verticalRotationRange", &M::verticalRotationRange);
  f("fOVToMouseSensitivity", &M::fOVToMouseSensitivity);
  f("cameraSmoothing", &M::cameraSmoothing)("lockAndHideCursor", &M::lockAndHideCursor);
  f("playerCamera", &M::playerCamera)("enableCameraShake", &M::enableCameraShake);
  f("autoCrosshair", &M::autoCrosshair)("drawStaminaMeter", &M::drawStaminaMeter);
  f("Crosshair", &M::Crosshair);
  // Movement and stamina.
  f("playerCanMove", &M::playerCanMove)("walkByDefault", &M::walkByDefault);
  f("walkSpeed", &M::walkSpeed)("sprintKey", &M::sprintKey)("sprintSpeed", &M::sprintSpeed);
  f("jumpPower", &M::jumpPower)("canJump", &M::canJump)("canHoldJump", &M::canHoldJump);
  f("useStamina", &M::useStamina)("staminaDepletionSpeed", &M::staminaDepletionSpeed);
  f("staminaLevel", &M::staminaLevel);
  f("_crouchModifiers", &M::_crouchModifiers)("advanced", &M::advanced);
  // Head bob and sound.
  f("useHeadbob", &M::useHeadbob)("head", &M::head);
  f("snapHeadjointToCapsul", &M::snapHeadjointToCapsul);
  f("headbobFrequency", &M::headbobFrequency)("headbobSwayAngle", &M::headbobSwayAngle);
  f("headbobHeight", &M::headbobHeight)("headbobSideMovement", &M::headbobSideMovement);
  f("jumpLandIntensity", &M::jumpLandIntensity)("springElastic", &M::springElastic);
  f("springDampen", &M::springDampen);
  f("springVelocityThreshold", &M::springVelocityThreshold);
  f("springPositionThreshold", &M::springPositionThreshold);
  // onFirstFrame replaces audioSource with the source on the body itself, whatever was bound here.
  f("audioSource", &M::audioSource)("Volume", &M::Volume);
  f("jumpSound", &M::jumpSound)("landSound", &M::landSound);
  f("footStepSounds", &M::footStepSounds)("fsmode", &M::fsmode);
  f("dynamicFootstep", &M::dynamicFootstep);
}

void registerMotor(host::Registry& registry) {
  registry.component<PlayerMotor>("PlayerMotor");
  registry.component<FixedTouchField>("FixedTouchField");
}

// ---- Set-up

void PlayerMotor::onCreate() {
  const host::Object self = object();
  // The look angles start at zero and are offsets from this rotation, so the body keeps the yaw it
  // was placed with. The x part serves as the base of the camera's pitch.
  originalRotation = self.localEulerAngles();
  walkSpeedInternal = walkSpeed;
  sprintSpeedInternal = sprintSpeed;
  jumpPowerInternal = jumpPower;
  // Either part may be absent; the reference is then empty, which is why the set-up below tests
  // both before reading them.
  capsule = host::Ref<host::CapsuleCollider>(self.findComponent<host::CapsuleCollider>());
  fps_Rigidbody = host::Ref<host::Rigidbody>(self.findComponent<host::Rigidbody>());
  isCrouching = false;
  IsGrounded = true;
  // Read while the body still stands: once crouching has shrunk the capsule, its height no longer
  // tells the standing one.
  if (capsule) _crouchModifiers.colliderHeight = capsule->height;
}

void PlayerMotor::onFirstFrame() {
  host::Object self = object();
  host::Camera* camera = playerCamera.get();
  if (autoCrosshair || drawStaminaMeter) buildOverlay(camera ? camera->object() : host::Object());
  // The rest position CameraShake moves around and returns to, so it has to be read before a shake
  // displaces the camera.
  if (camera) cameraStartingPosition = camera->object().localPosition();
  if (lockAndHideCursor) {
    host::cursor::setLocked(true);
    host::cursor::setVisible(false);
  }
  // The unzoomed view that lookStep compares the current one with. Without a camera it keeps its
  // old value and lookStep uses that same value for both, so the zoom term is zero.
  if (camera) baseCamFOV = camera->fieldOfView;
  staminaInternal = staminaLevel;

  // Both materials are reset before being filled in, so values set in the scene do not carry over.
  // Zero friction combines by minimum, so it wins against rough ground; full friction combines by
  // maximum, so it holds even on slippery ground.
  host::PhysicsMaterial& zero = advanced.zeroFrictionMaterial;
  zero = host::PhysicsMaterial{};
  zero.name = "Zero_Friction";
  zero.dynamicFriction = zero.staticFriction = 0.0f;
  zero.frictionCombine = host::Combine::Minimum;
  zero.bounceCombine = host::Combine::Minimum;
  host::PhysicsMaterial& high = advanced.highFrictionMaterial;
  high = host::PhysicsMaterial{};
  high.name = "Max_Friction";
  high.dynamicFriction = high.staticFriction = 1.0f;
  high.frictionCombine = host::Combine::Maximum;
  high.bounceCombine = host::Combine::Average;

  if (head) {
    originalLocalPosition = head.localPosition();
    // Replaces only the height of the rest position and does not move the head here. A capsule 2 m
    // high and a head scaled 0.8 in y give 2 × 0.5 × 0.8 = 0.8 m.
    if (snapHeadjointToCapsul && capsule)
      originalLocalPosition.y = capsule->height * 0.5f * head.localScale().y;
  }

  host::AudioSource* source = self.findComponent<host::AudioSource>();
  if (!source) source = &self.addComponent<host::AudioSource>();
  audioSource = host::Ref<host::AudioSource>(source);

  // Without this the record would start at the world origin instead of where the body stands.
  if (fps_Rigidbody) previousPosition = fps_Rigidbody->position();
}

// The overlay canvas under the camera, with the crosshair in the middle and the stamina meter
// at the bottom; the meter starts invisible and fades in when sprinting starts.
void PlayerMotor::buildOverlay(host::Object camera) {
  host::Object canvas = host::scene::create(kOverlayName);
  canvas.addComponent<host::Canvas>().pixelPerfect = true;
  canvas.addComponent<host::CanvasScaler>().uiScaleMode = host::ScaleMode::ScaleWithScreenSize;
  if (camera) canvas.setParent(camera);
  canvas.setPosition(glm::vec3(0.0f));

  if (autoCrosshair) {
    host::Object cross = host::scene::create(kCrosshairName, canvas);
    cross.addComponent<host::Image>().source = Crosshair;
    host::RectTransform& rect = host::ui::rectOf(cross);
    // Both anchors on one point make the size below a fixed one that does not stretch with the
    // canvas.
    rect.anchorMin = rect.anchorMax = glm::vec2(0.5f);
    rect.setSize(glm::vec2(25.0f, 25.0f));
    rect.setAnchoredPosition(glm::vec2(0.0f));
  }

  if (drawStaminaMeter) {
    host::Object background = host::scene::create(kMeterBackgroundName, canvas);
    host::Image& bg = background.addComponent<host::Image>();
    bg.color = host::Color(0.0f);
    host::RectTransform& bgRect = host::ui::rectOf(background);
    bgRect.anchorMin = bgRect.anchorMax = glm::vec2(0.5f, 0.0f);
    bgRect.setSize(glm::vec2(250.0f, 6.0f));
    bgRect.setAnchoredPosition(glm::vec2(0.0f, 15.0f));

    // The bar is a child of its background, centred on it and of the same size, so at full size it
    // covers the background exactly.
    host::Object meter = host::scene::create(kMeterName, background);
    host::Image& bar = meter.addComponent<host::Image>();
    bar.color = host::Color(0.0f);
    host::RectTransform& barRect = host::ui::rectOf(meter);
    barRect.anchorMin = barRect.anchorMax = glm::vec2(0.5f);
    barRect.setSize(glm::vec2(250.0f, 6.0f));
    barRect.setAnchoredPosition(glm::vec2(0.0f));

    // Filled in only on this branch; with drawStaminaMeter off this function leaves both
    // references empty.
    StaminaMeterBG = host::Ref<host::Image>(bg);
    StaminaMeter = host::Ref<host::Image>(bar);
  }
}

// ---- Every frame

void PlayerMotor::onFrame() {
  // Switching the look off leaves its angles as they are, and a target set by RotateCamera waits
  // until it is on again. Jump and crouch are read either way.
  if (enableCameraMovement) lookStep();
  readJumpAndCrouch();
}

void PlayerMotor::lookStep() {
  host::Camera* camera = playerCamera.get();
  // Without a camera there is no zoom to account for.
  const float fov = camera ? camera->fieldOfView : baseCamFOV;

  glm::vec2 look{0.0f};  // x turns, y pitches
  if (host::application::isMobilePlatform()) {
    // A drag of 8 pixels counts as 2 units of look input. The inversion setting is not applied on
    // this branch.
    look = FixedTouchField::TouchDist * kTouchLookPerPixel;
  } else {
    look.y = host::input::axis(host::input::kMouseY);
    look.x = host::input::axis(host::input::kMouseX);
    if (mouseInputInversion == InvertMouseInput::Y || mouseInputInversion == InvertMouseInput::Both)
      look.y = -look.y;
    if (mouseInputInversion == InvertMouseInput::X || mouseInputInversion == InvertMouseInput::Both)
      look.x = -look.x;
  }

  // Shifting both angles keeps the distance still to turn: target 181 and shown 175 become −179
  // and −185, still 6 apart. The test sees the target before this frame's input is added, so the
  // target may lie beyond ±180 until the next frame.
  if (targetAngles.y > 180.0f) {
    targetAngles.y -= 360.0f;
    followAngles.y -= 360.0f;
  } else if (targetAngles.y < -180.0f) {
    targetAngles.y += 360.0f;
    followAngles.y += 360.0f;
  }
  // The clamp below normally keeps pitch far inside this limit, so the shift matters mainly after
  // RotateCamera. A pitch of 270 becomes −90 and, with a range of 170 and no input, is then
  // clamped to −85.
  if (targetAngles.x > 180.0f) {
    targetAngles.x -= 360.0f;
    followAngles.x -= 360.0f;
  } else if (targetAngles.x < -180.0f) {
    targetAngles.x += 360.0f;
    followAngles.x += 360.0f;
  }

  // Zooming in slows the look; a large enough zoom stops or reverses it, which is left as is.
  const float sensitivity = mouseSensitivity - (baseCamFOV - fov) * fOVToMouseSensitivity / 6.0f;
  // With a mouse sensitivity of 10, a base view of 60 degrees and a zoom factor of 1, narrowing
  // the view to 30 leaves 10 − 30 / 6 = 5 degrees per unit of input.
  targetAngles.y += look.x * sensitivity;
  targetAngles.x += look.y * sensitivity;
  const float halfRange = verticalRotationRange * 0.5f;
  // The target is limited, not just the shown angle, so input past the limit is dropped at once
  // and moving back takes effect without first unwinding the excess.
  targetAngles.x = vecmath::clamp(targetAngles.x, -halfRange, halfRange);

  // The default smoothing of 5 gives a smooth time of 0.05 s. followVelocity carries the motion
  // from frame to frame, so resetting it in between would make the view jerk.
  followAngles = vecmath::smoothDamp(followAngles, targetAngles, followVelocity,
                                     cameraSmoothing / 100.0f, host::time::frameTime());

  // Pitch is subtracted, so a positive target lowers the camera's x angle. Its y and z are written
  // as zero on each look step, so a turn or roll given to the camera elsewhere does not last.
  if (camera)
    camera->object().setLocalEulerAngles(
        glm::vec3(originalRotation.x - followAngles.x, 0.0f, 0.0f));
  // Only yaw goes to the body; its x and z are zeroed here, which keeps it upright.
  object().setLocalEulerAngles(glm::vec3(0.0f, followAngles.y + originalRotation.y, 0.0f));
}

// ---- Operations

void PlayerMotor::RotateCamera(glm::vec2 Rotation) {
  // Replaces the target and leaves the shown angles to catch up. Yaw counts from the body's yaw at
  // creation: a target of 90 on a body placed at 30 ends at 120. The look step takes off one full
  // turn a frame at most, so 900 becomes 540 and then 180.
  targetAngles = glm::vec3(Rotation.x, Rotation.y, 0.0f);
}

host::Routine PlayerMotor::CameraShake(float Duration, float Magnitude) {
  float elapsed = 0.0f;
  // Clearing enableCameraShake ends a running shake at its next pass. If it is off from the start,
  // the loop is skipped and the camera is only put back.
  while (elapsed < Duration && enableCameraShake) {
    // The camera is looked up again on each pass, because it may have gone during the wait.
    if (host::Camera* camera = playerCamera.get()) {
      // Whole numbers −1 or 0: the shake only ever pushes left and down.
      const float a = float(host::random::range(-1, 1));
      const float b = float(host::random::range(-1, 1));
      // A Magnitude of 0.2 puts the target at the rest position or 0.2 m off it along −x, −y or
      // both.
      const glm::vec3 target = cameraStartingPosition + glm::vec3(a, b, 0.0f) * Magnitude;
      host::Object view = camera->object();
      // The step allowed is longer than the widest gap between two targets, the diagonal of about
      // 1.41 × Magnitude, so a camera already within the shake's square reaches its target in one
      // move.
      view.setLocalPosition(vecmath::moveTowards(view.localPosition(), target, 2.0f * Magnitude));
    }
    co_await host::waitRealSeconds(0.001f);
    // Adds one frame's time per pass, so the total matches Duration when each pass spans one
    // frame: at 60 frames a second, 0.5 s takes about 30 passes.
    elapsed += host::time::frameTime();
  }
  if (host::Camera* camera = playerCamera.get())
    camera->object().setLocalPosition(cameraStartingPosition);
}

}  // namespace game
