// What one frame of the engine costs with N components that each have an onFrame and an
// onPhysicsStep: the clock, the hook lists, the per-call failure containment and the physics
// clock's catch-up, with no world to step and nothing to draw. A frame is 1/120 s of wall time,
// so a physics step (0.02 s) falls due about every 2.4 frames; the figure is the average.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <system_error>

#include "engine/core/Engine.h"
#include "host/Component.h"
#include "host/Registry.h"
#include "host/Time.h"

#include "TempFolder.h"

namespace {

// Turns at a steady rate in game time and counts its physics steps: about the least a real
// component does in its hooks.
class BenchSpinner : public host::Component {
 public:
  void onFrame() override { angle_ += kDegreesPerSecond * host::time::frameTime(); }
  void onPhysicsStep() override { ++steps_; }

 private:
  static constexpr float kDegreesPerSecond = 90.0f;
  float angle_ = 0.0f;  // degrees
  long steps_ = 0;
};

void BM_RunFrame(benchmark::State& state) {
  host::registry().component<BenchSpinner>("BenchSpinner");
  const host::KindInfo* kind = host::registry().findKind("BenchSpinner");
  if (!kind) {
    state.SkipWithError("BenchSpinner did not register");
    return;
  }

  testsupport::TempFolder folder("bench");
  engine::Engine engine(engine::EngineOptions{
      .assets = TARNQUIL_SOURCE_ASSETS, .storeFile = folder.path() / "settings.db", .seed = 1});
  const auto count = state.range(0);
  for (long i = 0; i < count; ++i) {
    host::Object object = engine.createObject("Spinner " + std::to_string(i), host::Object{});
    engine.addComponent(object, *kind);
  }
  // The first frame runs the first-frame step for every new component; time the steady state.
  engine.runFrame(1.0 / 120);

  for (auto _ : state) engine.runFrame(1.0 / 120);

  state.SetItemsProcessed(state.iterations() * count);
  state.counters["physicsStepsPerFrame"] =
      static_cast<double>(engine.clock().physicsSteps) / static_cast<double>(engine.clock().frame);
}
BENCHMARK(BM_RunFrame)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
