/*
 * Drives coroutines one step at a time. Starting a routine runs it to its first wait; after that
 * each pass over the entries steps those whose wait is due in that phase. A step resumes the
 * coroutine, copies what it now waits on into its entry, and gives an awaited child an entry of
 * its own. Finishing frees the coroutine frame but leaves the entry with an empty handle, and such
 * entries are dropped only when the outermost call ends, so that loops further up the stack keep
 * their place.
 */
#include "engine/core/Routines.h"

#include <algorithm>

namespace engine {

namespace {
// Game and real clocks are sums of many small deltas and waits are given as floats (0.1f is
// 0.1000000015); a wait of 0.1 s after ten frames of 0.01 s must not miss its frame by that.
constexpr double kTimeEpsilon = 1e-6;
}  // namespace

Routines::~Routines() { clear(); }

// Frees running frames too, so call it only when no routine or pass is under way.
void Routines::clear() {
  for (auto& entry : entries_)
    if (entry->handle) entry->handle.destroy();
  entries_.clear();
}

std::size_t Routines::count() const {
  return std::count_if(entries_.begin(), entries_.end(),
                       [](const auto& e) { return e->handle && !e->stopped; });
}

host::RoutineId Routines::start(host::Routine::Handle handle, host::Component& owner,
                                const RoutineClock& clock) {
  // 0 is never a real id, as numbering starts at 1; as a parent it means none.
  if (!handle) return 0;
  auto entry = std::make_unique<Entry>();
  entry->handle = handle;
  entry->owner = &owner;
  const host::RoutineId id = nextId_++;
  entry->id = id;
  Entry& ref = *entry;
  entries_.push_back(std::move(entry));
  ++depth_;
  // The routine may already have finished or failed when its id is returned.
  step(ref, clock);
  --depth_;
  if (depth_ == 0) compact();
  return id;
}

Routines::Entry* Routines::findEntry(host::RoutineId id) {
  for (auto& entry : entries_)
    if (entry->id == id) return entry.get();
  return nullptr;
}

void Routines::stop(host::RoutineId id) {
  Entry* entry = findEntry(id);
  if (!entry || entry->stopped) return;
  // Set before the children are visited, so a repeated stop returns early.
  entry->stopped = true;
  // A routine waiting on a child takes the child with it.
  for (auto& other : entries_)
    if (other->parent == id) stop(other->id);
  // A coroutine cannot be destroyed while it runs. If it stopped itself, step finishes it once
  // control comes back.
  if (!entry->running) finish(*entry);
}

// Awaited children need no separate walk here, because they are given their parent's owner.
void Routines::stopOwnedBy(const host::Component& owner) {
  for (auto& entry : entries_)
    if (entry->owner == &owner && !entry->stopped) {
      entry->stopped = true;
      if (!entry->running) finish(*entry);
    }
}

void Routines::finish(Entry& entry) {
  if (entry.handle) entry.handle.destroy();
  entry.handle = {};
  entry.stopped = true;
  // Set however the child ended, so a parent also goes on after a child that failed or was
  // stopped.
  if (entry.parent != 0)
    if (Entry* parent = findEntry(entry.parent)) parent->childDone = true;
}

bool Routines::due(const Entry& e, RoutinePhase phase, const RoutineClock& clock) const {
  using host::WaitKind;
  switch (e.wait) {
    // A wait begun earlier in the frame ends in this frame. One begun during the end-of-frame
    // phase lasts until the next frame, or a loop of such waits could run twice in one.
    case WaitKind::EndOfFrame:
      return phase == RoutinePhase::EndOfFrame &&
             (clock.frame > e.frame || !e.suspendedInEndOfFrame);
    case WaitKind::PhysicsStep:
      return phase == RoutinePhase::PhysicsStep && clock.physicsSteps > e.physicsSteps;
    default:
      break;
  }
  if (phase != RoutinePhase::Main) return false;
  switch (e.wait) {
    case WaitKind::GameSeconds:
      return clock.gameTime + kTimeEpsilon >= e.due;
    case WaitKind::RealSeconds:
      return clock.realTime + kTimeEpsilon >= e.due;
    case WaitKind::NextFrame:
      return clock.frame > e.frame;
    case WaitKind::Request:
      return e.request == nullptr || e.request->done();
    case WaitKind::Child:
      return e.childDone;
    default:
      return false;
  }
}

void Routines::step(Entry& entry, const RoutineClock& clock) {
  entry.running = true;
  auto& promise = entry.handle.promise();
  // Cleared so that the wait of the previous step is not taken for a new one.
  promise.wait = host::WaitKind::None;
  entry.handle.resume();  // never throws: the promise keeps the exception
  entry.running = false;
  if (entry.stopped) {
    finish(entry);
    return;
  }
  if (entry.handle.done()) {
    // Reported before finish, which destroys the frame that holds the promise.
    if (promise.failure) onFailure_(*entry.owner, promise.failure);
    finish(entry);
    return;
  }
  entry.wait = promise.wait;
  entry.request = promise.request;
  entry.frame = clock.frame;
  entry.physicsSteps = clock.physicsSteps;
  entry.suspendedInEndOfFrame = clock.inEndOfFrame;
  // Must come before the child's first step below: a child that ends at once sets this flag during
  // that step.
  entry.childDone = false;
  switch (entry.wait) {
    case host::WaitKind::GameSeconds:
      entry.due = clock.gameTime + promise.amount;
      break;
    case host::WaitKind::RealSeconds:
      entry.due = clock.realTime + promise.amount;
      break;
    case host::WaitKind::Child: {
      // Taken out of the promise, so that the new entry is what frees the child's frame.
      host::Routine::Handle child = std::exchange(promise.child, {});
      const host::RoutineId parentId = entry.id;
      auto childEntry = std::make_unique<Entry>();
      childEntry->handle = child;
      childEntry->owner = entry.owner;
      childEntry->id = nextId_++;
      childEntry->parent = parentId;
      Entry& ref = *childEntry;
      entries_.push_back(std::move(childEntry));  // `entry` stays valid: entries are boxed
      step(ref, clock);
      break;
    }
    default:
      break;
  }
}

void Routines::resume(RoutinePhase phase, const RoutineClock& clock) {
  ++depth_;
  const std::size_t count = entries_.size();  // routines started during the pass wait
  for (std::size_t i = 0; i < count; ++i) {
    // Reached by index, because a step may start routines and make the vector grow.
    Entry& entry = *entries_[i];
    if (!entry.handle || entry.stopped || entry.running) continue;
    // The owner is read through a plain pointer, so its memory must outlast its live entries.
    if (!entry.owner->alive()) {
      finish(entry);
      continue;
    }
    // A disabled component's routines go on, as they do for an inactive object: only removal
    // or an explicit stop ends them.
    if (due(entry, phase, clock)) step(entry, clock);
  }
  --depth_;
  if (depth_ == 0) compact();
}

// Shifts the entries, which would upset the index and fixed count of a pass still under way.
void Routines::compact() {
  entries_.erase(
      std::remove_if(entries_.begin(), entries_.end(), [](const auto& e) { return !e->handle; }),
      entries_.end());
}

}  // namespace engine
