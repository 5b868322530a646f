// What one physics step costs in a busy arena: boxes falling onto a floor and piling up, and a
// component casting rays in every step the way weapons and line-of-sight checks do. Each
// iteration is one engine frame of 0.02 s, which runs exactly one physics step; every 100 steps
// (outside the timing) the boxes are lifted back to where they started, so the figure stays an
// average over falling, landing and resting rather than drifting towards a sleeping pile.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/Engine.h"
#include "engine/physics/PhysicsWorld.h"
#include "host/Component.h"
#include "host/Physics.h"
#include "host/Registry.h"
#include "host/Scene.h"

#include "TempFolder.h"

namespace {

constexpr double kFrame = 0.02;      // s: one physics step at the default step
constexpr int kStepsPerDrop = 100;   // steps before the boxes are lifted again
constexpr float kFieldHalf = 15.0f;  // m: the floor is 30 m square

// Casts `rays` rays each step: half straight down over the field, half level through the pile.
class BenchRayFan : public host::Component {
 public:
  int rays = 0;
  long cast = 0;
  long hits = 0;

  void onPhysicsStep() override {
    host::RaycastHit hit;
    const int down = rays / 2;
    for (int i = 0; i < rays; ++i) {
      const float t = (static_cast<float>(i % 50) + 0.5f) / 50.0f;  // 0 … 1 across the field
      const float u = (static_cast<float>(i / 50 % 50) + 0.5f) / 50.0f;
      const float x = -kFieldHalf + 2 * kFieldHalf * t;
      const float z = -kFieldHalf + 2 * kFieldHalf * u;
      const bool vertical = i < down;
      const glm::vec3 origin = vertical ? glm::vec3(x, 20, z) : glm::vec3(-kFieldHalf, 0.7f + u, z);
      const glm::vec3 direction =
          vertical ? glm::vec3(0, -1, 0) : glm::vec3(1, 0, 0.1f * (t - 0.5f));
      hits += host::physics::raycast(origin, direction, 40.0f, hit);
      ++cast;
    }
  }
};

void BM_PhysicsStep(benchmark::State& state) {
  const int boxCount = static_cast<int>(state.range(0));
  const int rayCount = static_cast<int>(state.range(1));
  engine::registerPhysicsKinds(host::registry());
  host::registry().component<BenchRayFan>("BenchRayFan");

  testsupport::TempFolder folder("bench-physics");
  engine::Engine engine(engine::EngineOptions{
      .assets = TARNQUIL_SOURCE_ASSETS, .storeFile = folder.path() / "settings.db", .seed = 1});
  auto owned = std::make_unique<engine::PhysicsWorld>(engine);
  engine::PhysicsWorld& world = *owned;
  engine.adoptService(std::move(owned));

  host::Object floor = host::scene::create("Floor");
  floor.setPosition({0, -0.5f, 0});
  floor.addComponent<host::BoxCollider>().size = {2 * kFieldHalf, 1, 2 * kFieldHalf};

  // Ten by ten columns 1.5 m apart, layers 2 m apart from 3 m up.
  struct Box {
    host::Rigidbody* body;
    glm::vec3 start;
  };
  std::vector<Box> boxes;
  for (int i = 0; i < boxCount; ++i) {
    const glm::vec3 start(-6.75f + 1.5f * static_cast<float>(i % 10), 3.0f + 2.0f * (i / 100),
                          -6.75f + 1.5f * static_cast<float>(i / 10 % 10));
    host::Object object = host::scene::create("Box " + std::to_string(i));
    object.setPosition(start);
    auto& body = object.addComponent<host::Rigidbody>();
    object.addComponent<host::BoxCollider>();
    boxes.push_back({&body, start});
  }
  auto& fan = host::scene::create("Rays").addComponent<BenchRayFan>();
  fan.rays = rayCount;

  engine.runFrame(kFrame);  // first frames, and every body joins the world
  const long stepsBefore = engine.clock().physicsSteps;
  const long castBefore = fan.cast, hitsBefore = fan.hits;
  long sinceDrop = 1;
  for (auto _ : state) {
    if (sinceDrop++ == kStepsPerDrop) {
      state.PauseTiming();
      for (const Box& box : boxes) {
        box.body->object().setPosition(box.start);
        box.body->object().setRotation(glm::quat(1, 0, 0, 0));
        box.body->setVelocity(glm::vec3(0));
        box.body->setAngularVelocity(glm::vec3(0));
      }
      sinceDrop = 1;
      state.ResumeTiming();
    }
    engine.runFrame(kFrame);
  }

  const double steps = static_cast<double>(engine.clock().physicsSteps - stepsBefore);
  state.counters["bodies"] = static_cast<double>(world.bodyCount());
  state.counters["raysPerStep"] = steps > 0 ? (fan.cast - castBefore) / steps : 0;
  state.counters["hitsPerStep"] = steps > 0 ? (fan.hits - hitsBefore) / steps : 0;
  state.counters["stepsPerFrame"] = steps / static_cast<double>(state.iterations());
}
BENCHMARK(BM_PhysicsStep)
    ->ArgNames({"boxes", "rays"})
    ->Args({500, 1000})
    ->Args({500, 0})
    ->Args({0, 1000})
    ->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
