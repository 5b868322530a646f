// What the renderer costs per frame with 2,000 objects of 10 kinds (5 shapes × 2 materials),
// drawn instanced by a 1280 × 720 camera with the sun's shadows on (the renderer's high quality,
// so every frame also draws the shadow map). Two figures:
//   BM_RendererCpu       the main thread's CPU time in one draw: gathering, sorting, the
//                        instance upload and the GL calls (what a frame pays on our thread).
//                        Its counter prepare_us is the part before the GL calls, our own code;
//                        the rest is the driver, which with Mesa's software renderer also
//                        shades every vertex on this thread.
//   BM_RendererFinished  wall time of a draw and glFinish: the whole frame including the GL
//                        driver's rasterising (Mesa's software renderer on machines without a
//                        GPU, where it dominates).
// Without a display the window is an offscreen EGL one, so this runs anywhere.
#include <benchmark/benchmark.h>
#include <time.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "engine/core/Engine.h"
#include "engine/render/GlRenderer.h"
#include "engine/render/RenderWorld.h"
#include "engine/render/Window.h"
#include "engine/services/StandardServices.h"
#include "host/Registry.h"
#include "host/Render.h"
#include "host/Scene.h"

#include "TempFolder.h"

namespace {

double threadSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return t.tv_sec + t.tv_nsec * 1e-9;
}

// A scene of `count` objects on a grid in front of the camera, in 10 kinds.
struct Arena {
  testsupport::TempFolder folder{"bench-render"};
  std::unique_ptr<engine::Window> window;
  std::unique_ptr<engine::Engine> engine;
  std::unique_ptr<engine::GlRenderer> renderer;
  std::string error;

  explicit Arena(long count) {
    if (!engine::Window::displayAvailable()) setenv("SDL_VIDEODRIVER", "offscreen", 1);
    engine::WindowOptions options;
    options.hidden = true;
    window = engine::Window::open(options, error);
    if (!window) return;
    engine::registerEngineKinds(host::registry());
    engine = std::make_unique<engine::Engine>(engine::EngineOptions{
        .assets = TARNQUIL_SOURCE_ASSETS, .storeFile = folder.path() / "settings.db", .seed = 1});
    engine::startStandardServices(*engine, folder.path() / "navmesh");
    renderer = std::make_unique<engine::GlRenderer>(*window);
    renderer->setSwapBuffers(false);
    engine->attachWindow(window.get());
    engine->service<engine::RenderWorld>()->setBackend(renderer.get());

    host::Object camera = host::scene::create("Camera");
    camera.setPosition({0, 12, -30});
    camera.setEulerAngles({20, 0, 0});
    camera.addComponent<host::Camera>();
    host::scene::create("Sun").addComponent<host::Light>();
    using host::PrimitiveMesh;
    const PrimitiveMesh shapes[] = {PrimitiveMesh::Box, PrimitiveMesh::Sphere,
                                    PrimitiveMesh::Capsule, PrimitiveMesh::Cylinder,
                                    PrimitiveMesh::Quad};
    for (long i = 0; i < count; ++i) {
      host::Object object = host::scene::create("Thing");
      object.setPosition({(i % 50) * 1.5f - 37.0f, 0.5f, (i / 50) * 1.5f});
      object.setEulerAngles({0, i * 7.0f, 0});
      auto& mesh = object.addComponent<host::MeshRenderer>();
      mesh.mesh = shapes[i % 5];
      host::Material m;
      m.color = (i / 5) % 2 ? host::Color(0.8f, 0.2f, 0.2f, 1) : host::Color(0.3f, 0.3f, 0.35f, 1);
      mesh.materials = {m};
    }
    engine->runFrame(1.0 / 120);  // first frames, uploads
  }
};

void BM_RendererCpu(benchmark::State& state) {
  Arena arena(state.range(0));
  if (!arena.window) {
    state.SkipWithError(arena.error.c_str());
    return;
  }
  auto& world = *arena.engine->service<engine::RenderWorld>();
  double prepare = 0;
  for (auto _ : state) {
    const double start = threadSeconds();
    arena.renderer->draw(world);
    state.SetIterationTime(threadSeconds() - start);
    prepare += arena.renderer->stats().prepareSeconds;
    glFinish();  // the driver's work stays out of the next iteration
  }
  state.counters["prepare_us"] = prepare * 1e6 / static_cast<double>(state.iterations());
  state.counters["drawCalls"] = arena.renderer->stats().drawCalls;
  state.counters["instances"] = arena.renderer->stats().instances;
}
BENCHMARK(BM_RendererCpu)->Arg(2000)->UseManualTime()->Unit(benchmark::kMicrosecond);

void BM_RendererFinished(benchmark::State& state) {
  Arena arena(state.range(0));
  if (!arena.window) {
    state.SkipWithError(arena.error.c_str());
    return;
  }
  auto& world = *arena.engine->service<engine::RenderWorld>();
  for (auto _ : state) {
    arena.renderer->draw(world);
    glFinish();
  }
}
BENCHMARK(BM_RendererFinished)->Arg(2000)->Unit(benchmark::kMillisecond);

}  // namespace

// Mesa keeps memory to the end of a GL process in modules it unloads (see the window tests).
extern "C" int __lsan_is_turned_off() { return 1; }

BENCHMARK_MAIN();
