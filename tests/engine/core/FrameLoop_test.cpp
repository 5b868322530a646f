// The frame order and the clocks: what runs when, at normal, slow and stopped time.
#include <cmath>

#include "CoreTestSupport.h"

namespace coretest {
namespace {

using Events = std::vector<std::string>;

class FrameLoopTest : public EngineTest {};

TEST_F(FrameLoopTest, FirstFrameComesBeforeTheFirstPhysicsStepAndFrame) {
  host::Object object = host::scene::create("A");
  add<Recorder>(object, "Recorder").label = "a";
  // onCreate ran inside addComponent, before the label was set.
  EXPECT_EQ(events(), Events{"r:create"});
  events().clear();
  // Exactly one physics step is due in a frame of 0.02 s.
  frames(1, 0.02);
  EXPECT_EQ(events(), (Events{"a:first", "a:physics", "a:frame"}));
}

// Over several frames the hooks come in order, and physics keeps pace with game time: at scale 1
// a 1/120 s frame holds a step every 2.4 frames, at 0.1 one every 24 frames, at 0 none at all.
TEST_F(FrameLoopTest, HookOrderAndPhysicsRateAtEveryTimeScale) {
  struct Case {
    float scale;
    int frames;
    int expectedSteps;
  };
  for (const Case& c : {Case{1.0f, 240, 100}, Case{0.1f, 2400, 100}, Case{0.0f, 240, 0}}) {
    SCOPED_TRACE(c.scale);
    host::Object object = host::scene::create("A");
    auto& recorder = add<Recorder>(object, "Recorder");
    recorder.label = "a";
    host::time::setTimeScale(c.scale);
    frames(1);  // the first frame, and the scale takes effect
    events().clear();
    const int stepsBefore = recorder.physicsSteps;
    frames(c.frames);
    EXPECT_EQ(recorder.physicsSteps - stepsBefore, c.expectedSteps);
    EXPECT_EQ(recorder.frames, c.frames + 1);
    // Each frame: its physics steps (maybe none) and then exactly one frame hook.
    int physicsInRow = 0;
    for (const std::string& e : events()) {
      if (e == "a:physics") {
        ++physicsInRow;
        EXPECT_LE(physicsInRow, 1) << "a 1/120 s frame never needs two 0.02 s steps";
      } else {
        EXPECT_EQ(e, "a:frame");
        physicsInRow = 0;
      }
    }
    host::scene::removeNow(object);
    host::time::setTimeScale(1);
    frames(1);
  }
}

TEST_F(FrameLoopTest, PhysicsStepsPerGameSecondFollowTheSceneStep) {
  ASSERT_TRUE(engine().loadScene("step_01"));  // physicsStep 0.01
  host::Object object = host::scene::create("A");
  auto& recorder = add<Recorder>(object, "Recorder");
  host::time::setTimeScale(0.1f);
  frames(1);
  const int before = recorder.physicsSteps;
  frames(1200);  // 10 s real, 1 s game
  EXPECT_EQ(recorder.physicsSteps - before, 100);
  EXPECT_FLOAT_EQ(host::time::physicsStep(), 0.01f);
}

TEST_F(FrameLoopTest, ClockCapsTheRealDeltaAndAppliesTheScaleFromTheNextFrame) {
  frames(1, 2.0);
  EXPECT_FLOAT_EQ(host::time::realFrameTime(), 1.0f / 3.0f);
  EXPECT_FLOAT_EQ(host::time::frameTime(), 1.0f / 3.0f);

  host::time::setTimeScale(0.5f);
  EXPECT_FLOAT_EQ(host::time::timeScale(), 0.5f);         // reads back at once …
  EXPECT_FLOAT_EQ(host::time::frameTime(), 1.0f / 3.0f);  // … but this frame keeps its time
  frames(1, 0.1);
  EXPECT_FLOAT_EQ(host::time::frameTime(), 0.05f);
  EXPECT_NEAR(host::time::gameTime(), 1.0 / 3.0 + 0.05, 1e-9);
  EXPECT_NEAR(host::time::realTime(), 1.0 / 3.0 + 0.1, 1e-9);

  host::time::setTimeScale(-3.0f);
  EXPECT_EQ(host::time::timeScale(), 0.0f);
  host::time::setTimeScale(NAN);
  EXPECT_EQ(host::time::timeScale(), 0.0f);
}

// A component made during a frame joins the lists next frame, first frame first.
class Maker : public host::Component {
 public:
  void onFrame() override {
    if (made) return;
    made = true;
    host::Object child = host::scene::create("Made");
    child.addComponent<Recorder>().label = "made";
  }
  bool made = false;
};

TEST_F(FrameLoopTest, ObjectsMadeInAHookStartNextFrame) {
  host::registry().component<Maker>("Maker");
  host::Object object = host::scene::create("Maker");
  object.addComponent<Maker>();
  frames(1, 0.02);
  EXPECT_EQ(events(), Events{"r:create"});  // no first frame, step or frame in the same frame
  events().clear();
  frames(1, 0.02);
  EXPECT_EQ(events(), (Events{"made:first", "made:physics", "made:frame"}));
}

TEST_F(FrameLoopTest, InactiveAndDisabledComponentsWaitForTheirFirstFrame) {
  host::Object parent = host::scene::create("Parent");
  host::Object child = host::scene::create("Child", parent);
  parent.setActive(false);
  child.addComponent<Recorder>().label = "c";
  host::Object other = host::scene::create("Other");
  auto& disabled = other.addComponent<Recorder>();
  disabled.label = "d";
  disabled.setEnabled(false);
  EXPECT_EQ(events(), Events{"r:create"});  // onCreate of the inactive child waits too
  events().clear();
  frames(3);
  EXPECT_TRUE(events().empty());
  parent.setActive(true);
  EXPECT_EQ(events(), Events{"c:create"});
  disabled.setEnabled(true);
  events().clear();
  frames(1);
  // The disabled one was created first, so it stays first in line.
  EXPECT_EQ(events(), (Events{"d:first", "c:first", "d:frame", "c:frame"}));
}

TEST_F(FrameLoopTest, AThrowingHookEndsOnlyItsOwnCallAndIsLoggedOncePerSecond) {
  host::Object bad = host::scene::create("Bad");
  auto& thrower = bad.addComponent<Recorder>();
  thrower.label = "bad";
  thrower.throwInFrame = true;
  host::Object good = host::scene::create("Good");
  good.addComponent<Recorder>().label = "good";
  events().clear();
  frames(240);  // two real seconds
  int goodFrames = 0, badFrames = 0;
  for (const auto& e : events()) {
    goodFrames += e == "good:frame";
    badFrames += e == "bad:frame";
  }
  EXPECT_EQ(goodFrames, 240);
  EXPECT_EQ(badFrames, 240);  // it keeps being called
  EXPECT_EQ(logLinesContaining("\"Bad\" Recorder.onFrame: boom"), 2);
  EXPECT_EQ(logLinesContaining("more times since the last report"), 1);
  EXPECT_EQ(engine().failures().total(), 240u);
}

TEST_F(FrameLoopTest, AComponentRemovedEarlierInAPassIsSkipped) {
  class Remover : public host::Component {
   public:
    host::Object victim;
    void onFrame() override { host::scene::removeNow(victim); }
  };
  host::registry().component<Remover>("Remover");
  host::Object first = host::scene::create("First");
  host::Object second = host::scene::create("Second");
  first.addComponent<Remover>().victim = second;
  second.addComponent<Recorder>().label = "victim";
  frames(1);  // first frames; the remover removes the victim during the frame pass
  EXPECT_EQ(std::count(events().begin(), events().end(), "victim:frame"), 0);
  EXPECT_TRUE(second == nullptr);
}

// Every phase of one frame, seen from a component: first frame, physics step, frame, the
// routines of the main phase, the end-of-frame routines, and the removal last of all.
class PhaseWatcher : public host::Component {
 public:
  void onFirstFrame() override {
    events().push_back("first");
    startRoutine(watch());
  }
  void onPhysicsStep() override { events().push_back("physics"); }
  void onFrame() override { events().push_back("frame"); }
  host::Routine watch() {
    while (true) {
      co_await host::waitPhysicsStep();
      events().push_back("after physics step");
      co_await host::waitNextFrame();
      events().push_back("next frame");
      co_await host::waitEndOfFrame();
      events().push_back("end of frame");
      host::scene::remove(object());
    }
  }
};

TEST_F(FrameLoopTest, OneFrameRunsItsPhasesInOrder) {
  host::registry().component<PhaseWatcher>("PhaseWatcher");
  host::Object object = host::scene::create("Watcher");
  object.addComponent<PhaseWatcher>();
  frames(1, 0.02);
  EXPECT_EQ(events(), (Events{"first", "physics", "after physics step", "frame"}));
  events().clear();
  frames(1, 0.02);
  EXPECT_EQ(events(), (Events{"physics", "frame", "next frame", "end of frame"}));
  EXPECT_FALSE(object.alive());
}

}  // namespace
}  // namespace coretest
