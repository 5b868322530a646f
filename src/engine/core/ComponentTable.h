// Components behind host::Ref handles, and the per-hook lists the frame loop walks. A kind is
// put only on the lists of the hooks it overrides. Lists are walked through a snapshot, so a
// component added during a pass waits for the next one and a removed one is skipped; removed
// components are swept out (and freed) at the end of the frame.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "host/Component.h"
#include "host/Registry.h"

namespace engine {

// The engine's door into host::Component's private state.
}  // namespace engine

namespace host {
struct ComponentAccess {
  static void bind(Component& c, Object object, const KindInfo* kind, std::uint32_t slot,
                   std::uint32_t generation) {
    c.object_ = object;
    c.kind_ = kind;
    c.slot_ = slot;
    c.generation_ = generation;
  }
  static const KindInfo* kind(const Component& c) { return c.kind_; }
  static bool created(const Component& c) { return c.created_; }
  static void setCreated(Component& c) { c.created_ = true; }
  static bool started(const Component& c) { return c.started_; }
  static void setStarted(Component& c) { c.started_ = true; }
  static void setRemoved(Component& c) { c.removed_ = true; }
  static ComponentHandle handle(const Component& c) { return {c.slot_, c.generation_}; }
};
}  // namespace host

namespace engine {

enum class HookList : std::uint8_t { FirstFrame, Frame, PhysicsStep, Contact, Count };

class ComponentTable {
 public:
  // Makes a component of the kind; it is not on any hook list until activate().
  host::Component& create(const host::KindInfo& kind, host::Object object);
  host::Component* resolve(host::ComponentHandle handle) const;
  // Puts a created component on its hook lists (and on the first-frame list).
  void activate(host::Component& component);
  // Marks it removed: handles stop resolving at once; memory is freed by sweep().
  void markRemoved(host::Component& component);
  // Drops removed components from the lists and frees them. Only outside any dispatch.
  void sweep();
  bool hasRemoved() const { return !removed_.empty(); }

  std::vector<host::Component*>& list(HookList which) { return lists_[std::size_t(which)]; }
  // Copies a list into a reusable buffer for a dispatch pass.
  const std::vector<host::Component*>& snapshot(HookList which,
                                                std::vector<host::Component*>& buffer);
  std::size_t liveCount() const { return live_; }

 private:
  struct Slot {
    std::unique_ptr<host::Component> component;
    std::uint32_t generation = 0;
  };
  std::vector<Slot> slots_;
  std::vector<std::uint32_t> freeSlots_;
  std::vector<std::uint32_t> removed_;
  std::array<std::vector<host::Component*>, std::size_t(HookList::Count)> lists_;
  std::size_t live_ = 0;
};

}  // namespace engine
