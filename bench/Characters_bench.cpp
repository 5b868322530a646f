// What the game's animated characters cost: N copies of the enemy template (assets/templates/
// Enemy.json: the humanoid rig of the generated humanoid.glb, its controller, a navigation
// agent and the enemy's own brain) chasing a player marker that circles at 10 m and 3 m/s on a
// 120 m floor, so that they run, walk, punch and stand about as in a fight. `animated` runs them
// as the game does; `still` is the same crowd with every animator's controller taken away before
// it loads, so the difference between the two is what the bodies cost. One timed frame is
// Engine::runFrame of 1/120 s after two seconds of warm-up; `us_per_character` is its wall time
// over N.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/platform/Log.h"
#include "engine/render/Display.h"
#include "engine/services/StandardServices.h"
#include "game/RegisterGame.h"
#include "game/state/GameState.h"
#include "host/Animator.h"
#include "host/Registry.h"
#include "host/Scene.h"

#include "TempFolder.h"

namespace {

namespace fs = std::filesystem;

constexpr double kFrame = 1.0 / 120;  // s of real time, as tarnquil-sim runs
constexpr int kWarmUp = 240;          // frames: the crowd is under way and every body bound
constexpr float kRing = 40.0f;        // m: where the characters start
constexpr float kCircle = 10.0f;      // m: the marker's circle
constexpr float kMarkerSpeed = 3.0f;  // m/s

constexpr const char* kScene = R"({ "objects": [
    { "name": "Floor", "position": [0, -0.5, 0], "scale": [120, 1, 120],
      "components": [ { "type": "BoxCollider" } ] },
    { "name": "Player", "position": [10, 1, 0] },
    { "name": "Camera", "position": [0, 30, -60], "components": [ { "type": "Camera" } ] } ] }
)";

class Crowd {
 public:
  Crowd(int characters, bool animated) : folder_("bench-characters") {
    engine::Log::instance().setEcho(false);
    engine::registerEngineKinds(host::registry());
    game::registerGame(host::registry());
    game::resetGameState();
    const fs::path assets = folder_.path() / "assets";
    fs::create_directories(assets / "scenes");
    fs::create_directory_symlink(fs::path(TARNQUIL_SOURCE_DIR) / "assets" / "templates",
                                 assets / "templates");
    std::ofstream(assets / "scenes" / "characters.json") << kScene;
    engine::EngineOptions options;
    options.assets = assets;
    options.storeFile = folder_.path() / "settings.db";
    engine_ = std::make_unique<engine::Engine>(options);
    engine::startStandardServices(*engine_, folder_.path() / "navmesh");
    std::string error;
    if (!engine_->loadScene("characters", &error)) throw std::runtime_error(error);
    marker_ = host::scene::find("Player");
    const host::Template enemy = host::scene::findTemplate("Enemy");
    for (int c = 0; c < characters; ++c) {
      const float a = 2.0f * std::numbers::pi_v<float> * static_cast<float>(c) / characters;
      const host::Object body = host::scene::instantiate(
          enemy, {kRing * std::cos(a), 1.0f, kRing * std::sin(a)}, glm::quat(1, 0, 0, 0));
      if (!animated) body.component<host::Animator>().controller = host::Asset();
    }
    for (int i = 0; i < kWarmUp; ++i) frame();
  }
  ~Crowd() {
    engine_.reset();
    engine::headlessDisplay().reset();
  }

  void frame() {
    ++frames_;
    const float t = static_cast<float>(frames_ * kFrame);
    const float a = kMarkerSpeed * t / kCircle;
    marker_.setPosition({kCircle * std::cos(a), 1.0f, kCircle * std::sin(a)});
    engine_->runFrame(kFrame);
  }

 private:
  testsupport::TempFolder folder_;
  std::unique_ptr<engine::Engine> engine_;
  host::Object marker_;
  long frames_ = 0;
};

void BM_Characters(benchmark::State& state) {
  const int characters = static_cast<int>(state.range(0));
  const bool animated = state.range(1) != 0;
  state.SetLabel(animated ? "animated" : "still");
  Crowd crowd(characters, animated);
  double seconds = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    crowd.frame();
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }
  state.counters["us_per_character"] =
      seconds * 1e6 / (static_cast<double>(state.iterations()) * characters);
}
BENCHMARK(BM_Characters)
    ->ArgsProduct({{100, 400}, {1, 0}})
    ->ArgNames({"characters", "animated"})
    ->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
