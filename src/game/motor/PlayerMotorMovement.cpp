// The controller's movement. Movement is velocity-driven: every physics step the body's velocity
// is replaced by a move vector from the body's facing, the movement axes of the previous step and
// the body's own vertical speed, so gravity, collisions and falls still come from the simulation.
// Around that step sit stamina (sprinting spends it, anything else refills it), step climbing (a
// riser in front of the feet with room above it lifts the body at once), the friction swap that
// keeps a player standing still on a slope from sliding, extra gravity, and the crouch height.
// Ground contact is judged from the points of continuing contacts: a point low on the capsule
// means the player stands on something. The jump itself is read per frame and written straight
// into the body's velocity.
#include <algorithm>
#include <cmath>

#include "game/motor/PlayerMotor.h"
#include "game/shared/Names.h"
#include "game/shared/VectorMath.h"
#include "host/Application.h"
#include "host/Input.h"
#include "host/Time.h"

namespace game {

namespace {

constexpr glm::vec3 kUp{0.0f, 1.0f, 0.0f};
constexpr float kStillSpeed = 0.01f;  // m/s: slower than this along an axis counts as not moving
// Rate the meter's colours fade, as a distance in RGBA per physics step.
constexpr float kMeterFadeStep = 0.15f;
const host::Color kMeterBackgroundShown{0.0f, 0.0f, 0.0f, 0.5f};
const host::Color kMeterBarShown{1.0f, 1.0f, 1.0f, 1.0f};
const host::Color kMeterBackgroundHidden{0.0f, 0.0f, 0.0f, 0.0f};
const host::Color kMeterBarHidden{1.0f, 1.0f, 1.0f, 0.0f};
constexpr float kMeterWidth = 250.0f;  // canvas units
constexpr float kCrouchRate = 5.0f;    // m/s the capsule height changes at
constexpr float kCrouchHeightDivisor = 1.5f;
constexpr float kRiserAngle = 88.0f;         // degrees from straight up: a wall or a step's riser
constexpr float kStepLift = 1.2f;            // × maxStepHeight
constexpr float kFootProbeLift = 0.01f;      // m above the capsule's bottom
constexpr float kFootProbeReach = 0.15f;     // m beyond the radius
constexpr float kStepProbeReach = 0.25f;     // m beyond the radius
constexpr float kGroundPointDepth = 0.199f;  // m below the lower sphere's centre level
constexpr float kRisingSpeed = 0.1f;         // m/s upward: still leaving the ground

// True while the key is down; the default key also answers to its input name, so a gamepad or a
// scripted run that holds the name counts the same.
bool keyOrNameHeld(host::Key key, host::Key defaultKey, const host::input::Name& name) {
  return host::input::keyHeld(key) || (key == defaultKey && host::input::held(name));
}

bool keyOrNamePressed(host::Key key, host::Key defaultKey, const host::input::Name& name) {
  return host::input::keyPressed(key) || (key == defaultKey && host::input::pressed(name));
}

// The value at `angle` of a curve through the keys (time, value) with flat tangents, held at the
// first and last values outside them. Keys are in rising time.
float flatCurve(const glm::vec2* keys, int count, float angle) {
  if (angle <= keys[0].x) return keys[0].y;
  for (int i = 0; i + 1 < count; ++i) {
    const glm::vec2 a = keys[i], b = keys[i + 1];
    if (angle > b.x) continue;
    if (b.x <= a.x) return b.y;
    const float t = (angle - a.x) / (b.x - a.x);
    return a.y + (b.y - a.y) * (3.0f * t * t - 2.0f * t * t * t);
  }
  return keys[count - 1].y;
}

}  // namespace

bool PlayerMotor::sprintKeyHeld() const {
  return keyOrNameHeld(sprintKey, host::Key::LeftShift, host::input::kSprint);
}

// ---- Every frame, after the look

void PlayerMotor::readJumpAndCrouch() {
  didJump = canJump && (canHoldJump ? host::input::held(host::input::kJump)
                                    : host::input::pressed(host::input::kJump));
  host::Rigidbody* body = fps_Rigidbody.get();
  yVelocity = body ? body->velocity().y : 0.0f;
  if (IsGrounded && didJump && jumpPowerInternal > 0.0f) {
    yVelocity += jumpPowerInternal;
    IsGrounded = false;
    didJump = false;
    // The horizontal speed is dropped at take-off; the next physics step builds it again.
    if (playerCanMove && body) body->setVelocity(glm::vec3(0.0f, yVelocity, 0.0f));
  }

  if (_crouchModifiers.useCrouch) {
    const host::Key key = _crouchModifiers.crouchKey;
    if (_crouchModifiers.toggleCrouch) {
      if (keyOrNamePressed(key, host::Key::LeftControl, host::input::kCrouch))
        isCrouching = !isCrouching || _crouchModifiers.crouchOverride;
    } else {
      isCrouching = _crouchModifiers.crouchOverride ||
                    keyOrNameHeld(key, host::Key::LeftControl, host::input::kCrouch);
    }
  }
}

// ---- Every physics step

void PlayerMotor::onPhysicsStep() {
  const float dt = host::time::physicsStep();
  host::Rigidbody* body = fps_Rigidbody.get();
  host::CapsuleCollider* collider = capsule.get();
  host::Object self = object();

  // 1. Sprint and stamina.
  sprintAndStamina(dt);

  // 2. Speed.
  if (walkByDefault)
    speed = isCrouching ? walkSpeedInternal : isSprinting ? sprintSpeedInternal : walkSpeedInternal;
  else
    speed = isSprinting ? walkSpeedInternal : sprintSpeedInternal;

  // 3. Ground-normal probe from the centre of the capsule's lower sphere.
  if (advanced._maxSlopeAngle > 0.0f && collider) {
    const float drop = collider->height * 0.5f * self.localScale().y - collider->radius;
    const glm::vec3 origin = self.position() - glm::vec3(0.0f, drop, 0.0f);
    host::RaycastHit hit;
    if (!host::physics::raycast(origin, -kUp, 4.0f * collider->radius, hit)) hit = {};
    advanced.surfaceAngleCheck = hit;
  }

  // 4. The move vector, from the axes of the previous step; sideways is always walking speed.
  const float verticalSpeed = body ? body->velocity().y : 0.0f;
  const glm::vec3 move = self.forward() * inputXY.y * speed +
                         self.right() * inputXY.x * walkSpeedInternal + self.up() * verticalSpeed;

  // 5. Step climbing.
  if (advanced.maxStepHeight > 0.0f && collider) climbStep(move);

  // 6. Movement input; any of it brings time back to normal speed.
  const bool mobile = host::application::isMobilePlatform();
  horizontalInput =
      host::input::axis(mobile ? inputs::kMobileHorizontal : host::input::kHorizontal);
  verticalInput = host::input::axis(mobile ? inputs::kMobileVertical : host::input::kVertical);
  if (horizontalInput != 0.0f || verticalInput != 0.0f) host::time::setTimeScale(1.0f);
  inputXY = glm::vec2(horizontalInput, verticalInput);
  if (glm::length(inputXY) > 1.0f) inputXY = glm::normalize(inputXY);

  if (body) {
    // 7. Velocity.
    body->setVelocity(playerCanMove ? move : glm::vec3(0.0f));
  }

  // 8. Friction: standing still on the ground must not slide.
  if (collider)
    collider->material = glm::length(inputXY) > 0.0f || !IsGrounded ? advanced.zeroFrictionMaterial
                                                                    : advanced.highFrictionMaterial;

  // 9. Extra gravity, as a plain force (not scaled by the mass).
  if (body && advanced.gravityMultiplier != 1.0f)
    body->addForce(host::physics::gravity() * (advanced.gravityMultiplier - 1.0f));

  // 10. Crouch height and the speeds it scales.
  if (_crouchModifiers.useCrouch) {
    const float standing = _crouchModifiers.colliderHeight;
    if (isCrouching) {
      if (collider)
        collider->height = vecmath::moveTowards(collider->height, standing / kCrouchHeightDivisor,
                                                kCrouchRate * dt);
      walkSpeedInternal = walkSpeed * _crouchModifiers.crouchWalkSpeedMultiplier;
      jumpPowerInternal = jumpPower * _crouchModifiers.crouchJumpPowerMultiplier;
    } else {
      if (collider)
        collider->height = vecmath::moveTowards(collider->height, standing, kCrouchRate * dt);
      walkSpeedInternal = walkSpeed;
      sprintSpeedInternal = sprintSpeed;
      jumpPowerInternal = jumpPower;
    }
  }

  // 11. Head bob and footsteps.
  if (useHeadbob || fsmode == FSMode::Dynamic) headbob(dt);
  footsteps();
}

void PlayerMotor::sprintAndStamina(float dt) {
  const bool keyHeld = sprintKeyHeld();
  if (!useStamina) {
    isSprinting = keyHeld;
    return;
  }
  const host::Rigidbody* body = fps_Rigidbody.get();
  const glm::vec3 velocity = body ? body->velocity() : glm::vec3(0.0f);
  const bool movingFlat = std::abs(velocity.x) > kStillSpeed || std::abs(velocity.z) > kStillSpeed;
  isSprinting = keyHeld && !isCrouching && staminaInternal > 0.0f && movingFlat;
  if (isSprinting) {
    staminaInternal -= 2.0f * staminaDepletionSpeed * dt;
    if (drawStaminaMeter && StaminaMeter && StaminaMeterBG) {
      StaminaMeterBG->color =
          vecmath::moveTowards(StaminaMeterBG->color, kMeterBackgroundShown, kMeterFadeStep);
      StaminaMeter->color =
          vecmath::moveTowards(StaminaMeter->color, kMeterBarShown, kMeterFadeStep);
    }
  } else if (staminaInternal < staminaLevel &&
             (!keyHeld || std::abs(velocity.x) < kStillSpeed ||
              std::abs(velocity.z) < kStillSpeed || isCrouching)) {
    staminaInternal += staminaDepletionSpeed * dt;
  }
  if (drawStaminaMeter) driveStaminaMeter(dt);
  staminaInternal = vecmath::clamp(staminaInternal, 0.0f, staminaLevel);
}

void PlayerMotor::driveStaminaMeter(float dt) {
  host::Image* bar = StaminaMeter.get();
  host::Image* background = StaminaMeterBG.get();
  if (!bar || !background) return;
  if (staminaInternal == staminaLevel) {
    background->color =
        vecmath::moveTowards(background->color, kMeterBackgroundHidden, kMeterFadeStep);
    bar->color = vecmath::moveTowards(bar->color, kMeterBarHidden, kMeterFadeStep);
  }
  host::Object barObject = bar->object();
  const float full = background->object().localScale().x;
  const float wanted = staminaLevel != 0.0f ? staminaInternal / staminaLevel * full : 0.0f;
  float scale = vecmath::smoothDamp(barObject.localScale().x, wanted, smoothRef, dt, dt, 1.0f);
  scale = vecmath::clamp(scale, 0.001f, full);
  barObject.setLocalScale(glm::vec3(scale, 1.0f, 1.0f));
  // Widgets here are drawn unscaled, so the bar's width carries its scale as well.
  host::RectTransform& rect = host::ui::rectOf(barObject);
  rect.setSize(glm::vec2(kMeterWidth * scale, rect.sizeDelta.y));
}

void PlayerMotor::climbStep(glm::vec3 move) {
  const host::CapsuleCollider& collider = *capsule;
  host::Object self = object();
  const glm::vec3 p = self.position();
  const float bottom = p.y - collider.height * 0.5f * self.localScale().y;
  host::RaycastHit riser;
  if (!host::physics::raycast(glm::vec3(p.x, bottom + kFootProbeLift, p.z), move,
                              collider.radius + kFootProbeReach, riser))
    return;
  if (vecmath::angleBetween(riser.normal, kUp) <= kRiserAngle) return;
  host::RaycastHit above;
  if (host::physics::raycast(glm::vec3(p.x, bottom + advanced.maxStepHeight, p.z), move,
                             collider.radius + kStepProbeReach, above))
    return;
  advanced.stairMiniHop = true;
  self.setPosition(p + glm::vec3(0.0f, kStepLift * advanced.maxStepHeight, 0.0f));
}

// ---- Ground detection

void PlayerMotor::onContactStay(const host::Contact& contact) {
  const host::CapsuleCollider* collider = capsule.get();
  if (!collider) return;
  const host::Rigidbody* body = fps_Rigidbody.get();
  // Still rising from a jump: brushing past something does not land the player.
  if (!IsGrounded && body && body->velocity().y >= kRisingSpeed) return;
  IsGrounded = false;
  const float lowest = object().position().y - (collider->radius + kGroundPointDepth);
  for (const host::ContactPoint& point : contact.points) {
    if (point.point.y < lowest) {
      IsGrounded = true;
      advanced.stairMiniHop = false;
    }
  }
}

// ---- Slope

float PlayerMotor::SlopeCheck() {
  advanced.lastKnownSlopeAngle = vecmath::angleBetween(advanced.surfaceAngleCheck.normal, kUp);
  const float limit = advanced._maxSlopeAngle;
  glm::vec2 keys[4] = {{-90.0f, 1.0f}, {0.0f, 1.0f}, {limit, 0.0f}, {90.0f, 0.0f}};
  // Keys in rising time, as a curve keeps them whatever the limit is.
  std::stable_sort(keys, keys + 4, [](glm::vec2 a, glm::vec2 b) { return a.x < b.x; });
  return flatCurve(keys, 4, advanced.lastKnownSlopeAngle);
}

}  // namespace game
