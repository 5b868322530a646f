// What animators cost: N characters of 16 parts each (a body under a root, the parts under it
// in a chain of four), each part moved by a clip in position and rotation with 9 keys per
// channel, two looping states with a 0.25 s cross-fade between them. Every character flips its
// state every 0.5 s, staggered, so about half of them are cross-fading in any frame (two clips
// sampled and blended). One frame is Engine::runFrame of 1/60 s with only the animator world
// running; `us_per_character` is that frame's time over N.
#include <benchmark/benchmark.h>

#include <chrono>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "engine/anim/AnimatorWorld.h"
#include "engine/core/Engine.h"
#include "host/Animator.h"
#include "host/Registry.h"
#include "host/Scene.h"

#include "TempFolder.h"

namespace {

constexpr int kParts = 16;
constexpr int kKeys = 9;
constexpr double kFrame = 1.0 / 60;  // s
const host::AnimatorParameter kRun{"Run"};

std::string partName(int i) { return "Part" + std::to_string(i); }

// A clip file moving every part: position and rotation keys over 2 s, `phase` apart per clip.
std::string clipText(float phase) {
  std::string text = "{ \"nodes\": {";
  for (int p = 0; p < kParts; ++p) {
    std::string times, positions, rotations;
    for (int k = 0; k < kKeys; ++k) {
      const float t = 2.0f * static_cast<float>(k) / (kKeys - 1);
      const float v = static_cast<float>((k * 7 + p * 3) % 11) * 0.1f + phase;
      const std::string sep = k ? ", " : "";
      times += sep + std::to_string(t);
      positions += sep + "[" + std::to_string(v) + ", 0, " + std::to_string(-v) + "]";
      rotations += sep + "[" + std::to_string(30 * v) + ", " + std::to_string(45 * v) + ", 0]";
    }
    text += std::string(p ? "," : "") + " \"" + partName(p) + "\": { \"position\": { \"times\": [" +
            times + "], \"values\": [" + positions + "] }, \"rotation\": { \"times\": [" + times +
            "], \"values\": [" + rotations + "] } }";
  }
  return text + " } }\n";
}

class Crowd {
 public:
  explicit Crowd(int characters) : folder_("bench-anim") {
    engine::registerAnimationKinds(host::registry());
    std::ofstream(folder_.path() / "idle.clip.json") << clipText(0.0f);
    std::ofstream(folder_.path() / "run.clip.json") << clipText(0.5f);
    std::ofstream(folder_.path() / "bench.controller.json") << R"({
      "parameters": { "Run": { "type": "bool" } },
      "states": [ { "name": "Idle", "clip": { "file": "idle.clip.json" } },
                  { "name": "Run", "clip": { "file": "run.clip.json" } } ],
      "transitions": [
        { "from": "Idle", "to": "Run", "when": [ { "parameter": "Run", "equals": true } ],
          "fade": 0.25 },
        { "from": "Run", "to": "Idle", "when": [ { "parameter": "Run", "equals": false } ],
          "fade": 0.25 } ] })";
    engine_ = std::make_unique<engine::Engine>(engine::EngineOptions{
        .assets = folder_.path(), .storeFile = folder_.path() / "settings.db", .seed = 1});
    engine_->adoptService(std::make_unique<engine::AnimatorWorld>(*engine_));
    for (int c = 0; c < characters; ++c) {
      host::Object root = host::scene::create("Character");
      host::Object parent = root;
      for (int p = 0; p < kParts; ++p) {
        host::Object part = host::scene::create(partName(p));
        part.setParent(p % 4 == 0 ? root : parent);
        parent = part;
      }
      auto& animator = root.addComponent<host::Animator>();
      animator.controller = host::Asset("bench.controller.json");
      animators_.push_back(&animator);
    }
    // Binding happens in each animator's first frame; the timed frames are the steady ones.
    for (int i = 0; i < 60; ++i) frame();
  }

  void frame() {
    ++frame_;
    const int count = static_cast<int>(animators_.size());
    for (int c = 0; c < count; ++c)
      if ((frame_ + c) % 30 == 0) animators_[c]->setBool(kRun, (frame_ + c) / 30 % 2 == 1);
    engine_->runFrame(kFrame);
  }

 private:
  testsupport::TempFolder folder_;
  std::unique_ptr<engine::Engine> engine_;
  std::vector<host::Animator*> animators_;
  long frame_ = 0;
};

void BM_AnimatorFrame(benchmark::State& state) {
  const int characters = static_cast<int>(state.range(0));
  Crowd crowd(characters);
  double seconds = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    crowd.frame();
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }
  state.counters["us_per_character"] =
      seconds * 1e6 / (static_cast<double>(state.iterations()) * characters);
}
BENCHMARK(BM_AnimatorFrame)->Arg(100)->Arg(400)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
