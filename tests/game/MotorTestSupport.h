// Shared pieces of the movement controller's tests: an engine with the services it uses (real
// physics, silent audio, widgets) on the game fixtures, the player scene loaded, scripted input
// fed through the engine's input step, and a record of every sound the audio world started,
// read back from its null backend after each frame.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>

#include "engine/audio/AudioWorld.h"
#include "engine/audio/ClipData.h"
#include "engine/audio/NullAudioBackend.h"
#include "engine/core/Engine.h"
#include "engine/input/Input.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/platform/Log.h"
#include "engine/render/Display.h"
#include "engine/services/StandardServices.h"
#include "engine/ui/UiWorld.h"
#include "game/RegisterGame.h"
#include "game/motor/FixedTouchField.h"
#include "game/motor/PlayerMotor.h"
#include "game/state/GameState.h"
#include "host/Physics.h"
#include "host/Registry.h"
#include "host/Render.h"
#include "host/Scene.h"
#include "host/Time.h"

#include "TempFolder.h"

namespace motortest {

inline constexpr double kFrame = 0.02;  // s: one frame runs one physics step at time scale 1

// One sound the audio world started.
struct Play {
  std::string clip;  // its asset path, "sounds/motor-step.wav"
  double gameTime;   // s, at the end of the frame that started it
  float gain;
};

// Names fed by the script source, as the headless runner feeds them.
inline engine::NameId nameId(std::string_view text) { return host::input::Name(text).id(); }

// Records what the motor's body and the time scale look like at the end of each physics step's
// game-code pass, after the motor has run (it is made after the scene, so it runs later).
class StepProbe : public host::Component {
 public:
  static inline std::vector<float> timeScales;
  static inline std::vector<glm::vec3> velocities;
  host::Ref<host::Rigidbody> body;
  void onPhysicsStep() override {
    timeScales.push_back(host::time::timeScale());
    velocities.push_back(body ? body->velocity() : glm::vec3(NAN));
  }
};

class MotorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::headlessDisplay().reset();
    engine::registerEngineKinds(host::registry());
    game::registerGame(host::registry());
    host::registry().component<StepProbe>("MotorStepProbe");
    game::resetGameState();
    engine::Log::instance().clear();
    StepProbe::timeScales.clear();
    StepProbe::velocities.clear();
    folder_ = std::make_unique<testsupport::TempFolder>("motor");
  }
  void TearDown() override {
    engine_.reset();
    engine::clearClipCache();
    folder_.reset();
    engine::headlessDisplay().reset();
    game::resetGameState();
  }

  // Starts the engine (as a touch device when `mobile`) and loads a scene of the game fixtures.
  void start(std::string_view scene = "motor-flat", bool mobile = false) {
    engine_.reset();  // one engine at a time
    engine::clearClipCache();
    seen_.clear();
    plays_.clear();
    engine::EngineOptions options;
    options.assets = std::filesystem::path(TARNQUIL_FIXTURES) / "game";
    options.storeFile = folder_->path() / "settings.db";
    options.mobile = mobile;
    engine_ = std::make_unique<engine::Engine>(options);
    // The services the controller uses; no navigation mesh (the floors are large).
    engine_->adoptService(std::make_unique<engine::PhysicsWorld>(*engine_));
    engine_->adoptService(
        std::make_unique<engine::AudioWorld>(*engine_, engine::AudioOutput::Silent));
    engine_->adoptService(std::make_unique<engine::UiWorld>(*engine_));
    std::string error;
    ASSERT_TRUE(engine_->loadScene(scene, &error)) << error;
    engine_->setInputFeeder([this](long) {
      engine::Input& in = engine_->input();
      if (mouse_ != glm::vec2(0.0f)) in.addMouse(mouse_.x, mouse_.y);
      auto once = std::move(once_);
      once_.clear();
      for (auto& feed : once) feed(in);
    });
  }

  engine::Engine& engine() { return *engine_; }
  engine::Input& input() { return engine_->input(); }

  host::Object player() const { return host::scene::find("Player"); }
  game::PlayerMotor& motor() const { return player().component<game::PlayerMotor>(); }
  host::Rigidbody& body() const { return player().component<host::Rigidbody>(); }
  host::CapsuleCollider& capsule() const { return player().component<host::CapsuleCollider>(); }
  host::Object head() const { return host::scene::find("Head"); }
  host::Camera& camera() const { return host::scene::find("Camera").component<host::Camera>(); }

  // Input that lasts: an axis or a name held until changed, mouse motion in every frame.
  void setAxis(std::string_view name, float value) { input().setAxis(nameId(name), value); }
  void hold(std::string_view name) { input().hold(nameId(name)); }
  void release(std::string_view name) { input().release(nameId(name)); }
  void mouseEveryFrame(glm::vec2 pixels) { mouse_ = pixels; }
  // Input for the next frame only (taps, one mouse move, touches).
  void nextFrame(std::function<void(engine::Input&)> feed) { once_.push_back(std::move(feed)); }
  void tap(std::string_view name) {
    const engine::NameId id = nameId(name);
    nextFrame([id](engine::Input& in) { in.tap(id); });
  }

  // Frames of kFrame real seconds (one physics step each at time scale 1).
  void frames(int count) {
    for (int i = 0; i < count; ++i) {
      engine_->runFrame(kFrame);
      collectPlays();
    }
  }
  // Frames until `done` holds, at most `limit`; false when it never did.
  bool framesUntil(const std::function<bool()>& done, int limit) {
    for (int i = 0; i < limit; ++i) {
      if (done()) return true;
      frames(1);
    }
    return done();
  }

  // A probe that records the time scale and the body's velocity in every physics step, after
  // the motor's step.
  void addStepProbe() {
    host::Object probe = host::scene::create("Probe");
    probe.addComponent<StepProbe>().body = host::Ref<host::Rigidbody>(body());
  }

  // A static box of `size` m whose bottom face rests on the floor (y = 0) at `centre` (x, z).
  host::BoxCollider& box(std::string_view name, glm::vec2 centre, glm::vec3 size) {
    host::Object object = host::scene::create(name);
    object.setPosition(glm::vec3(centre.x, size.y * 0.5f, centre.y));
    auto& collider = object.addComponent<host::BoxCollider>();
    collider.size = size;
    return collider;
  }

  // The sounds started so far, and those of one clip.
  const std::vector<Play>& plays() const { return plays_; }
  std::vector<Play> playsOf(std::string_view clip) const {
    std::vector<Play> found;
    for (const Play& p : plays_)
      if (p.clip == clip) found.push_back(p);
    return found;
  }
  void clearPlays() { plays_.clear(); }

  static glm::vec3 flat(glm::vec3 v) { return glm::vec3(v.x, 0.0f, v.z); }

 private:
  // A voice whose clip or start time changed since the last look has started a sound.
  void collectPlays() {
    auto* world = engine::runningService<engine::AudioWorld>();
    auto* null = world ? dynamic_cast<engine::NullAudioBackend*>(&world->backend()) : nullptr;
    if (!null) return;
    seen_.resize(std::size_t(null->voiceCount()));
    for (int i = 0; i < null->voiceCount(); ++i) {
      const engine::NullAudioBackend::Voice& voice = null->voice(i);
      Seen& seen = seen_[std::size_t(i)];
      if (voice.clip && (voice.clip != seen.clip || voice.started != seen.started))
        plays_.push_back({voice.clip->asset.path(), engine_->clock().gameTime, voice.params.gain});
      seen.clip = voice.clip;
      seen.started = voice.started;
    }
  }

  struct Seen {
    std::shared_ptr<const host::ClipData> clip;
    double started = -1;
  };
  std::unique_ptr<testsupport::TempFolder> folder_;
  std::unique_ptr<engine::Engine> engine_;
  glm::vec2 mouse_{0.0f};
  std::vector<std::function<void(engine::Input&)>> once_;
  std::vector<Seen> seen_;
  std::vector<Play> plays_;
};

}  // namespace motortest
