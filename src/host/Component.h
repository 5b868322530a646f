// The base of every component kind. A kind overrides only the hooks it needs; registration sees
// which ones it overrides and the engine keeps one list per hook, so nothing calls an empty hook.
// Hooks run on the main thread inside the frame loop, each inside its own catch: an exception
// ends that one call, is logged, and the next component still runs.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "host/Object.h"
#include "host/References.h"
#include "host/Routine.h"

namespace host {

struct Contact;
class Collider;

class Component {
 public:
  Component() = default;
  Component(const Component&) = delete;
  Component& operator=(const Component&) = delete;
  virtual ~Component() = default;

  // When the object becomes active for the first time, after every reference of its scene or
  // copy is wired (creation hooks of one file run in file order).
  virtual void onCreate() {}
  // At the start of the first frame after creation, before the component's first physics step
  // and frame.
  virtual void onFirstFrame() {}
  // Once per frame while the object is active and the component enabled.
  virtual void onFrame() {}
  // Once per physics step (game time), before the world steps.
  virtual void onPhysicsStep() {}
  // Contact reports, delivered after the world step where removing objects is safe.
  virtual void onContact(const Contact& contact) {}
  virtual void onContactStay(const Contact& contact) {}
  virtual void onTriggerEnter(const Collider& other) {}

  // The object this component is on; none once it has been removed.
  Object object() const { return object_; }
  // A disabled component gets no hooks (its first frame waits until it is enabled again).
  bool enabled() const { return enabled_; }
  void setEnabled(bool enabled) { enabled_ = enabled; }
  // The registered kind name ("Player", "Rigidbody" …).
  const std::string& kindName() const;
  // True until the component or its object is removed.
  bool alive() const { return !removed_; }

  // Starts a timed routine owned by this component: it runs at once up to its first wait and
  // ends when it returns, throws, is stopped, or the component or its object is removed.
  RoutineId startRoutine(Routine routine);
  void stopRoutine(RoutineId id);
  void stopAllRoutines();

 private:
  friend struct ComponentAccess;
  Object object_;
  const KindInfo* kind_ = nullptr;
  std::uint32_t slot_ = 0;
  std::uint32_t generation_ = 0;
  bool enabled_ = true;
  bool created_ = false;  // onCreate has run
  bool started_ = false;  // onFirstFrame has run
  bool removed_ = false;
};

// The registered kind of type T, or nullptr before registration (see host/Registry.h).
template <class T>
const KindInfo*& kindSlot() {
  static const KindInfo* slot = nullptr;
  return slot;
}

template <class T>
T* Object::findComponent() const {
  for (Component* c : components())
    if (auto* t = dynamic_cast<T*>(c)) return t;
  return nullptr;
}

template <class T>
T& Object::component() const {
  if (T* c = findComponent<T>()) return *c;
  detail::throwMissing("component");
}

template <class T>
std::vector<T*> Object::findComponents() const {
  std::vector<T*> found;
  for (Component* c : components())
    if (auto* t = dynamic_cast<T*>(c)) found.push_back(t);
  return found;
}

template <class T>
T& Object::addComponent() {
  const KindInfo* kind = kindSlot<T>();
  if (!kind) throw std::logic_error("addComponent of a kind that was never registered");
  return static_cast<T&>(*addComponentOfKind(*kind));
}

}  // namespace host
