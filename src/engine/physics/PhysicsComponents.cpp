// The physics components' fields, their joining the world, and host::physics for game code.
#include <algorithm>

#include "engine/core/FiniteGuard.h"
#include "engine/physics/PhysicsWorld.h"
#include "host/Physics.h"

namespace host {

// Hands calls on colliders and rigidbodies to the running PhysicsWorld, looked up afresh each
// time. With no world running, changes are dropped and queries give a neutral answer: zero
// velocity, no body, no hit. Forces instead gather in the component until syncBodies takes them at
// the next step. The combine functions settle friction and bounce where two materials touch.
float combine(float a, float b, Combine mode) {
  switch (mode) {
    case Combine::Minimum:
      return std::min(a, b);
    case Combine::Multiply:
      return a * b;
    case Combine::Maximum:
      return std::max(a, b);
    case Combine::Average:
      break;
  }
  return (a + b) * 0.5f;
}

// Symmetric, so it does not matter which collider comes first. Average with Multiply gives
// Multiply: frictions 0.5 and 0.4 then combine to 0.2.
Combine combineMode(Combine a, Combine b) {
  // The enumeration's order is the priority: Maximum over Multiply over Minimum over Average.
  return static_cast<Combine>(std::max(static_cast<int>(a), static_cast<int>(b)));
}

namespace {
template <class T>
void colliderFields(Fields<T>& f) {
  f("isTrigger", &Collider::isTrigger)("material", &Collider::material);
}
}  // namespace

void BoxCollider::fields(Fields<BoxCollider>& f) {
  colliderFields(f);
  f("size", &BoxCollider::size)("center", &BoxCollider::center);
}

void CapsuleCollider::fields(Fields<CapsuleCollider>& f) {
  colliderFields(f);
  f("radius", &CapsuleCollider::radius)("height", &CapsuleCollider::height);
  f("center", &CapsuleCollider::center);
}

void SphereCollider::fields(Fields<SphereCollider>& f) {
  colliderFields(f);
  f("radius", &SphereCollider::radius)("center", &SphereCollider::center);
}

void MeshCollider::fields(Fields<MeshCollider>& f) {
  colliderFields(f);
  f("mesh", &MeshCollider::mesh);
}

void Rigidbody::fields(Fields<Rigidbody>& f) {
  f("mass", &Rigidbody::mass)("drag", &Rigidbody::drag)("angularDrag", &Rigidbody::angularDrag);
  f("useGravity", &Rigidbody::useGravity)("isKinematic", &Rigidbody::isKinematic);
  f("interpolate", &Rigidbody::interpolate)("constraints", &Rigidbody::constraints);
  // Both flags are or-ed onto constraints when applied, so clearing one does not free an axis that
  // constraints still holds.
  f("freezePosition", &Rigidbody::freezePosition)("freezeRotation", &Rigidbody::freezeRotation);
}

// Only a slot is taken here; the shape is made at the next sync, from the fields as they are then.
void Collider::onCreate() {
  if (auto* world = engine::runningService<engine::PhysicsWorld>()) world->addCollider(*this);
}

void Rigidbody::onCreate() {
  if (auto* world = engine::runningService<engine::PhysicsWorld>()) world->addBody(*this);
}

// Once active in the world, a trigger or mesh collider has no body, even under a Rigidbody.
Ref<Rigidbody> Collider::attachedBody() const {
  auto* world = engine::runningService<engine::PhysicsWorld>();
  return world ? world->attachedBody(*this) : Ref<Rigidbody>();
}

glm::vec3 Rigidbody::velocity() const {
  auto* world = engine::runningService<engine::PhysicsWorld>();
  return world ? world->velocity(*this) : glm::vec3(0.0f);
}

void Rigidbody::setVelocity(glm::vec3 v) {
  if (!engine::acceptFinite(object(), "Rigidbody.setVelocity", v)) return;
  if (auto* world = engine::runningService<engine::PhysicsWorld>()) world->setVelocity(*this, v);
}

glm::vec3 Rigidbody::angularVelocity() const {
  auto* world = engine::runningService<engine::PhysicsWorld>();
  return world ? world->angularVelocity(*this) : glm::vec3(0.0f);
}

void Rigidbody::setAngularVelocity(glm::vec3 v) {
  if (!engine::acceptFinite(object(), "Rigidbody.setAngularVelocity", v)) return;
  if (auto* world = engine::runningService<engine::PhysicsWorld>())
    world->setAngularVelocity(*this, v);
}

// Forces add up between steps: 10 and 5 along x act once as 15. A kinematic body's are discarded.
void Rigidbody::addForce(glm::vec3 force) {
  // Two huge forces can add up to an infinity: the sum is what the step would apply.
  const glm::vec3 total = pendingForce_ + force;
  // 3e38 twice overflows a float though each is finite; a refused sum leaves the earlier total.
  if (engine::acceptFinite(object(), "Rigidbody.addForce", engine::isFinite(force) ? total : force))
    pendingForce_ = total;
}

glm::vec3 Rigidbody::position() const {
  auto* world = engine::runningService<engine::PhysicsWorld>();
  return world ? world->position(*this) : object().position();
}

namespace physics {

// The direction need not be unit length: (0, 0, 2) with maxDistance 10 still reaches 10. `hit` is
// written only on true.
bool raycast(glm::vec3 origin, glm::vec3 direction, float maxDistance, RaycastHit& hit) {
  auto* world = engine::runningService<engine::PhysicsWorld>();
  return world && world->raycast(origin, direction, maxDistance, hit);
}

// Works on whole Bullet objects: colliders sharing a body are ignored together.
void ignoreCollision(const Collider& a, const Collider& b, bool ignore) {
  if (auto* world = engine::runningService<engine::PhysicsWorld>())
    world->ignoreCollision(a, b, ignore);
}

glm::vec3 gravity() { return engine::Engine::get().sceneSettings().gravity; }

}  // namespace physics

}  // namespace host

namespace engine {

// A new collider kind also needs its case in shapeKind, shapeKey and makeShape, or it gets no
// shape.
void registerPhysicsKinds(host::Registry& registry) {
  registry.component<host::Rigidbody>("Rigidbody")
      .component<host::BoxCollider>("BoxCollider")
      .component<host::CapsuleCollider>("CapsuleCollider")
      .component<host::SphereCollider>("SphereCollider")
      .component<host::MeshCollider>("MeshCollider");
}

}  // namespace engine
