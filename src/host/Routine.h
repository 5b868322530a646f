// Timed routines: C++20 coroutines that a component starts and the frame loop resumes.
//
//   host::Routine Blink() {
//     while (true) { co_await host::waitGameSeconds(0.5f); toggle(); }
//   }
//   ...  startRoutine(Blink());
//
// A routine runs at once up to its first wait, then resumes in the frame phase its wait names
// (see the frame order in ARCHITECTURE.md). It ends when it returns, when it throws (only that
// routine ends; the failure is logged), or when its component or object is removed.
#pragma once

#include <coroutine>
#include <cstdint>
#include <exception>
#include <utility>

namespace host {

using RoutineId = std::uint64_t;

enum class WaitKind : std::uint8_t {
  None,         // not waiting: finished or never resumed
  GameSeconds,  // resumes once game time (scaled) has advanced by the amount
  RealSeconds,  // resumes once wall time (unscaled) has advanced by the amount
  NextFrame,    // resumes in the next frame's routine phase
  EndOfFrame,   // resumes after this frame's render
  PhysicsStep,  // resumes after the next physics step's contact reports
  Request,      // resumes once request->done()
  Child,        // resumes once the awaited routine has ended
};

// Something that finishes later, such as an asynchronous file request.
class Request {
 public:
  virtual ~Request() = default;
  // Polled once per frame by the routine phase; true once the result is available.
  virtual bool done() const = 0;
};

class Routine {
 public:
  struct promise_type {
    WaitKind wait = WaitKind::None;
    double amount = 0;  // seconds, for the two second waits
    const Request* request = nullptr;
    std::coroutine_handle<promise_type> child;  // for WaitKind::Child, owned by the engine
    std::exception_ptr failure;

    Routine get_return_object() {
      return Routine(std::coroutine_handle<promise_type>::from_promise(*this));
    }
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    void return_void() noexcept {}
    void unhandled_exception() noexcept { failure = std::current_exception(); }
  };
  using Handle = std::coroutine_handle<promise_type>;

  Routine(Routine&& other) noexcept : handle_(std::exchange(other.handle_, {})) {}
  Routine& operator=(Routine&& other) noexcept {
    if (this != &other) {
      reset();
      handle_ = std::exchange(other.handle_, {});
    }
    return *this;
  }
  ~Routine() { reset(); }

  // Engine use: takes ownership of the coroutine.
  Handle release() { return std::exchange(handle_, {}); }

  // co_await another routine: it starts at once, owned by the same component, and this
  // routine resumes once it has ended.
  struct ChildAwaiter {
    Handle child;
    bool await_ready() const noexcept { return !child; }
    void await_suspend(Handle parent) noexcept {
      parent.promise().wait = WaitKind::Child;
      parent.promise().child = child;
    }
    void await_resume() const noexcept {}
  };
  ChildAwaiter operator co_await() && { return ChildAwaiter{release()}; }

 private:
  explicit Routine(Handle handle) : handle_(handle) {}
  void reset() {
    if (handle_) handle_.destroy();
    handle_ = {};
  }
  Handle handle_;
};

// One wait; only usable inside a host::Routine.
struct Wait {
  WaitKind kind;
  double amount = 0;
  const Request* request = nullptr;

  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle routine) const noexcept {
    auto& promise = routine.promise();
    promise.wait = kind;
    promise.amount = amount;
    promise.request = request;
  }
  void await_resume() const noexcept {}
};

// Game seconds stretch with the time scale (at scale 0 they never pass); real seconds do not.
inline Wait waitGameSeconds(float seconds) { return {WaitKind::GameSeconds, seconds}; }
inline Wait waitRealSeconds(float seconds) { return {WaitKind::RealSeconds, seconds}; }
inline Wait waitNextFrame() { return {WaitKind::NextFrame}; }
inline Wait waitEndOfFrame() { return {WaitKind::EndOfFrame}; }
inline Wait waitPhysicsStep() { return {WaitKind::PhysicsStep}; }
// The request must outlive the wait (keep it in the routine's own variables).
inline Wait waitFor(const Request& request) { return {WaitKind::Request, 0, &request}; }

}  // namespace host
