// The controller's head bob and footsteps, the last stage of its physics step. The body's measured
// speed drives a bob cycle: the head joint rises, dips and sways with it while the player walks,
// and a footstep sounds every half cycle, so faster walking gives quicker but longer strides. A
// landing spring, kicked by the jump in vertical speed when the body lands, dips the head and
// pitches the view for a moment. Footsteps come from one general list, or in the surface mode
// from the clip set of the ground under the player, matched by its physics material or its render
// material.
#include <algorithm>
#include <cmath>

#include <glm/gtc/constants.hpp>

#include "game/motor/PlayerMotor.h"
#include "game/shared/VectorMath.h"
#include "host/Random.h"

namespace game {

namespace {

constexpr float kSpringLimit = 0.3f;       // m either way
constexpr float kStillFlatSpeed = 0.1f;    // m/s: slower than this the bob fades out
constexpr float kFadeOutStep = 0.5f;       // of the bob's strength per physics step
constexpr float kLandPitchFactor = -5.5f;  // degrees of pitch per m of spring, × jumpLandIntensity
constexpr float kHeadFollowSpeed = 0.1f;   // m/s: a faster body pulls the head straight back
constexpr float kHeadMaxStep = 0.5f;       // m per physics step
constexpr float kHeadSmoothTime = 0.15f;   // s
constexpr float kStepSpacing = 0.5f;       // bob cycles between footsteps

}  // namespace

void PlayerMotor::headbob(float dt) {
  host::Rigidbody* body = fps_Rigidbody.get();
  if (!body) return;

  // 1. The body's measured velocity and its change in vertical speed.
  const glm::vec3 position = body->position();
  const glm::vec3 velocity = (position - previousPosition) / dt;
  const float verticalChange = velocity.y - previousVelocity.y;
  previousPosition = position;
  previousVelocity = velocity;

  // 2. The landing spring: a sudden stop of a fall drives it down.
  springVelocity =
      (springVelocity - verticalChange - springPosition * springElastic) * springDampen;
  springPosition =
      vecmath::clamp(springPosition + springVelocity * dt, -kSpringLimit, kSpringLimit);
  if (std::abs(springVelocity) < springVelocityThreshold &&
      std::abs(springPosition) < springPositionThreshold) {
    springVelocity = 0.0f;
    springPosition = 0.0f;
  }

  // 3. The bob cycle: longer strides at higher speed.
  const float flatSpeed = glm::length(glm::vec3(velocity.x, 0.0f, velocity.z));
  const float stride = 1.0f + flatSpeed * (2.0f * headbobFrequency / 10.0f);
  headbobCycle += (flatSpeed / stride) * (dt / headbobFrequency);

  // 4. Up-down and sideways phases.
  const float pi = glm::pi<float>();
  const float bob = std::sin(2.0f * pi * headbobCycle);
  const float sway = std::sin(pi * (2.0f * headbobCycle + 0.5f));

  // 5. The landing pitch; none while the body is being lifted up a step.
  float landPitch = 0.0f;
  if (!advanced.stairMiniHop)
    landPitch = jumpLandIntensity > 0.0f ? kLandPitchFactor * jumpLandIntensity * springPosition
                                         : -springPosition;

  // 6. The offsets, only on the ground.
  float xPos = 0.0f, yPos = 0.0f, roll = 0.0f;
  if (IsGrounded) {
    const float lift = 1.0f - (0.5f * bob + 1.0f);
    const float b = lift * lift;  // bob² / 4, never negative
    headbobFade = flatSpeed < kStillFlatSpeed
                      ? vecmath::moveTowards(headbobFade, 0.0f, kFadeOutStep)
                      : vecmath::moveTowards(headbobFade, 1.0f, dt);
    xPos = sway * headbobFade * (headbobSideMovement / -10.0f);
    yPos = springPosition * (jumpLandIntensity / 10.0f) +
           (1.0f + 0.3f * flatSpeed) * headbobFade * b * (headbobHeight / 10.0f);
    roll = headbobFade * sway * (headbobSwayAngle / 10.0f);
  }

  // 7. The head joint.
  if (!useHeadbob || !head) return;
  const host::CapsuleCollider* collider = capsule.get();
  const float rest = snapHeadjointToCapsul && collider
                         ? collider->height * 0.5f * head.localScale().y
                         : originalLocalPosition.y;
  const glm::vec3 target(originalLocalPosition.x + xPos, rest + yPos, originalLocalPosition.z);
  if (glm::length(body->velocity()) > kHeadFollowSpeed)
    head.setLocalPosition(vecmath::moveTowards(head.localPosition(), target, kHeadMaxStep));
  else
    head.setLocalPosition(
        vecmath::smoothDamp(head.localPosition(), target, miscRefVel, kHeadSmoothTime, dt));
  head.setLocalEulerAngles(glm::vec3(landPitch, 0.0f, roll));
}

void PlayerMotor::playClip(const host::Asset& clip) {
  host::AudioSource* source = audioSource.get();
  if (!source || clip.empty()) return;
  source->playOneShot(clip, Volume / 10.0f);
}

void PlayerMotor::playRandom(const std::vector<host::Asset>& clips) {
  if (clips.empty()) return;
  playClip(clips[std::size_t(host::random::range(0, int(clips.size())))]);
}

void PlayerMotor::footsteps() {
  const bool grounded = IsGrounded;
  if (fsmode == FSMode::Dynamic) {
    host::RaycastHit ground;
    if (host::physics::raycast(object().position(), glm::vec3(0.0f, -1.0f, 0.0f),
                               vecmath::kNoSpeedLimit, ground)) {
      chooseClipSet(ground);
      const std::vector<host::Asset>& clips = dynamicFootstep.currentClipSet;
      if (grounded && previousGrounded) {
        if (headbobCycle > nextStepTime) {
          nextStepTime = headbobCycle + kStepSpacing;
          playRandom(clips);
        }
      } else if (grounded) {
        playRandom(clips);
        nextStepTime = headbobCycle + kStepSpacing;
      } else if (previousGrounded) {
        playRandom(clips);
      }
      previousGrounded = grounded;
      return;
    }
    dynamicFootstep.currentClipSet = footStepSounds;
  }

  if (grounded && previousGrounded) {
    if (headbobCycle > nextStepTime) {
      nextStepTime = headbobCycle + kStepSpacing;
      playRandom(footStepSounds);
    }
  } else if (grounded) {
    playClip(landSound);
    nextStepTime = headbobCycle + kStepSpacing;
  } else if (previousGrounded) {
    playClip(jumpSound);
  }
  previousGrounded = grounded;
}

void PlayerMotor::chooseClipSet(const host::RaycastHit& ground) {
  DynamicFootStep& d = dynamicFootstep;
  struct Kind {
    const std::vector<host::PhysicsMaterial>* physics;
    const std::vector<host::Material>* render;
    const std::vector<host::Asset>* clips;
  };
  // The order the ground kinds are tried in.
  const Kind kinds[] = {
      {&d.woodPhysMat, &d.woodMat, &d.woodClipSet},
      {&d.grassPhysMat, &d.grassMat, &d.grassClipSet},
      {&d.metalAndGlassPhysMat, &d.metalAndGlassMat, &d.metalAndGlassClipSet},
      {&d.rockAndConcretePhysMat, &d.rockAndConcreteMat, &d.rockAndConcreteClipSet},
      {&d.dirtAndGravelPhysMat, &d.dirtAndGravelMat, &d.dirtAndGravelClipSet},
      {&d.mudPhysMat, &d.mudMat, &d.mudClipSet},
      {&d.customPhysMat, &d.customMat, &d.customClipSet},
  };

  auto contains = [](const auto& list, const auto& surface) {
    return std::find(list.begin(), list.end(), surface) != list.end();
  };

  if (d.materialMode == matMode::physicMaterial) {
    const host::PhysicsMaterial& surface = ground.collider->material;
    for (const Kind& kind : kinds) {
      if (!kind.physics->empty() && contains(*kind.physics, surface) && !kind.clips->empty()) {
        d.currentClipSet = *kind.clips;
        return;
      }
    }
  } else {
    // Ground without a mesh renderer keeps the clips of the last ground that had one.
    const host::MeshRenderer* renderer = ground.object.findComponent<host::MeshRenderer>();
    if (!renderer) return;
    const host::Material surface =
        renderer->materials.empty() ? host::Material{} : renderer->materials.front();
    for (const Kind& kind : kinds) {
      if (!kind.render->empty() && contains(*kind.render, surface) && !kind.clips->empty()) {
        d.currentClipSet = *kind.clips;
        return;
      }
    }
  }
  d.currentClipSet = footStepSounds;
}

}  // namespace game
