// tarnquil: the desktop game. It takes the player's data folder (one game at a time owns it),
// opens the window (so that everything the scene does at creation — the frame rate, the
// cursor — reaches the real screen), starts the same runner the headless program uses with the
// player's own settings store, plugs the OpenGL renderer into the render world and runs frames
// until the window closes or the game quits: each frame's real delta is the wall time since the
// last, the window's events are the input step's devices, and a limiter sleeps to the target
// frame rate. With --replay it plays a recording in the window instead (app/Playback.h), on a
// store of its own.
#include <SDL.h>

#include <chrono>
#include <cstdio>
#include <iostream>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/input/SdlGamepad.h"
#include "engine/input/SdlInput.h"
#include "engine/platform/FramePacer.h"
#include "engine/platform/Log.h"
#include "engine/platform/Paths.h"
#include "engine/render/GlRenderer.h"
#include "engine/render/RenderWorld.h"
#include "engine/render/Window.h"
#include "engine/replay/Recorder.h"
#include "engine/replay/Recording.h"
#include "host/Log.h"

#include "app/Options.h"
#include "app/Playback.h"
#include "app/RunLimits.h"
#include "app/SimRunner.h"
#include "app/Unplug.h"
#include "app/WatchInGame.h"

namespace {

using Clock = engine::PaceClock;

engine::WindowOptions windowOptions(const app::GameOptions& options,
                                    const engine::replay::Recording* recording) {
  engine::WindowOptions window;
  window.title = "Tarnquil";
  // A recording is watched on the screen it was played on, unless a size is asked for.
  const engine::replay::ScreenState* recorded = recording ? &recording->header.screen : nullptr;
  if (options.windowed) {
    window.width = options.windowed->width;
    window.height = options.windowed->height;
  } else if (recorded && !recorded->fullScreen && recorded->width > 0 && recorded->height > 0) {
    window.width = recorded->width;
    window.height = recorded->height;
  } else {
    SDL_DisplayMode desktop{};
    if (SDL_GetDesktopDisplayMode(0, &desktop) == 0) {
      window.width = desktop.w;
      window.height = desktop.h;
    }
    window.fullScreen = true;
  }
  return window;
}

// The game's own loop: each frame's real delta is the wall time since the last, the window's
// events are the input step's devices.
int playLive(app::SimRunner& runner, engine::Window& window, const engine::GlRenderer& renderer,
             const app::GameOptions& options) {
  engine::Engine& engine = runner.engine();
  engine::SdlGamepad gamepad;
  bool quit = false;
  bool watched = false;  // the last frame's end showed the recording
  engine.setInputFeeder([&](long) {
    // What was pressed when the watching began was let go in the watcher's window.
    if (std::exchange(watched, false)) {
      engine.input().releaseAll(engine::InputSource::Device);
      engine.input().releaseAll(engine::InputSource::Gamepad);
    }
    SDL_Event event;
    const glm::ivec2 size = window.drawableSize();
    while (SDL_PollEvent(&event)) {
      if (event.type == SDL_QUIT) quit = true;
      window.handleEvent(event);
      if (!gamepad.handleEvent(event, engine.input()))
        engine::feedSdlEvent(event, engine.input(), size.y, size.x);
    }
    gamepad.feedFrame(engine.input(), engine.clock().realDelta);
  });
  host::log::info("tarnquil " TARNQUIL_VERSION ": scene \"" + options.scene + "\" started");

  app::RunLimits limits(options);
  const Clock::time_point started = Clock::now();
  Clock::time_point last = started;
  Clock::time_point due = last;
  bool ending = false;
  // Each frame's delta is whole ticks of a ten-thousandth of a second, the rest carried to the
  // next frame: a recording keeps a tick count in two bytes where a raw delta takes eight.
  using Tick = std::chrono::duration<std::int64_t, std::ratio<1, 10000>>;
  while (!quit) {
    const Clock::time_point now = Clock::now();
    const Tick ticks = std::chrono::floor<Tick>(now - last);
    if (runner.frame(static_cast<double>(ticks.count()) / 10000.0) != app::kExitOk) break;
    last += std::chrono::duration_cast<Clock::duration>(ticks);
    if (ending) break;  // the frame that took the screenshot has been drawn
    const bool over = limits.afterFrame(std::chrono::duration<double>(now - started).count());
    if (engine.quitRequested()) break;  // host::application::quit()
    ending = over;
    if (engine.takeWatchReplayRequest()) {
      if (engine::replay::LevelRecordings* levels = runner.levelRecordings()) {
        // The window keeps answering while the frames are held; its input is the watcher's.
        app::watchLevelRecording(engine, *levels, options,
                                 renderer.quality() == engine::GlRenderer::Quality::High, [&] {
                                   SDL_Event event;
                                   while (SDL_PollEvent(&event)) {
                                     if (event.type == SDL_QUIT) quit = true;
                                     window.handleEvent(event);
                                   }
                                 });
        watched = true;
        // The held time is no part of the run: the next frame's delta starts now.
        last = due = Clock::now();
        continue;
      }
    }
    due = engine::nextFrameDue(due, Clock::now(), window.targetFrameRate());
    std::this_thread::sleep_until(due);
  }
  host::log::info("tarnquil: ran " + std::to_string(engine.clock().frame) + " frames in " +
                  std::to_string(std::chrono::duration<double>(Clock::now() - started).count()) +
                  " s");
  return runner.finish();
}

int play(const app::GameOptions& options) {
  // A recording is read before anything opens: a bad one is refused in one line.
  std::optional<engine::replay::Recording> recording;
  if (!options.replay.empty()) {
    std::string error;
    recording = engine::replay::Recording::read(options.replay, error);
    if (!recording) {
      std::cerr << "tarnquil: " << error << '\n';
      return app::kExitBadInput;
    }
  }
  if (!engine::Window::displayAvailable()) {
    std::cerr << "tarnquil: no display to open the game window on (DISPLAY and WAYLAND_DISPLAY "
                 "are unset); tarnquil-sim runs scenes without one\n";
    return app::kExitFailed;
  }
  app::RunConfig config;
  config.program = "tarnquil";
  config.scene = options.scene;
  config.assets = options.assets;
  config.store = app::RunConfig::Store::UserDefault;
  // The game is not meant to repeat itself, unless a developer asks for it.
  config.seed = options.seed ? *options.seed : std::random_device{}();
  config.mobile = options.mobile;
  config.dev = options.dev;
  config.soundDevice = true;
  config.systemClock = true;
  if (recording) {
    // Watching leaves the player's data folder alone: its store, its replays and its log.
    config.replaying(*recording);
  } else {
    // Every run of a level is recorded, so that it can be watched again (the last ten are kept).
    config.levelRecordings = engine::paths::userDataFolder() / "replays";
  }
  // The window and its renderer, set up below before the runner starts, are plugged in before
  // the first scene is made.
  engine::Window* gameWindow = nullptr;
  engine::GlRenderer* gameRenderer = nullptr;
  engine::Engine* plugged = nullptr;  // the engine they are plugged into, once they are
  config.beforeFirstScene = [&](engine::Engine& engine) {
    engine.service<engine::RenderWorld>()->setBackend(gameRenderer);
    engine.attachWindow(gameWindow);
    plugged = &engine;
  };
  app::SimRunner runner(config, std::cerr);
  // A game already running on this data folder owns it: a second start leaves it alone, its
  // log included, and opens no window.
  if (const int status = runner.claimStore(); status != app::kExitOk) return status;
  if (!recording)
    engine::Log::instance().openFile(engine::paths::userDataFolder() / "tarnquil.log");
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    std::cerr << "tarnquil: cannot start the video system: " << SDL_GetError() << '\n';
    return app::kExitFailed;
  }
  std::string error;
  std::unique_ptr<engine::Window> window =
      engine::Window::open(windowOptions(options, recording ? &*recording : nullptr), error);
  SDL_QuitSubSystem(SDL_INIT_VIDEO);  // the window holds its own reference
  if (!window) {
    std::cerr << "tarnquil: " << error << '\n';
    return app::kExitFailed;
  }

