// Shared pieces of the physics tests: an engine with a physics world on a temporary store and the
// physics fixtures as its assets folder, stepped one 0.02 s frame (one physics step) at a time,
// and a component that records every contact and trigger report it receives.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/Engine.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/platform/Log.h"
#include "host/Component.h"
#include "host/Physics.h"
#include "host/Registry.h"
#include "host/Scene.h"

#include "LogLines.h"
#include "TempFolder.h"

namespace phystest {

// One report as a ContactLog saw it. Names are copied at once: handlers may remove objects.
struct Report {
  std::string self;   // the receiving object
  std::string hook;   // "contact", "stay" or "trigger"
  std::string other;  // the other side's object (for a trigger: the other collider's object)
  host::Object otherObject;
  host::Ref<host::Collider> otherCollider;
  host::Ref<host::Collider> thisCollider;
  host::Ref<host::Rigidbody> otherBody;
  std::vector<host::ContactPoint> points;
  long step = 0;  // physics steps completed before the one that reported
};

inline std::vector<Report>& reports() {
  static std::vector<Report> list;
  return list;
}

class ContactLog : public host::Component {
 public:
  void onContact(const host::Contact& contact) override { record("contact", contact); }
  void onContactStay(const host::Contact& contact) override { record("stay", contact); }
  void onTriggerEnter(const host::Collider& other) override {
    Report r;
    r.self = object().name();
    r.hook = "trigger";
    r.other = other.object().name();
    r.otherObject = other.object();
    r.otherCollider = host::Ref<host::Collider>(const_cast<host::Collider*>(&other));
    r.step = engine::Engine::get().clock().physicsSteps;
    reports().push_back(std::move(r));
  }

 private:
  void record(const char* hook, const host::Contact& contact) {
    Report r;
    r.self = object().name();
    r.hook = hook;
    r.other = contact.other.alive() ? contact.other.name() : "";
    r.otherObject = contact.other;
    r.otherCollider = contact.otherCollider;
    r.thisCollider = contact.thisCollider;
    r.otherBody = contact.otherBody;
    r.points.assign(contact.points.begin(), contact.points.end());
    r.step = engine::Engine::get().clock().physicsSteps;
    reports().push_back(std::move(r));
  }
};

inline void expectVecNear(glm::vec3 actual, glm::vec3 expected, float tolerance) {
  EXPECT_NEAR(actual.x, expected.x, tolerance);
  EXPECT_NEAR(actual.y, expected.y, tolerance);
  EXPECT_NEAR(actual.z, expected.z, tolerance);
}

inline std::filesystem::path fixtures() {
  return std::filesystem::path(TARNQUIL_FIXTURES) / "physics";
}

class PhysicsTest : public ::testing::Test {
 protected:
  static constexpr double kStep = 0.02;  // s: one frame runs exactly one physics step

  void SetUp() override {
    engine::registerPhysicsKinds(host::registry());
    host::registry().component<ContactLog>("ContactLog");
    reports().clear();
    engine::Log::instance().clear();
    folder_ = std::make_unique<testsupport::TempFolder>("physics");
    engine::EngineOptions options;
    options.assets = fixtures();
    options.storeFile = folder_->path() / "settings.db";
    engine_ = std::make_unique<engine::Engine>(options);
    auto world = std::make_unique<engine::PhysicsWorld>(*engine_);
    world_ = world.get();
    engine_->adoptService(std::move(world));
  }
  void TearDown() override {
    engine_.reset();
    reports().clear();
    folder_.reset();
  }

  engine::Engine& engine() { return *engine_; }
  engine::PhysicsWorld& world() { return *world_; }
  void steps(int n) {
    for (int i = 0; i < n; ++i) engine_->runFrame(kStep);
  }
  long stepsRun() const { return engine_->clock().physicsSteps; }

  void loadScene(std::string_view name) {
    std::string error;
    ASSERT_TRUE(engine_->loadScene(name, &error)) << error;
  }

  // A static box (no body) of `size` metres centred at `position`.
  host::BoxCollider& staticBox(std::string_view name, glm::vec3 position, glm::vec3 size) {
    host::Object object = host::scene::create(name);
    object.setPosition(position);
    auto& box = object.addComponent<host::BoxCollider>();
    box.size = size;
    return box;
  }
  // A dynamic box with one collider of `size` on the body's own object.
  host::Rigidbody& dynamicBox(std::string_view name, glm::vec3 position,
                              glm::vec3 size = glm::vec3(1.0f), float mass = 1.0f) {
    host::Object object = host::scene::create(name);
    object.setPosition(position);
    auto& body = object.addComponent<host::Rigidbody>();
    body.mass = mass;
    object.addComponent<host::BoxCollider>().size = size;
    return body;
  }

  // The reports `self` received through `hook`.
  static std::vector<Report> reportsOf(std::string_view self, std::string_view hook) {
    std::vector<Report> found;
    for (const Report& r : reports())
      if (r.self == self && r.hook == hook) found.push_back(r);
    return found;
  }
  static int logLinesContaining(std::string_view text) {
    return testsupport::logLinesContaining(text);
  }

 private:
  std::unique_ptr<testsupport::TempFolder> folder_;
  std::unique_ptr<engine::Engine> engine_;
  engine::PhysicsWorld* world_ = nullptr;
};

}  // namespace phystest
