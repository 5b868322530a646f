// The scheduler of timed routines. Each routine belongs to a component and waits on one thing at
// a time; the frame loop asks the scheduler to resume, in each of its phases, the routines whose
// wait is due there. Routines are destroyed (their coroutine frames freed) when they finish,
// fail, are stopped, or their owner goes.
#pragma once

#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <vector>

#include "host/Component.h"
#include "host/Routine.h"

namespace engine {

// Where in the frame the scheduler is asked to resume routines.
enum class RoutinePhase : std::uint8_t { Main, PhysicsStep, EndOfFrame };

struct RoutineClock {
  double gameTime = 0;
  double realTime = 0;
  long frame = 0;
  long physicsSteps = 0;
  bool inEndOfFrame = false;
};

class Routines {
 public:
  using FailureHandler = std::function<void(host::Component&, std::exception_ptr)>;
  explicit Routines(FailureHandler onFailure) : onFailure_(std::move(onFailure)) {}
  ~Routines();

  // Runs the routine at once up to its first wait.
  host::RoutineId start(host::Routine::Handle handle, host::Component& owner,
                        const RoutineClock& clock);
  void stop(host::RoutineId id);
  void stopOwnedBy(const host::Component& owner);
  void resume(RoutinePhase phase, const RoutineClock& clock);
  std::size_t count() const;
  void clear();

 private:
  struct Entry {
    host::Routine::Handle handle;
    host::Component* owner = nullptr;
    host::RoutineId id = 0;
    host::RoutineId parent = 0;
    host::WaitKind wait = host::WaitKind::None;
    double due = 0;
    const host::Request* request = nullptr;
    long frame = 0;
    long physicsSteps = 0;
    bool suspendedInEndOfFrame = false;
    bool running = false;
    bool stopped = false;
    bool childDone = false;
  };
  void step(Entry& entry, const RoutineClock& clock);
  bool due(const Entry& entry, RoutinePhase phase, const RoutineClock& clock) const;
  void finish(Entry& entry);
  void compact();
  Entry* findEntry(host::RoutineId id);

  FailureHandler onFailure_;
  std::vector<std::unique_ptr<Entry>> entries_;
  host::RoutineId nextId_ = 1;
  int depth_ = 0;  // resume/start calls under way; compaction waits for the outermost
};

}  // namespace engine
