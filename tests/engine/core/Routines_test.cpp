// Timed routines: each wait resumes when due, on the right clock, and a routine ends with its
// owner or its own failure without disturbing the others.
#include <optional>

#include "CoreTestSupport.h"

namespace coretest {
namespace {

// Records the frame in which each step of its routine runs.
class Waiter : public host::Component {
 public:
  // Gets one entry when waitOnce starts and one after its wait, so a size of 1 means still waiting
  // and the difference is the wait in frames.
  std::vector<long> resumedAt;
  std::vector<std::string> trace;
  // Set by a test to have the routine started from inside the next frame instead of between
  // frames.
  std::optional<host::Wait> startInNextFrame;

  void onFrame() override {
    if (!startInNextFrame) return;
    // waitOnce takes the wait by value, so the coroutine holds its own copy and the reset below
    // cannot disturb it. The reset keeps the next frame from starting another routine.
    startRoutine(waitOnce(*startInNextFrame));
    startInNextFrame.reset();
  }

  host::Routine waitOnce(host::Wait wait) {
    resumedAt.push_back(host::time::frameCount());
    co_await wait;
    resumedAt.push_back(host::time::frameCount());
  }
  // The wait comes first so that the exception is thrown on a later resumption, not inside the
  // startRoutine call.
  host::Routine failAfterOneFrame() {
    co_await host::waitNextFrame();
    throw std::runtime_error("routine failed");
  }
  // Counts once on starting and once per frame after that, so n frames give n + 1. The int must
  // outlive the last frame in which the routine runs.
  host::Routine count(int* counter) {
    while (true) {
      ++*counter;
      co_await host::waitNextFrame();
    }
  }
  host::Routine child() {
    trace.push_back("child start");
    co_await host::waitGameSeconds(0.05f);
    trace.push_back("child end");
  }
  host::Routine parent() {
    trace.push_back("parent start");
    co_await child();
    trace.push_back("parent end");
  }
};

class FlagRequest : public host::Request {
 public:
  bool finished = false;
  bool done() const override { return finished; }
};

class RoutinesTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    host::registry().component<Waiter>("Waiter");
    object = host::scene::create("W");
    waiter = &object.addComponent<Waiter>();
  }
  host::Object object;
  // Borrowed: the component belongs to object, so the pointer must not be used once object has
  // been removed.
  Waiter* waiter = nullptr;
};

// Frames are 1/100 s here, so 0.1 s is 10 frames. Each routine starts in a frame hook.
TEST_F(RoutinesTest, EachWaitResumesInTheFrameItIsDue) {
  struct Case {
    const char* name;
    host::Wait wait;
    float scale;
    long minFrames, maxFrames;  // frames from the start to the resumption
  };
  // At scale 0.1 a frame of 0.01 s passes 0.001 game seconds, so 0.1 game seconds take 100 frames,
  // while the real clock still needs 10.
  const Case cases[] = {
      {"next frame", host::waitNextFrame(), 1.0f, 1, 1},
      {"end of frame", host::waitEndOfFrame(), 1.0f, 0, 0},
      {"physics step", host::waitPhysicsStep(), 1.0f, 1, 2},  // a 0.02 s step every 2 frames
      {"game seconds", host::waitGameSeconds(0.1f), 1.0f, 10, 10},
      {"game seconds, slow", host::waitGameSeconds(0.1f), 0.1f, 100, 100},
      {"real seconds, slow", host::waitRealSeconds(0.1f), 0.1f, 10, 10},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    host::time::setTimeScale(c.scale);
    frames(1, 0.01);  // the scale is in force from here
    waiter->resumedAt.clear();
    waiter->startInNextFrame = c.wait;
    // The cap of 300 frames, three times the longest case, turns a wait that never resumes into a
    // failed assertion instead of an endless loop.
    for (int i = 0; i < 300 && waiter->resumedAt.size() < 2; ++i) frames(1, 0.01);
    ASSERT_EQ(waiter->resumedAt.size(), 2u);
    const long waited = waiter->resumedAt[1] - waiter->resumedAt[0];
    EXPECT_GE(waited, c.minFrames);
    EXPECT_LE(waited, c.maxFrames);
  }
}

TEST_F(RoutinesTest, GameSecondsNeverPassAtTimeScaleZero) {
  host::time::setTimeScale(0);
  waiter->startRoutine(waiter->waitOnce(host::waitGameSeconds(0.01f)));
  frames(500);
  // The single entry is the start; 500 frames at scale zero have not used up even 0.01 s. The wait
  // is held, not dropped, and ends once the scale is back at 1.
  EXPECT_EQ(waiter->resumedAt.size(), 1u);
  host::time::setTimeScale(1);
  frames(3);
  EXPECT_EQ(waiter->resumedAt.size(), 2u);
}

TEST_F(RoutinesTest, ARequestWaitResumesOnceTheRequestIsDone) {
  FlagRequest request;
  waiter->startRoutine(waiter->waitOnce(host::waitFor(request)));
  frames(5);
  EXPECT_EQ(waiter->resumedAt.size(), 1u);
  request.finished = true;
  frames(1);
  EXPECT_EQ(waiter->resumedAt.size(), 2u);
}

TEST_F(RoutinesTest, AnAwaitedRoutineRunsToItsEndBeforeTheParentGoesOn) {
  waiter->startRoutine(waiter->parent());
  // No frame has run yet: startRoutine runs the body at once up to its first real wait, which lies
  // inside the child.
  EXPECT_EQ(waiter->trace, (std::vector<std::string>{"parent start", "child start"}));
  // Ten frames make 0.1 s, twice the child's wait of 0.05 s.
  frames(10, 0.01);
  EXPECT_EQ(waiter->trace,
            (std::vector<std::string>{"parent start", "child start", "child end", "parent end"}));
  EXPECT_EQ(engine().routines().count(), 0u);
}

TEST_F(RoutinesTest, ARoutineEndsWithItsObject) {
  int counter = 0;
  waiter->startRoutine(waiter->count(&counter));
  frames(3);
  // One count from the start and three from the frames.
  EXPECT_EQ(counter, 4);
  host::scene::remove(object);
  frames(1);  // still runs in the frame of the removal request
  EXPECT_EQ(counter, 5);
  frames(5);
  EXPECT_EQ(counter, 5);
  EXPECT_EQ(engine().routines().count(), 0u);
}

TEST_F(RoutinesTest, StoppingEndsOneRoutineOrAll) {
  int a = 0, b = 0;
  const host::RoutineId first = waiter->startRoutine(waiter->count(&a));
  waiter->startRoutine(waiter->count(&b));
  waiter->stopRoutine(first);
  frames(2);
  // The stopped routine keeps the count from its start, while the other goes on to 1 + 2 = 3.
  EXPECT_EQ(a, 1);
  EXPECT_EQ(b, 3);
  waiter->stopAllRoutines();
  frames(2);
  EXPECT_EQ(b, 3);
}

TEST_F(RoutinesTest, AThrowingRoutineEndsAloneAndIsLogged) {
  int counter = 0;
  waiter->startRoutine(waiter->failAfterOneFrame());
  waiter->startRoutine(waiter->count(&counter));
  frames(5);
  // The failure comes in the first of the five frames, yet the counter misses none: 1 + 5 = 6. The
  // one routine left at the end is this counter.
  EXPECT_EQ(counter, 6);
  EXPECT_EQ(logLinesContaining("\"W\" Waiter.routine: routine failed"), 1);
  EXPECT_EQ(engine().routines().count(), 1u);
}

}  // namespace
}  // namespace coretest
