// Rigid-body physics: bodies, colliders, materials, contacts and rays. Bodies and colliders are
// components ("Rigidbody", "BoxCollider", "CapsuleCollider", "SphereCollider", "MeshCollider")
// whose public members are read by the physics world before every step, so game code may simply
// set them (a capsule's height, a collider's material, a body's gravity flag); what the world
// keeps for itself is private, reached by the engine through PhysicsAccess. Colliders on an
// object with a Rigidbody, or on its children that have none of their own, move with that body;
// other colliders are static. Units: metres, kilograms, seconds, newtons.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <utility>

#include <glm/glm.hpp>

#include "host/Component.h"
#include "host/Fields.h"
#include "host/References.h"

namespace host {

// How the two sides' friction or bounce make one value. When the two sides ask for different
// modes, Maximum wins over Multiply over Minimum over Average.
enum class Combine : std::uint8_t { Average = 0, Minimum = 1, Multiply = 2, Maximum = 3 };

template <>
struct EnumNames<Combine> {
  static constexpr std::pair<const char*, Combine> entries[] = {{"Average", Combine::Average},
                                                                {"Minimum", Combine::Minimum},
                                                                {"Multiply", Combine::Multiply},
                                                                {"Maximum", Combine::Maximum}};
};

struct PhysicsMaterial {
  std::string name;
  float dynamicFriction = 0.6f;  // 0 slides freely
  float staticFriction = 0.6f;
  float bounciness = 0.0f;  // 0 no bounce, 1 keeps all speed
  Combine frictionCombine = Combine::Average;
  Combine bounceCombine = Combine::Average;

  bool operator==(const PhysicsMaterial&) const = default;
  static void fields(StructFields<PhysicsMaterial>& f) {
    f("name", &PhysicsMaterial::name)("dynamicFriction", &PhysicsMaterial::dynamicFriction);
    f("staticFriction", &PhysicsMaterial::staticFriction)("bounciness",
                                                          &PhysicsMaterial::bounciness);
    f("frictionCombine", &PhysicsMaterial::frictionCombine);
    f("bounceCombine", &PhysicsMaterial::bounceCombine);
  }
};

// One value of a combine mode (exposed for tests and the footstep surfaces).
float combine(float a, float b, Combine mode);
// The mode two sides use together.
Combine combineMode(Combine a, Combine b);

class Rigidbody;
struct PhysicsAccess;  // the engine's, defined where game code cannot see it

class Collider : public Component {
 public:
  bool isTrigger = false;  // reports entries, pushes nothing
  PhysicsMaterial material;

  // The body this collider moves with, or an empty reference for a static collider.
  Ref<Rigidbody> attachedBody() const;

  void onCreate() override;  // joins the physics world

 private:
  friend struct PhysicsAccess;
  std::uint32_t physicsSlot_ = 0;  // 0: not in the world
};

class BoxCollider : public Collider {
 public:
  glm::vec3 size{1.0f};    // m, in the object's local axes (scaled by its scale)
  glm::vec3 center{0.0f};  // m, local
  static void fields(Fields<BoxCollider>& f);
};

// Upright along the object's y axis. height includes both half-spheres; it may change at run
// time and takes effect in the next physics step.
class CapsuleCollider : public Collider {
 public:
  float radius = 0.5f;  // m
  float height = 2.0f;  // m
  glm::vec3 center{0.0f};
  static void fields(Fields<CapsuleCollider>& f);
};

class SphereCollider : public Collider {
 public:
  float radius = 0.5f;  // m
  glm::vec3 center{0.0f};
  static void fields(Fields<SphereCollider>& f);
};

// Level geometry from a Wavefront OBJ file (positions and faces); always static.
class MeshCollider : public Collider {
 public:
  Asset mesh;
  static void fields(Fields<MeshCollider>& f);
};

// Freezing, in the values the settings use: positions 2, 4, 8; rotations 16, 32, 64.
enum Constraints : int {
  kFreezeNone = 0,
  kFreezePositionX = 1 << 1,
  kFreezePositionY = 1 << 2,
  kFreezePositionZ = 1 << 3,
  kFreezeRotationX = 1 << 4,
  kFreezeRotationY = 1 << 5,
  kFreezeRotationZ = 1 << 6,
  kFreezePosition = kFreezePositionX | kFreezePositionY | kFreezePositionZ,
  kFreezeRotation = kFreezeRotationX | kFreezeRotationY | kFreezeRotationZ,
  kFreezeAll = kFreezePosition | kFreezeRotation,
};

class Rigidbody : public Component {
 public:
  float mass = 1.0f;          // kg, > 0
  float drag = 0.0f;          // 1/s: the share of speed lost per second at small drags
  float angularDrag = 0.05f;  // 1/s
  bool useGravity = true;
  bool isKinematic = false;       // moved only by its transform, pushes others, is not pushed
  bool interpolate = false;       // drawn between physics steps
  int constraints = kFreezeNone;  // Constraints bits
  // Scene shorthands, folded into `constraints` when the body enters the world.
  bool freezePosition = false;
  bool freezeRotation = false;

  static void fields(Fields<Rigidbody>& f);
  void onCreate() override;  // joins the physics world

  // Any time. m/s and rad/s in world axes; (0, 0, 0) before the body is in the world. A
  // velocity or force that is not finite (or forces adding up to an infinity) is refused with
  // a log line naming the object, and the body goes on as before.
  glm::vec3 velocity() const;
  void setVelocity(glm::vec3 velocity);
  glm::vec3 angularVelocity() const;
  void setAngularVelocity(glm::vec3 velocity);
  // A force in newtons that acts during the next physics step only: Δv = F × step ÷ mass.
  // Forces added before the same step add up. Nothing for a kinematic body.
  void addForce(glm::vec3 force);
  // The body's position as the physics world has it (the object's position after each step).
  glm::vec3 position() const;

 private:
  friend struct PhysicsAccess;
  std::uint32_t physicsSlot_ = 0;  // 0: not in the world
  glm::vec3 pendingForce_{0.0f};   // N, summed for the next step
};

struct ContactPoint {
  glm::vec3 point;   // world
  glm::vec3 normal;  // world, pointing from the other side toward this one
  float separation;  // m, negative when overlapping
};

// What onContact and onContactStay receive, seen from the side receiving it.
struct Contact {
  Object other;                 // the other side's object (its body's object when it has one)
  Ref<Collider> otherCollider;  // the other side's collider
  Ref<Rigidbody> otherBody;     // empty when the other side is static
  Ref<Collider> thisCollider;
  std::span<const ContactPoint> points;  // valid during the call only
  glm::vec3 relativeVelocity{0.0f};      // m/s, the other side's minus this side's
};

struct RaycastHit {
  Ref<Collider> collider;
  Object object;  // the collider's object
  Ref<Rigidbody> body;
  glm::vec3 point{0.0f};
  glm::vec3 normal{0.0f};
  float distance = 0.0f;  // m from the origin
};

namespace physics {

// The first collider along the ray within maxDistance (metres; may be infinite). Triggers and
// disabled colliders are not hit. False, and `hit` left alone, when nothing is hit or the
// direction is zero.
bool raycast(glm::vec3 origin, glm::vec3 direction, float maxDistance, RaycastHit& hit);
// The two colliders pass through each other from the next step on (until ignore is false).
void ignoreCollision(const Collider& a, const Collider& b, bool ignore = true);
// m/s², from the scene's settings.
glm::vec3 gravity();

}  // namespace physics

}  // namespace host
