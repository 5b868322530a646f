// Shared pieces of the animator tests: an engine with the animator world on a temporary store,
// the animator fixtures (or a temporary folder of files a test writes) as its assets folder,
// frames of a fixed real delta, and the characters' parts by name.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

#include "engine/anim/AnimatorWorld.h"
#include "engine/core/Engine.h"
#include "engine/platform/Log.h"
#include "host/Animator.h"
#include "host/Registry.h"
#include "host/Scene.h"

#include "LogLines.h"
#include "TempFolder.h"

namespace animtest {

inline std::filesystem::path fixtures() {
  return std::filesystem::path(TARNQUIL_FIXTURES) / "anim";
}

class AnimTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::registerAnimationKinds(host::registry());
    engine::Log::instance().clear();
    folder_ = std::make_unique<testsupport::TempFolder>("anim");
    startEngine(fixtures());
  }
  void TearDown() override {
    engine_.reset();
    folder_.reset();
  }

  void startEngine(const std::filesystem::path& assets) {
    engine_.reset();
    engine::EngineOptions options;
    options.assets = assets;
    options.storeFile = folder_->path() / "settings.db";
    engine_ = std::make_unique<engine::Engine>(options);
    auto world = std::make_unique<engine::AnimatorWorld>(*engine_);
    world_ = world.get();
    engine_->adoptService(std::move(world));
  }

  // Writes a file under the temporary folder (which a test may make the assets folder).
  std::filesystem::path write(const std::string& relative, std::string_view text) {
    const std::filesystem::path path = folder_->path() / relative;
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
    return path;
  }
  const std::filesystem::path& folder() const { return folder_->path(); }

  // Use as ASSERT_TRUE(load("walker")).
  bool load(std::string_view scene) {
    std::string error;
    const bool loaded = engine_->loadScene(scene, &error);
    if (!loaded) ADD_FAILURE() << "scene " << scene << ": " << error;
    return loaded;
  }
  void frames(int n, double realDelta = 1.0 / 100) {
    for (int i = 0; i < n; ++i) engine_->runFrame(realDelta);
  }

  static host::Object find(std::string_view name) {
    host::Object object = host::scene::find(name);
    if (!object) throw std::runtime_error("no object named " + std::string(name));
    return object;
  }
  static host::Animator& animatorOf(std::string_view name) {
    return find(name).component<host::Animator>();
  }

  static std::string logText() {
    std::string text;
    for (const auto& line : engine::Log::instance().lines()) text += "  " + line.text + "\n";
    return text;
  }

  engine::Engine& engine() { return *engine_; }
  engine::AnimatorWorld& world() { return *world_; }

 private:
  std::unique_ptr<testsupport::TempFolder> folder_;
  std::unique_ptr<engine::Engine> engine_;
  engine::AnimatorWorld* world_ = nullptr;
};

}  // namespace animtest
