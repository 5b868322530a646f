/*
 * Owns components in reusable slots and lists them by the hooks they take. A component passes
 * through create, activate and markRemoved until sweep frees it. The hook lists hold raw pointers
 * into the slots, so they must let go before a slot is emptied.
 */
#include "engine/core/ComponentTable.h"

#include <algorithm>

#include "engine/core/Slots.h"

namespace engine {

using host::ComponentAccess;

host::Component& ComponentTable::create(const host::KindInfo& kind, host::Object object) {
  const std::uint32_t index = takeSlot(slots_, freeSlots_);
  Slot& slot = slots_[index];
  slot.component = kind.make();
  // Raised on each use of the slot: the first handle has generation 1, which lets resolve() refuse
  // 0, and handles to the slot's previous component stop matching.
  ++slot.generation;
  ComponentAccess::bind(*slot.component, object, &kind, index, slot.generation);
  ++live_;
  return *slot.component;
}

host::Component* ComponentTable::resolve(host::ComponentHandle handle) const {
  if (handle.generation == 0 || handle.slot >= slots_.size()) return nullptr;
  const Slot& slot = slots_[handle.slot];
  if (slot.generation != handle.generation || !slot.component || !slot.component->alive())
    return nullptr;
  return slot.component.get();
}

void ComponentTable::activate(host::Component& component) {
  if (ComponentAccess::created(component)) return;
  ComponentAccess::setCreated(component);
  const std::uint32_t hooks = ComponentAccess::kind(component)->hooks;
  // Every component takes part in the first-frame pass: it is what marks it started, and only
  // started components get physics steps and frames.
  list(HookList::FirstFrame).push_back(&component);
  if (hooks & host::kHookFrame) list(HookList::Frame).push_back(&component);
  if (hooks & host::kHookPhysicsStep) list(HookList::PhysicsStep).push_back(&component);
  if (hooks & (host::kHookContact | host::kHookContactStay | host::kHookTriggerEnter))
    list(HookList::Contact).push_back(&component);
}

void ComponentTable::markRemoved(host::Component& component) {
  // A second call must do nothing, or the slot would reach freeSlots_ twice and be handed to two
  // components.
  if (!component.alive()) return;
  ComponentAccess::setRemoved(component);
  removed_.push_back(ComponentAccess::handle(component).slot);
  --live_;
}

void ComponentTable::sweep() {
  if (removed_.empty()) return;
  // The lists go first because alive() is asked through their pointers, which dangle once the loop
  // below frees the components.
  for (auto& hookList : lists_)
    hookList.erase(std::remove_if(hookList.begin(), hookList.end(),
                                  [](host::Component* c) { return !c->alive(); }),
                   hookList.end());
  for (std::uint32_t index : removed_) {
    slots_[index].component.reset();
    freeSlots_.push_back(index);
  }
  removed_.clear();
}

const std::vector<host::Component*>& ComponentTable::snapshot(
    HookList which, std::vector<host::Component*>& buffer) {
  const auto& source = list(which);
  // A hook may activate components and grow the list, invalidating iterators into it; the copy is
  // unaffected.
  buffer.assign(source.begin(), source.end());
  return buffer;
}

}  // namespace engine
