// Shared pieces of the widget tests: an engine with the standard services on a temporary store,
// a canvas made in code, and pointer presses fed as the mouse would.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>

#include <glm/glm.hpp>

#include "engine/core/Engine.h"
#include "engine/input/Input.h"
#include "engine/platform/Log.h"
#include "engine/render/Display.h"
#include "engine/services/StandardServices.h"
#include "engine/ui/UiWorld.h"
#include "host/Registry.h"
#include "host/Scene.h"
#include "host/Screen.h"
#include "host/Widgets.h"

#include "TempFolder.h"

namespace uitest {

inline void expectRect(glm::vec4 actual, glm::vec4 expected, float tolerance = 1e-3f) {
  EXPECT_NEAR(actual.x, expected.x, tolerance);
  EXPECT_NEAR(actual.y, expected.y, tolerance);
  EXPECT_NEAR(actual.z, expected.z, tolerance);
  EXPECT_NEAR(actual.w, expected.w, tolerance);
}

class UiTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::headlessDisplay().reset();
    engine::registerEngineKinds(host::registry());
    engine::Log::instance().clear();
    folder_ = std::make_unique<testsupport::TempFolder>("ui");
    engine::EngineOptions options;
    options.assets = folder_->path();
    options.storeFile = folder_->path() / "settings.db";
    engine_ = std::make_unique<engine::Engine>(options);
    engine::startStandardServices(*engine_, folder_->path() / "navmesh");
  }
  void TearDown() override {
    engine_.reset();
    folder_.reset();
    engine::headlessDisplay().reset();
  }

  engine::Engine& engine() { return *engine_; }
  engine::UiWorld& ui() { return *engine_->service<engine::UiWorld>(); }

  // A canvas object covering the screen; with a scaler when `reference` is given.
  host::Object canvas(glm::vec2 reference = {0, 0}) {
    host::Object object = host::scene::create("Canvas");
    object.addComponent<host::Canvas>();
    if (reference.x > 0) {
      auto& scaler = object.addComponent<host::CanvasScaler>();
      scaler.uiScaleMode = host::ScaleMode::ScaleWithScreenSize;
      scaler.referenceResolution = reference;
    }
    return object;
  }
  // A widget object under `parent` with a rectangle of `size` at local position `at`.
  host::Object widget(std::string_view name, host::Object parent, glm::vec2 size,
                      glm::vec2 at = {0, 0}) {
    host::Object object = host::scene::create(name, parent);
    auto& rect = host::ui::rectOf(object);
    rect.sizeDelta = size;
    object.setLocalPosition({at.x, at.y, 0});
    return object;
  }

  // The mouse pressed (or released) at a screen point in the next frame.
  void mouse(glm::vec2 at, bool down) {
    engine_->setInputFeeder([this, at, down](long) {
      engine_->input().setPointerPosition(at);
      if (down)
        engine_->input().keyDown(host::Key::Mouse0);
      else
        engine_->input().keyUp(host::Key::Mouse0);
    });
    engine_->runFrame(1.0 / 60.0);
    engine_->setInputFeeder({});
  }
  void clickAt(glm::vec2 at) {
    mouse(at, true);
    mouse(at, false);
  }
  void frame() { engine_->runFrame(1.0 / 60.0); }

 private:
  std::unique_ptr<testsupport::TempFolder> folder_;
  std::unique_ptr<engine::Engine> engine_;
};

}  // namespace uitest
