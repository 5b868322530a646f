// What navigation costs on a level the size of the first playable one: a 60 m square floor with
// 30 boxes of 1–4 m standing on it. Three figures: building its mesh from nothing (the first
// load of a level: gathering the static colliders, the build and writing the cache file), taking
// it from the cache instead (every later load), and one 1/60 s frame with agents walking between
// points on the level (crowd update, path requests and copying positions into objects). An
// agent that arrives is sent to its next point inside the timed frame, as game code would.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/Engine.h"
#include "engine/nav/NavigationWorld.h"
#include "engine/physics/PhysicsWorld.h"
#include "host/Navigation.h"
#include "host/Physics.h"
#include "host/Registry.h"
#include "host/Scene.h"

#include "TempFolder.h"

namespace {

constexpr float kFloorHalf = 30.0f;  // m: the floor is 60 m square
constexpr int kObstacles = 30;
constexpr double kFrame = 1.0 / 60;  // s

// An engine with physics and navigation, a mesh cache of its own and the level built from
// static boxes. The same boxes every run: a fixed sequence, not the engine's random numbers.
class BenchLevel {
 public:
  BenchLevel() : folder_("bench-nav") {
    engine::registerPhysicsKinds(host::registry());
    engine::registerNavigationKinds(host::registry());
    engine_ = std::make_unique<engine::Engine>(engine::EngineOptions{
        .assets = folder_.path(), .storeFile = folder_.path() / "settings.db", .seed = 1});
    engine_->adoptService(std::make_unique<engine::PhysicsWorld>(*engine_));
    auto navigation = std::make_unique<engine::NavigationWorld>(*engine_, cacheFolder());
    navigation_ = navigation.get();
    engine_->adoptService(std::move(navigation));

    box("Floor", {0, -0.5f, 0}, {2 * kFloorHalf, 1, 2 * kFloorHalf});
    unsigned seed = 12345;
    auto next = [&seed] {  // 0 … 1
      seed = seed * 1664525u + 1013904223u;
      return static_cast<float>(seed >> 8) / static_cast<float>(1u << 24);
    };
    // One box per cell of a 6 × 5 grid, placed and sized at random inside its cell, so that
    // boxes never merge into walls that cut the floor apart.
    for (int i = 0; i < kObstacles; ++i) {
      const glm::vec2 cell(-25.0f + 10.0f * static_cast<float>(i % 6),
                           -20.0f + 10.0f * static_cast<float>(i / 6));
      const glm::vec3 size(1 + 3 * next(), 1 + 2 * next(), 1 + 3 * next());
      const glm::vec3 at(cell.x + 4 * (next() - 0.5f), size.y / 2, cell.y + 4 * (next() - 0.5f));
      box("Obstacle " + std::to_string(i), at, size);
    }
  }

  engine::Engine& engine() { return *engine_; }
  engine::NavigationWorld& navigation() { return *navigation_; }
  std::filesystem::path cacheFolder() const { return folder_.path() / "navmesh"; }
  void clearCache() {
    std::error_code ignored;
    std::filesystem::remove_all(cacheFolder(), ignored);
  }

 private:
  static void box(const std::string& name, glm::vec3 position, glm::vec3 size) {
    host::Object object = host::scene::create(name);
    object.setPosition(position);
    object.addComponent<host::BoxCollider>().size = size;
  }

  testsupport::TempFolder folder_;
  std::unique_ptr<engine::Engine> engine_;
  engine::NavigationWorld* navigation_ = nullptr;
};

void BM_NavMeshBuild(benchmark::State& state) {
  BenchLevel level;
  for (auto _ : state) {
    state.PauseTiming();
    level.clearCache();
    state.ResumeTiming();
    level.navigation().rebuild();
  }
  if (!level.navigation().hasMesh() || level.navigation().meshFromCache())
    state.SkipWithError("the level did not build a mesh of its own");
}
BENCHMARK(BM_NavMeshBuild)->Unit(benchmark::kMillisecond);

void BM_NavMeshFromCache(benchmark::State& state) {
  BenchLevel level;
  level.navigation().rebuild();  // builds and writes the cache file
  for (auto _ : state) level.navigation().rebuild();
  if (!level.navigation().hasMesh() || !level.navigation().meshFromCache())
    state.SkipWithError("the mesh did not come from the cache");
}
BENCHMARK(BM_NavMeshFromCache)->Unit(benchmark::kMillisecond);

void BM_AgentsWalkingFrame(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  BenchLevel level;
  level.navigation().rebuild();
  // Points between the obstacles' cells, far enough apart for walks of several seconds.
  std::vector<glm::vec3> points;
  for (int x = 0; x < 6; ++x)
    for (int z = 0; z < 5; ++z) points.emplace_back(-20.0f + 8.0f * x, 0.0f, -25.0f + 10.0f * z);
  struct Walker {
    host::NavMeshAgent* agent;
    std::size_t next;
  };
  std::vector<Walker> walkers;
  for (int i = 0; i < count; ++i) {
    host::Object object = host::scene::create("Agent " + std::to_string(i));
    object.setPosition(points[static_cast<std::size_t>(i) % points.size()] + glm::vec3(0, 0, 1));
    auto& agent = object.addComponent<host::NavMeshAgent>();
    walkers.push_back({&agent, static_cast<std::size_t>(i * 7 + 3) % points.size()});
  }
  long sent = 0, refused = 0;
  auto sendOn = [&](Walker& w) {
    if (w.agent->setDestination(points[w.next]))
      ++sent;
    else
      ++refused;
    w.next = (w.next + 11) % points.size();
  };
  for (Walker& w : walkers) sendOn(w);
  level.engine().runFrame(kFrame);

  long walking = 0;
  for (auto _ : state) {
    for (Walker& w : walkers)
      if (!w.agent->hasPath())
        sendOn(w);
      else
        ++walking;
    level.engine().runFrame(kFrame);
  }
  if (refused > 0) state.SkipWithError("some destinations were refused");
  state.SetItemsProcessed(state.iterations() * count);
  state.counters["walkingPerFrame"] =
      static_cast<double>(walking) / static_cast<double>(state.iterations());
  state.counters["destinationsSent"] = static_cast<double>(sent);
}
BENCHMARK(BM_AgentsWalkingFrame)
    ->ArgName("agents")
    ->Arg(25)
    ->Arg(100)
    ->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
