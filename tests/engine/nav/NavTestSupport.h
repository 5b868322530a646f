// Shared pieces of the navigation tests: an engine with the physics and navigation services on a
// temporary store and a temporary mesh cache (never the user's), the navigation fixtures as its
// assets folder, frames of 1/60 s, and helpers that walk an agent while recording where it was in
// every frame. startEngine() can be called again to get a fresh engine on the same cache folder,
// which is what the next run of the game sees.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/Engine.h"
#include "engine/nav/NavigationWorld.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/platform/Log.h"
#include "host/Navigation.h"
#include "host/Physics.h"
#include "host/Registry.h"
#include "host/Scene.h"

#include "LogLines.h"
#include "TempFolder.h"

namespace navtest {

constexpr double kFrame = 1.0 / 60;  // s of real time per frame

inline std::filesystem::path fixtures() { return std::filesystem::path(TARNQUIL_FIXTURES) / "nav"; }

// Flat distance (x, z): the mesh surface sits a little above the floor's top, so heights are
// left out of arrival checks.
inline float flatDistance(glm::vec3 a, glm::vec3 b) {
  return glm::distance(glm::vec2(a.x, a.z), glm::vec2(b.x, b.z));
}

// A box's footprint on the floor, grown by `margin` metres on every side.
struct Footprint {
  glm::vec2 min, max;

  static Footprint of(glm::vec3 center, glm::vec3 size, float margin = 0.0f) {
    const glm::vec2 half = glm::vec2(size.x, size.z) * 0.5f + margin;
    return {glm::vec2(center.x, center.z) - half, glm::vec2(center.x, center.z) + half};
  }
  bool contains(glm::vec3 p) const {
    return p.x > min.x && p.x < max.x && p.z > min.y && p.z < max.y;
  }
  // Whether the straight move from a to b crosses the footprint (checked at small steps, so a
  // fast agent cannot hop over a thin wall between two frames unnoticed).
  bool crossedBy(glm::vec3 a, glm::vec3 b) const {
    const int steps = 1 + static_cast<int>(glm::distance(a, b) / 0.02f);
    for (int i = 0; i <= steps; ++i)
      if (contains(glm::mix(a, b, static_cast<float>(i) / static_cast<float>(steps)))) return true;
    return false;
  }
};

class NavTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::registerPhysicsKinds(host::registry());
    engine::registerNavigationKinds(host::registry());
    engine::Log::instance().clear();
    folder_ = std::make_unique<testsupport::TempFolder>("nav");
    startEngine();
  }
  void TearDown() override {
    stopEngine();
    folder_.reset();
  }

  // A new engine (the old one goes first: only one may exist) on the same store and cache.
  void startEngine() {
    stopEngine();
    engine::EngineOptions options;
    options.assets = fixtures();
    options.storeFile = folder_->path() / "settings.db";
    engine_ = std::make_unique<engine::Engine>(options);
    engine_->adoptService(std::make_unique<engine::PhysicsWorld>(*engine_));
    auto navigation = std::make_unique<engine::NavigationWorld>(*engine_, cacheFolder());
    navigation_ = navigation.get();
    engine_->adoptService(std::move(navigation));
  }
  void stopEngine() {
    navigation_ = nullptr;
    engine_.reset();
  }

  engine::Engine& engine() { return *engine_; }
  engine::NavigationWorld& navigation() { return *navigation_; }
  std::filesystem::path cacheFolder() const { return folder_->path() / "navmesh"; }
  const std::filesystem::path& folder() const { return folder_->path(); }

  // Use as ASSERT_TRUE(load("wall")).
  bool load(std::string_view scene) {
    std::string error;
    const bool loaded = engine_->loadScene(scene, &error);
    if (!loaded) ADD_FAILURE() << "scene " << scene << ": " << error;
    return loaded;
  }
  void frames(int n) {
    for (int i = 0; i < n; ++i) engine_->runFrame(kFrame);
  }

  // The agent of the object with this name (the test fails at once without one).
  static host::NavMeshAgent& agentOf(std::string_view name) {
    host::Object object = host::scene::find(name);
    if (!object) throw std::runtime_error("no object named " + std::string(name));
    return object.component<host::NavMeshAgent>();
  }
  // A new agent, created (and so placed) at `position`.
  static host::NavMeshAgent& addAgent(std::string_view name, glm::vec3 position,
                                      float speed = 3.5f) {
    host::Object object = host::scene::create(name);
    object.setPosition(position);
    auto& agent = object.addComponent<host::NavMeshAgent>();
    agent.speed = speed;
    return agent;
  }
  // A static box (no body) of `size` metres centred at `position`.
  static host::BoxCollider& staticBox(std::string_view name, glm::vec3 position, glm::vec3 size) {
    host::Object object = host::scene::create(name);
    object.setPosition(position);
    auto& box = object.addComponent<host::BoxCollider>();
    box.size = size;
    return box;
  }

  // Runs frames until the agent has no path (or `maxFrames` ran); the positions after each frame.
  std::vector<glm::vec3> walk(const host::NavMeshAgent& agent, int maxFrames = 1200) {
    std::vector<glm::vec3> path{agent.object().position()};
    for (int i = 0; i < maxFrames && agent.hasPath(); ++i) {
      engine_->runFrame(kFrame);
      path.push_back(agent.object().position());
    }
    return path;
  }

  // The files in the mesh cache folder.
  std::vector<std::filesystem::path> cacheFiles() const {
    std::vector<std::filesystem::path> files;
    std::error_code ignored;
    for (const auto& entry : std::filesystem::directory_iterator(cacheFolder(), ignored))
      if (entry.is_regular_file()) files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    return files;
  }

  // Every log line, for failure messages.
  static std::string logText() {
    std::string text;
    for (const auto& line : engine::Log::instance().lines()) text += "  " + line.text + "\n";
    return text;
  }

 private:
  std::unique_ptr<testsupport::TempFolder> folder_;
  std::unique_ptr<engine::Engine> engine_;
  engine::NavigationWorld* navigation_ = nullptr;
};

}  // namespace navtest
