// The table of scene objects behind host::Object handles. Slots are reused; each reuse bumps the
// slot's generation so old handles stop resolving. Objects live in one of three realms: the
// scene (hooks run), a template's hidden prototype (never runs, never found), or a scene being
// loaded (built and wired, hooks not yet run).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "host/Object.h"

namespace host {
class Component;
}

namespace engine {

inline constexpr std::uint32_t kNoSlot = 0xffffffffu;

enum class Realm : std::uint8_t { Scene, Prototype, Loading };

struct ObjectData {
  std::uint32_t generation = 0;  // of the live object, or of the last one in this slot
  bool alive = false;
  Realm realm = Realm::Scene;
  bool activeSelf = true;
  bool activeInHierarchy = true;  // cached: activeSelf of this object and every parent
  bool keepAcrossLoads = false;
  bool removalQueued = false;
  std::string name;
  std::string tag = "Untagged";
  std::uint32_t parent = kNoSlot;
  std::vector<std::uint32_t> children;
  glm::vec3 localPosition{0.0f};
  glm::quat localRotation{1.0f, 0.0f, 0.0f, 0.0f};
  glm::vec3 localScale{1.0f};
  std::vector<host::Component*> components;

  // In play: alive, active along with every parent, and in the scene (not a template's
  // prototype, not a scene still loading). Only objects in play run hooks, move, sound, draw
  // or take pointer input.
  bool inPlay() const { return alive && activeInHierarchy && realm == Realm::Scene; }
};

// Euler angles in degrees (pitch x, yaw y, roll z; roll applied first, then pitch, then yaw).
glm::quat quatFromEuler(glm::vec3 degrees);
// The inverse, each angle in [0, 360).
glm::vec3 eulerFromQuat(glm::quat rotation);
// quatFromEuler({0, degrees, 0}) and eulerFromQuat(rotation).y, to the last bit, for less work:
// a walking agent turns about the vertical only, every frame.
glm::quat quatFromYaw(float degrees);
float yawFromQuat(glm::quat rotation);

class ObjectTable {
 public:
  // A new live object with no parent.
  host::Object create(std::string_view name, Realm realm);
  // nullptr for an empty or stale handle.
  ObjectData* find(host::Object object);
  const ObjectData* find(host::Object object) const;
  // Throws host::MissingReference for an empty or stale handle.
  ObjectData& get(host::Object object);
  ObjectData& slot(std::uint32_t index) { return slots_[index]; }
  const ObjectData& slot(std::uint32_t index) const { return slots_[index]; }
  host::Object handle(std::uint32_t index) const {
    return host::Object::fromSlot(index, slots_[index].generation);
  }
  std::size_t slotCount() const { return slots_.size(); }
  // Whether the object is in play (ObjectData::inPlay); false for an empty or stale handle.
  bool inPlay(host::Object object) const;
  // A component in play: alive and enabled, on an object in play.
  bool inPlay(const host::Component& component) const;

  // Root objects of every realm, in creation order.
  const std::vector<std::uint32_t>& roots() const { return roots_; }

  void setParent(host::Object object, host::Object parent, bool keepWorldPose);
  void setActive(host::Object object, bool active);
  // Frees the slot of one object (not its children); the caller has dealt with components.
  void release(std::uint32_t index);
  // The object and all its descendants, parents before children.
  void collectTree(std::uint32_t index, std::vector<std::uint32_t>& out) const;

  glm::mat4 worldMatrix(std::uint32_t index) const;
  glm::vec3 worldPosition(std::uint32_t index) const;
  glm::quat worldRotation(std::uint32_t index) const;
  void setWorldPosition(std::uint32_t index, glm::vec3 position);
  void setWorldRotation(std::uint32_t index, glm::quat rotation);

  // Depth-first over roots in order; the first match that is alive, in the scene realm and
  // active in hierarchy.
  host::Object findActiveByName(std::string_view name) const;
  host::Object findActiveByTag(std::string_view tag) const;

 private:
  void refreshActive(std::uint32_t index);
  template <class Match>
  host::Object findActive(const Match& match) const;
  std::vector<ObjectData> slots_;
  std::vector<std::uint32_t> freeSlots_;
  std::vector<std::uint32_t> roots_;
  mutable std::vector<std::uint32_t> searchStack_;
};

}  // namespace engine
