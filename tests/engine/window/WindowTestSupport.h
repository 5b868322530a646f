// Shared pieces of the window tests: one hidden window with its GL renderer for the whole test
// program (opening one per test costs more than the tests), an engine with the standard services
// on the render fixtures, and helpers that look at pixels of the drawn frame.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include <glm/glm.hpp>

#include "engine/core/Engine.h"
#include "engine/platform/Log.h"
#include "engine/render/GlRenderer.h"
#include "engine/render/Image.h"
#include "engine/render/RenderWorld.h"
#include "engine/render/Window.h"
#include "engine/services/StandardServices.h"
#include "host/Registry.h"

#include "TempFolder.h"

namespace rendertest {

inline std::filesystem::path fixtures() {
  return std::filesystem::path(TARNQUIL_FIXTURES) / "render";
}

// The frame's pixel as 0..255 channels; (0, 0) is the bottom-left pixel.
inline glm::ivec4 pixelAt(const engine::Image& image, int x, int y) {
  const std::size_t i = (std::size_t(y) * image.width + x) * 4;
  return {image.rgba[i], image.rgba[i + 1], image.rgba[i + 2], image.rgba[i + 3]};
}

inline int brightness(glm::ivec4 p) { return p.r + p.g + p.b; }

class WindowTest : public ::testing::Test {
 protected:
  static constexpr int kWidth = 160;
  static constexpr int kHeight = 120;

  static void SetUpTestSuite() {
    // Without an X display the tests still draw, offscreen through EGL.
    if (!engine::Window::displayAvailable()) setenv("SDL_VIDEODRIVER", "offscreen", 1);
    engine::WindowOptions options;
    options.width = kWidth;
    options.height = kHeight;
    options.hidden = true;
    std::string error;
    window_ = engine::Window::open(options, error).release();
    ASSERT_NE(window_, nullptr) << error;
    renderer_ = new engine::GlRenderer(*window_);
    renderer_->setSwapBuffers(false);
  }
  static void TearDownTestSuite() {
    delete renderer_;
    delete window_;
    renderer_ = nullptr;
    window_ = nullptr;
  }

  void SetUp() override {
    ASSERT_NE(window_, nullptr);
    engine::registerEngineKinds(host::registry());
    engine::Log::instance().clear();
    folder_ = std::make_unique<testsupport::TempFolder>("render");
    engine::EngineOptions options;
    options.assets = assetsFolder();
    options.storeFile = folder_->path() / "settings.db";
    engine_ = std::make_unique<engine::Engine>(options);
    engine::startStandardServices(*engine_, folder_->path() / "navmesh");
    engine_->attachWindow(window_);
    engine_->service<engine::RenderWorld>()->setBackend(renderer_);
  }
  void TearDown() override {
    engine_.reset();
    folder_.reset();
  }

  // The folder the engine's scenes and templates come from.
  virtual std::filesystem::path assetsFolder() const { return fixtures(); }

  void loadScene(std::string_view name) {
    std::string error;
    ASSERT_TRUE(engine_->loadScene(name, &error)) << error;
  }
  // Runs one frame of `dt` real seconds (drawn) and returns it.
  engine::Image frame(double dt = 1.0 / 60.0) {
    engine_->runFrame(dt);
    return renderer_->readFrame();
  }
  engine::Engine& engine() { return *engine_; }
  engine::GlRenderer& renderer() { return *renderer_; }
  engine::Window& window() { return *window_; }

 private:
  static inline engine::Window* window_ = nullptr;
  static inline engine::GlRenderer* renderer_ = nullptr;
  std::unique_ptr<testsupport::TempFolder> folder_;
  std::unique_ptr<engine::Engine> engine_;
};

}  // namespace rendertest
