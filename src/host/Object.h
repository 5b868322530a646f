// Scene objects as value handles. A handle names a slot and the generation it was made in; once
// the object is removed the slot's generation moves on and every old handle compares equal to
// none (an empty handle). Using a removed or empty handle throws host::MissingReference.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "host/Errors.h"

namespace host {

class Component;
struct KindInfo;

enum class Space { World, Self };

class Object {
 public:
  constexpr Object() = default;

  // Any time. True while the object exists (has not been removed).
  bool alive() const;
  explicit operator bool() const { return alive(); }
  // Two removed or empty handles are equal: a removed object compares equal to none.
  friend bool operator==(Object a, Object b) {
    const bool aliveA = a.alive(), aliveB = b.alive();
    if (!aliveA || !aliveB) return aliveA == aliveB;
    return a.index_ == b.index_;
  }
  friend bool operator==(Object a, std::nullptr_t) { return !a.alive(); }

  // Name and tag ("Untagged" unless set). Throw MissingReference on a removed object.
  const std::string& name() const;
  void setName(std::string_view name);
  const std::string& tag() const;
  void setTag(std::string_view tag);
  bool hasTag(std::string_view tag) const { return this->tag() == tag; }

  // The object's own active flag, and whether it and all its parents are active (only then do
  // its components run and find() see it).
  bool activeSelf() const;
  bool activeInHierarchy() const;
  void setActive(bool active);

  // Hierarchy. parent() is none for a root. setParent keeps the world pose by default.
  Object parent() const;
  void setParent(Object parent, bool keepWorldPose = true);
  int childCount() const;
  // Throws std::out_of_range past the last child.
  Object child(int index) const;
  std::vector<Object> children() const;
  // The first child (at any depth) with this name, or none.
  Object findChild(std::string_view name) const;

  // World transform: metres, degrees for Euler angles (pitch x, yaw y, roll z; applied roll,
  // pitch, yaw), y up, z forward, x right. Every setter refuses a value with a NaN or an
  // infinity in it: the old value stays and the log names the object (once a second).
  glm::vec3 position() const;
  void setPosition(glm::vec3 position);
  glm::quat rotation() const;
  void setRotation(glm::quat rotation);
  glm::vec3 eulerAngles() const;
  void setEulerAngles(glm::vec3 degrees);
  // Local transform, relative to the parent.
  glm::vec3 localPosition() const;
  void setLocalPosition(glm::vec3 position);
  glm::quat localRotation() const;
  void setLocalRotation(glm::quat rotation);
  glm::vec3 localEulerAngles() const;
  void setLocalEulerAngles(glm::vec3 degrees);
  glm::vec3 localScale() const;
  void setLocalScale(glm::vec3 scale);
  // Unit directions of the object's axes in the world.
  glm::vec3 forward() const;
  glm::vec3 right() const;
  glm::vec3 up() const;
  // Turns the object so that forward points at the world point, keeping up toward worldUp.
  // Nothing happens when the point is the object's own position.
  void lookAt(glm::vec3 point, glm::vec3 worldUp = {0, 1, 0});
  // Moves by the vector, given in world axes or in the object's own axes.
  void translate(glm::vec3 by, Space space = Space::Self);
  // Rotates by Euler angles in degrees, about the object's own axes or the world's.
  void rotate(glm::vec3 degrees, Space space = Space::Self);
  // Point and direction conversions between the object's local space and the world.
  glm::vec3 transformPoint(glm::vec3 local) const;
  glm::vec3 inverseTransformPoint(glm::vec3 world) const;
  glm::vec3 transformDirection(glm::vec3 local) const;

  // Components. findComponent: the first component of kind T (or derived) or nullptr;
  // component: the same but throws MissingReference when there is none.
  template <class T>
  T* findComponent() const;
  template <class T>
  T& component() const;
  template <class T>
  std::vector<T*> findComponents() const;
  // Adds a component of a registered kind; its onCreate runs before this returns when the object
  // is active. Throws std::logic_error for a kind that was never registered.
  template <class T>
  T& addComponent();
  // All components of the object, in order; valid until a component is added or removed.
  std::span<Component* const> components() const;

  // Engine use: the slot and generation this handle names.
  std::uint32_t index() const { return index_; }
  std::uint32_t generation() const { return generation_; }
  static constexpr Object fromSlot(std::uint32_t index, std::uint32_t generation) {
    Object o;
    o.index_ = index;
    o.generation_ = generation;
    return o;
  }

 private:
  Component* addComponentOfKind(const KindInfo& kind);
  std::uint32_t index_ = 0;
  std::uint32_t generation_ = 0;  // 0 is never a live generation: Object{} is none
};

}  // namespace host
