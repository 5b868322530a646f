// The engine owns its services and hands each out by kind; host/ calls reach the ones of the
// running engine, and the screen is the attached window or else the headless display.
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>

#include "engine/core/Engine.h"
#include "engine/nav/NavigationWorld.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/render/Display.h"
#include "engine/render/RenderWorld.h"
#include "engine/services/FileRequests.h"
#include "engine/services/StandardServices.h"
#include "engine/ui/UiWorld.h"
#include "engine/video/VideoService.h"
#include "host/Physics.h"
#include "host/Scene.h"
#include "host/Screen.h"

#include "TempFolder.h"

namespace {

// Each test gets a fresh engine with nothing started, plus its own temporary folder for the assets
// and the store file.
class ServicesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::registerEngineKinds(host::registry());
    // The headless display is one object shared by the tests, so it is reset before and after
    // each; otherwise a cursor lock left by one test would show in the next.
    engine::headlessDisplay().reset();
    engine::EngineOptions options;
    options.assets = folder_.path();
    options.storeFile = folder_.path() / "settings.db";
    engine_ = std::make_unique<engine::Engine>(options);
  }
  void TearDown() override {
    // The engine goes first, while the display and the folder with its store file still exist.
    engine_.reset();
    engine::headlessDisplay().reset();
  }
  engine::Engine& engine() { return *engine_; }

 private:
  testsupport::TempFolder folder_{"services"};
  std::unique_ptr<engine::Engine> engine_;
};

// True only if the typed lookup gives a non-null pointer and that same pointer is in the engine's
// service list.
template <class S>
bool handsOut(engine::Engine& e) {
  S* service = e.service<S>();
  return service &&
         std::find(e.services().begin(), e.services().end(), service) != e.services().end();
}

TEST_F(ServicesTest, EachStandardServiceHasItsOwnSlotAndASecondOfAKindIsRefused) {
  EXPECT_EQ(engine().service<engine::PhysicsWorld>(), nullptr);
  engine::startStandardServices(engine(), engine().assetsFolder() / "navmesh");
  EXPECT_TRUE(handsOut<engine::FileRequests>(engine()));
  EXPECT_TRUE(handsOut<engine::PhysicsWorld>(engine()));
  EXPECT_TRUE(handsOut<engine::NavigationWorld>(engine()));
  EXPECT_TRUE(handsOut<engine::AudioWorld>(engine()));
  EXPECT_TRUE(handsOut<engine::VideoService>(engine()));
  EXPECT_TRUE(handsOut<engine::RenderWorld>(engine()));
  EXPECT_TRUE(handsOut<engine::UiWorld>(engine()));

  engine::PhysicsWorld* first = engine().service<engine::PhysicsWorld>();
  // The second world is fully built before adoptService throws, and is destroyed again; the next
  // check shows that this leaves the first one in its slot.
  EXPECT_THROW(engine().adoptService(std::make_unique<engine::PhysicsWorld>(engine())),
               std::logic_error);
  EXPECT_EQ(engine().service<engine::PhysicsWorld>(), first);

  engine().removeService(first);
  EXPECT_EQ(engine().service<engine::PhysicsWorld>(), nullptr);
}

TEST_F(ServicesTest, HostCallsReachTheRunningEnginesWorld) {
  host::RaycastHit hit;
  // The ray runs from height 5 down to −5. The same ray is cast again below, so only the world and
  // the ground differ.
  EXPECT_FALSE(host::physics::raycast({0, 5, 0}, {0, -1, 0}, 10, hit));  // no world: no hit

  engine().adoptService(std::make_unique<engine::PhysicsWorld>(engine()));
  host::Object ground = host::scene::create("Ground");
  ground.addComponent<host::BoxCollider>();
  engine().runFrame(0.02);
  ASSERT_TRUE(host::physics::raycast({0, 5, 0}, {0, -1, 0}, 10, hit));
  EXPECT_EQ(hit.object, ground);
}

// Its width differs from the headless 1280, so the width alone tells which display answered.
class FixedDisplay : public engine::HeadlessDisplay {
 public:
  glm::ivec2 drawableSize() const override { return {640, 480}; }
};

TEST_F(ServicesTest, TheScreenIsTheAttachedWindowAndWithoutOneTheHeadlessDisplay) {
  EXPECT_EQ(host::screen::width(), 1280);
  FixedDisplay window;
  engine().attachWindow(&window);
  EXPECT_EQ(host::screen::width(), 640);
  host::cursor::setLocked(true);
  EXPECT_TRUE(window.cursorLocked());
  // The window is a local and the engine outlives it, so it must be detached before the test ends.
  engine().attachWindow(nullptr);
  EXPECT_EQ(host::screen::width(), 1280);
  EXPECT_FALSE(host::cursor::locked());  // the headless display kept its own state
}

}  // namespace
