// The physics world on Bullet, as an engine service. Bodies and colliders join when their
// components are created and leave with their objects. Before each world step the world reads
// what game code may have changed — object poses, body settings, collider sizes, enabled flags —
// and applies the forces added since the last step; after it, dynamic bodies write their poses
// back to their objects and contacts are collected, then delivered once the step is over, where
// removing objects is safe.
#pragma once

#include <cstdint>
#include <memory>
#include <unordered_set>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/core/Engine.h"
#include "host/Physics.h"
#include "host/Registry.h"

namespace engine {

// Registers Rigidbody, BoxCollider, CapsuleCollider, SphereCollider and MeshCollider.
void registerPhysicsKinds(host::Registry& registry);

struct PhysicsPose {
  glm::vec3 position{0.0f};
  glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
};

class PhysicsWorld : public Service {
 public:
  static constexpr ServiceSlot kSlot = ServiceSlot::Physics;

  explicit PhysicsWorld(Engine& engine);
  ~PhysicsWorld() override;

  // Called by the components when they are created.
  void addBody(host::Rigidbody& body);
  void addCollider(host::Collider& collider);

  bool raycast(glm::vec3 origin, glm::vec3 direction, float maxDistance, host::RaycastHit& hit);
  void ignoreCollision(const host::Collider& a, const host::Collider& b, bool ignore);

  glm::vec3 velocity(const host::Rigidbody& body) const;
  void setVelocity(host::Rigidbody& body, glm::vec3 velocity);
  glm::vec3 angularVelocity(const host::Rigidbody& body) const;
  void setAngularVelocity(host::Rigidbody& body, glm::vec3 velocity);
  glm::vec3 position(const host::Rigidbody& body) const;
  host::Ref<host::Rigidbody> attachedBody(const host::Collider& collider) const;

  // The poses of every interpolated body between its last two steps (alpha 0: the older, 1:
  // the newer), for the renderer to draw slow time smoothly. `out` is cleared first.
  void interpolatedPoses(float alpha, std::vector<std::pair<host::Object, PhysicsPose>>& out) const;

  // Counts for tests and benchmarks.
  std::size_t bodyCount() const;
  std::size_t colliderCount() const;

  // Service.
  void stepWorld(float step) override;
  void reportContacts() override;
  void objectRemoved(host::Object object) override;
  void sceneLoaded() override;

  struct Impl;
  Impl* impl() const { return impl_.get(); }

 private:
  Engine& engine_;
  std::unique_ptr<Impl> impl_;
};

}  // namespace engine