  engine::GlRenderer renderer(*window);
  using Quality = app::GameOptions::Quality;
  renderer.setQuality(options.quality == Quality::Low    ? engine::GlRenderer::Quality::Low
                      : options.quality == Quality::High ? engine::GlRenderer::Quality::High
                                                         : renderer.automaticQuality());
  host::log::info(std::string("picture quality: ") +
                  (renderer.quality() == engine::GlRenderer::Quality::High ? "high" : "low"));
  gameWindow = window.get();
  gameRenderer = &renderer;
  // However this ends, the engine lets go of the renderer and the window before they close.
  const app::Unplug unplug{plugged};
  if (const int status = runner.start(); status != app::kExitOk) return status;
  if (recording)
    return app::watchRecording(runner, *recording, options.replay, *window, renderer, options,
                               std::cout, std::cerr);
  return playLive(runner, *window, renderer, options);
}

int run(const std::vector<std::string>& args) {
  app::GameOptions options;
  try {
    options = app::parseGameOptions(args);
  } catch (const app::OptionError& e) {
    std::cerr << "tarnquil: " << e.what() << " (tarnquil --help lists the options)\n";
    return app::kExitBadInput;
  }
  if (options.help) {
    std::cout << app::gameUsage();
    return app::kExitOk;
  }
  if (options.version) {
    std::cout << app::versionLine("tarnquil") << '\n';
    return app::kExitOk;
  }
  try {
    return play(options);
  } catch (const std::exception& e) {
    std::cerr << "tarnquil: " << e.what() << '\n';
    return app::kExitFailed;
  }
}

}  // namespace

// Mesa and libdbus keep a few allocations to the end of a process that opened a GL context, in
// modules they have unloaded by then, so the sanitizer build's leak checker can neither name nor
// suppress them; the game does without it. Only sanitizer builds ask for this.
extern "C" int __lsan_is_turned_off() { return 1; }

int main(int argc, char** argv) {
  const int status = run(std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc));
  std::cout.flush();
  std::cerr.flush();
  std::fflush(nullptr);
  return status;
}
