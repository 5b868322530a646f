// Shared pieces of the core tests: an engine on a temporary store with the core fixtures as its
// assets folder, and a few small component kinds that record what happens to them.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/platform/Log.h"
#include "host/Component.h"
#include "host/Registry.h"
#include "host/Scene.h"
#include "host/Time.h"

#include "LogLines.h"
#include "TempFolder.h"

namespace coretest {

// Every hook call of every Recorder, in order: "name:hook".
inline std::vector<std::string>& events() {
  // A local static in an inline function is one object for the whole program, so all source files
  // that include this header share the list. It outlives each engine, which is why SetUp empties
  // it.
  static std::vector<std::string> list;
  return list;
}

class Recorder : public host::Component {
 public:
  // Read at each hook call, so a new label changes only later entries: a component added to an
  // active object has already logged "r:create" before the test can rename it.
  std::string label = "r";
  bool throwInFrame = false;
  int frames = 0;
  int physicsSteps = 0;

  static void fields(host::Fields<Recorder>& f) {
    f("label", &Recorder::label)("throwInFrame", &Recorder::throwInFrame);
    f.handler("mark", &Recorder::mark);
  }
  // Appends one entry per repetition: with label "r", mark("hit", 2) adds "r:hit" twice, and zero
  // or negative times adds nothing.
  void mark(const std::string& what, int times) {
    for (int i = 0; i < times; ++i) events().push_back(label + ":" + what);
  }
  void onCreate() override { events().push_back(label + ":create"); }
  void onFirstFrame() override { events().push_back(label + ":first"); }
  void onFrame() override {
    // Counting and recording come before the throw, so a failing call still shows up in both
    // frames and events().
    ++frames;
    events().push_back(label + ":frame");
    if (throwInFrame) throw std::runtime_error("boom");
  }
  void onPhysicsStep() override {
    ++physicsSteps;
    events().push_back(label + ":physics");
  }
};

enum class Mode { Walk, Run };

// A plain struct with its own fields, as components nest their settings.
struct Tuning {
  float speed = 1;
  Mode mode = Mode::Walk;
  host::Object anchor;
  static void fields(host::StructFields<Tuning>& f) {
    f("speed", &Tuning::speed)("mode", &Tuning::mode)("anchor", &Tuning::anchor);
  }
};

}  // namespace coretest

// A specialization has to be declared in a namespace that encloses its template, so coretest is
// closed before this and opened again after it.
template <>
struct host::EnumNames<coretest::Mode> {
  static constexpr std::pair<const char*, coretest::Mode> entries[] = {
      {"Walk", coretest::Mode::Walk}, {"Run", coretest::Mode::Run}};
};

namespace coretest {

// A kind with references of every sort, for the loader and copy tests.
class Linker : public host::Component {
 public:
  host::Object target;
  host::Ref<Recorder> recorder;
  host::Template spawn;
  host::Asset picture;
  std::vector<host::Object> list;
  std::array<float, 2> pair{0, 0};
  int count = 0;
  float speed = 1.5f;
  glm::vec3 offset{0};
  host::Key key = host::Key::None;
  host::Handler onUse;
  Tuning tuning;

  static void fields(host::Fields<Linker>& f) {
    f("target", &Linker::target)("recorder", &Linker::recorder)("spawn", &Linker::spawn);
    f("picture", &Linker::picture)("list", &Linker::list)("pair", &Linker::pair);
    f("count", &Linker::count)("speed", &Linker::speed)("offset", &Linker::offset);
    f("key", &Linker::key)("onUse", &Linker::onUse)("tuning", &Linker::tuning);
  }
};

inline void registerTestKinds() {
  host::registry().component<Recorder>("Recorder").component<Linker>("Linker");
}

inline std::filesystem::path fixtures() {
  return std::filesystem::path(TARNQUIL_FIXTURES) / "core";
}

class EngineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The kinds are registered before the engine exists, and the log is cleared before it starts,
    // so lines logged during its construction count towards this test.
    registerTestKinds();
    events().clear();
    engine::Log::instance().clear();
    folder_ = std::make_unique<testsupport::TempFolder>("core");
    engine::EngineOptions options;
    options.assets = fixtures();
    options.storeFile = folder_->path() / "settings.db";
    engine_ = std::make_unique<engine::Engine>(options);
  }
  void TearDown() override {
    // The engine goes first because its store file lies in the temporary folder.
    engine_.reset();
    folder_.reset();
  }

  engine::Engine& engine() { return *engine_; }
  // At the default step 120 calls make one real second; a count of zero or less runs nothing.
  void frames(int n, double dt = 1.0 / 120) {
    for (int i = 0; i < n; ++i) engine_->runFrame(dt);
  }
  // The kind must be registered, as the lookup result is dereferenced unchecked, and T must be the
  // class behind that name, since static_cast does not verify it.
  template <class T>
  T& add(host::Object object, std::string_view kind) {
    return static_cast<T&>(engine_->addComponent(object, *host::registry().findKind(kind)));
  }
  static int logLinesContaining(std::string_view text) {
    return testsupport::logLinesContaining(text);
  }

 private:
  // Declared before engine_, so that even without TearDown the engine is destroyed first.
  std::unique_ptr<testsupport::TempFolder> folder_;
  std::unique_ptr<engine::Engine> engine_;
};

}  // namespace coretest
