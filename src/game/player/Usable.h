// What the player's view finds usable: the ray the look-at prompts cast from one unit in front of
// the camera, and what a press of fire does to an object by its tag. The on-screen fire button's
// caption and the desktop and gamepad prompt both name their words from this one list.
#pragma once

#include <cstdint>

#include "game/shared/Names.h"
#include "host/Object.h"
#include "host/Physics.h"
#include "host/Render.h"

namespace game::usable {

inline constexpr float kRayStart = 1.0f;     // m in front of the camera where the rays begin
inline constexpr float kPromptReach = 6.0f;  // m, the prompt ray's length (the pick-up ray's too)

// What a press of fire does to an object with an empty hand.
enum class Use : std::uint8_t { None, Buy, PickUp, Heal, Touch, Eat };

// Any time the physics world is up. The first collider along the view within `reach`, starting
// kRayStart in front of the camera; false when there is none.
inline bool castViewRay(const host::Camera& camera, float reach, host::RaycastHit& hit) {
  const host::Object view = camera.object();
  const glm::vec3 forward = view.forward();
  return host::physics::raycast(view.position() + kRayStart * forward, forward, reach, hit);
}

// Any time. What fire does to the object by its tag; None for nothing usable.
inline Use useOf(const host::Object& seen) {
  const std::string& tag = seen.tag();
  if (tag == tags::kBuy) return Use::Buy;
  if (tag == tags::kItem || tag == tags::kGun || tag == tags::kMelee || tag == tags::kKurkkumopo ||
      tag == tags::kMoney)
    return Use::PickUp;
  if (tag == tags::kHp) return Use::Heal;
  if (tag == tags::kPlaySound) return Use::Touch;
  if (tag == tags::kSieni) return Use::Eat;
  return Use::None;
}

}  // namespace game::usable
