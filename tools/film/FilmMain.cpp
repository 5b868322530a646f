// tarnquil-film [--music WAV] OUT.mp4: makes the intro video. It plays level 1 in a hidden window
// with a fixed frame time, flies a camera of its own over the level (drawn above every other
// camera), hides the player's HUD and body, reads every frame back and writes them with the
// music as OUT.mp4 (into a temporary name first, renamed into place once complete).
//
// Exit status: 0 written; 1 something failed (one line says what); 2 a bad option; 3 this
// machine cannot make it (no display, no OpenGL 3.3 context, no H.264 or AAC encoder), so a
// build can go on without the video.
#include <SDL.h>
#include <unistd.h>

extern "C" {
#include <libavutil/log.h>
}

#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

#include "engine/audio/ClipData.h"
#include "engine/core/Engine.h"
#include "engine/platform/FileBytes.h"
#include "engine/platform/Log.h"
#include "engine/platform/Paths.h"
#include "engine/render/GlRenderer.h"
#include "engine/render/RenderWorld.h"
#include "engine/render/Window.h"
#include "host/Log.h"
#include "host/Render.h"
#include "host/Scene.h"

#include "IntroFlight.h"
#include "Mp4Writer.h"
#include "app/Options.h"
#include "app/SimRunner.h"
#include "app/Unplug.h"

namespace film {

namespace {

constexpr int kExitUnavailable = 3;
constexpr int kWidth = 640, kHeight = 360;  // pixels
constexpr int kFps = 25;
constexpr int kCameraDepth = 1000;     // above any camera a scene has
constexpr float kFieldOfView = 60.0f;  // degrees, vertical

const char* const kUsage =
    "usage: tarnquil-film [--music WAV] OUT.mp4\n"
    "  makes the intro video of level 1 (H.264 and AAC in MP4) as OUT.mp4; the music is the\n"
    "  generated sounds/cutscene-music.wav unless --music names another WAV\n";

struct Options {
  std::filesystem::path out;
  std::filesystem::path music;
};

// The player's camera, with what hangs from it (fists, the weapon in hand), and the widgets
// drawn over the scene (the HUD, on-screen controls, menus) are not part of a flight.
void hidePlayer(engine::Engine& engine, host::Object filmCamera) {
  auto* render = engine.service<engine::RenderWorld>();
  render->setOverlay(nullptr);
  const host::Object player = host::scene::findWithTag("Player");
  for (const auto& camera : render->cameras()) {
    host::Object object = camera->object();
    if (object == filmCamera) continue;
    for (host::Object up = object; up; up = up.parent())
      if (up == player) object.setActive(false);
  }
}

std::string temporaryName(const std::filesystem::path& out) {
  return out.string() + "." + std::to_string(getpid()) + ".part";
}

int make(const Options& options) {
  // The music first: a missing file is a fault of the build, whatever the machine.
  std::vector<std::uint8_t> bytes;
  host::ClipData music;
  std::string error;
  if (!engine::readFileBytes(options.music, engine::files::kSound, bytes, error) ||
      !engine::decodeSound(bytes, music, error)) {
    std::cerr << "tarnquil-film: " << options.music.string() << ": " << error << '\n';
    return app::kExitFailed;
  }
  if (!engine::Window::displayAvailable()) {
    std::cerr << "tarnquil-film: no display to draw on (DISPLAY is unset)\n";
    return kExitUnavailable;
  }

  // The game's own log and FFmpeg's notes stay out of the build's output; the run's faults are
  // reported on their own.
  engine::Log::instance().setEcho(false);
  av_log_set_level(AV_LOG_ERROR);

  app::RunConfig config;
  config.program = "tarnquil-film";
  config.scene = "1";
  engine::Window* window = nullptr;
  engine::GlRenderer* renderer = nullptr;
  engine::Engine* plugged = nullptr;
  config.beforeFirstScene = [&](engine::Engine& engine) {
    engine.service<engine::RenderWorld>()->setBackend(renderer);
    engine.attachWindow(window);
    plugged = &engine;
  };
  app::SimRunner runner(config, std::cerr);
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    std::cerr << "tarnquil-film: cannot start the video system: " << SDL_GetError() << '\n';
    return kExitUnavailable;
  }
  engine::WindowOptions windowOptions;
  windowOptions.title = "tarnquil-film";
  windowOptions.width = kWidth;
  windowOptions.height = kHeight;
  windowOptions.hidden = true;
  std::unique_ptr<engine::Window> ownWindow = engine::Window::open(windowOptions, error);
  SDL_QuitSubSystem(SDL_INIT_VIDEO);  // the window holds its own reference
  if (!ownWindow) {
    std::cerr << "tarnquil-film: no OpenGL context: " << error << '\n';
    return kExitUnavailable;
  }
  std::unique_ptr<engine::GlRenderer> ownRenderer;
  try {
    ownRenderer = std::make_unique<engine::GlRenderer>(*ownWindow);
  } catch (const std::exception& e) {
    std::cerr << "tarnquil-film: no OpenGL 3.3 renderer: " << e.what() << '\n';
    return kExitUnavailable;
  }
  ownRenderer->setSwapBuffers(false);  // nobody looks at the window
  window = ownWindow.get();
  renderer = ownRenderer.get();
  const app::Unplug unplug{plugged};

  if (const int status = runner.start(); status != app::kExitOk) return status;
  engine::Engine& engine = runner.engine();

  host::Object cameraObject = host::scene::create("FilmCamera");
  auto& camera = cameraObject.addComponent<host::Camera>();
  camera.depth = kCameraDepth;
  camera.fieldOfView = kFieldOfView;
  // The sky the player sees at full health: white at the horizon, blue overhead.
  camera.clearFlags = host::ClearMode::SolidColor;
  camera.backgroundColor = {1.0f, 1.0f, 1.0f, 0.0f};
  camera.skyShade = {0.42f, 0.62f, 0.98f, 1.0f};
  hidePlayer(engine, cameraObject);

  Mp4Settings settings;
  settings.width = kWidth;
  settings.height = kHeight;
  settings.fps = kFps;
  settings.sound = std::move(music.samples);
  settings.soundChannels = music.channels;
  settings.soundRate = music.rate;
  const std::string part = temporaryName(options.out);
  Mp4Writer::Status status = Mp4Writer::Status::Ok;
  std::unique_ptr<Mp4Writer> writer = Mp4Writer::open(part, settings, status, error);
  // Whatever happens from here, no half-written file stays behind.
  struct RemovePart {
    const std::string& path;
    bool keep = false;
    ~RemovePart() {
      std::error_code ec;
      if (!keep) std::filesystem::remove(path, ec);
    }
  } removePart{part};
  if (!writer) {
    std::cerr << "tarnquil-film: " << error << '\n';
    return status == Mp4Writer::Status::Unavailable ? kExitUnavailable : app::kExitFailed;
  }

  const FlightPath flight = introFlight();
  const auto frames = int(std::lround(flight.length() * kFps));
  const auto started = std::chrono::steady_clock::now();
  for (int i = 0; i < frames; ++i) {
    const FlightPose pose = flight.at(flight.length() * i / (frames - 1));
    cameraObject.setPosition(pose.position);
    cameraObject.lookAt(pose.target);
    if (const int frameStatus = runner.frame(1.0 / kFps); frameStatus != app::kExitOk)
      return frameStatus;
    if (!writer->addPicture(renderer->readFrame(), error)) {
      std::cerr << "tarnquil-film: frame " << i + 1 << ": " << error << '\n';
      return app::kExitFailed;
    }
  }
  if (!writer->finish(error)) {
    std::cerr << "tarnquil-film: " << error << '\n';
    return app::kExitFailed;
  }
  writer.reset();
  std::error_code ec;
  std::filesystem::rename(part, options.out, ec);
  if (ec) {
    std::cerr << "tarnquil-film: cannot move " << part << " to " << options.out.string() << ": "
              << ec.message() << '\n';
    return app::kExitFailed;
  }
  removePart.keep = true;
  int errors = 0;
  for (const auto& line : engine::Log::instance().lines())
    if (line.level == host::log::Level::Error) ++errors;
  std::printf("tarnquil-film: %s: %d frames at %d fps (%.1f s) in %.1f s%s\n", options.out.c_str(),
              frames, kFps, double(frames) / kFps,
              std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count(),
              errors ? (", the game logged " + std::to_string(errors) + " errors").c_str() : "");
  return runner.finish();
}

}  // namespace

}  // namespace film

// Mesa and libdbus keep a few allocations to the end of a process that opened a GL context, in
// modules they have unloaded by then; like the game, the film does without the leak checker.
extern "C" int __lsan_is_turned_off() { return 1; }

int main(int argc, char** argv) {
  film::Options options;
  options.music = engine::paths::defaultGeneratedFolder() / "sounds" / "cutscene-music.wav";
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--help") {
      std::cout << film::kUsage;
      return 0;
    }
    if (arg == "--music" && i + 1 < argc) {
      options.music = argv[++i];
    } else if (!arg.empty() && arg[0] != '-' && options.out.empty()) {
      options.out = arg;
    } else {
      std::cerr << "tarnquil-film: unexpected argument \"" << arg << "\"\n" << film::kUsage;
      return app::kExitBadInput;
    }
  }
  if (options.out.empty()) {
    std::cerr << film::kUsage;
    return app::kExitBadInput;
  }
  int status = app::kExitFailed;
  try {
    status = film::make(options);
  } catch (const std::exception& e) {
    std::cerr << "tarnquil-film: " << e.what() << '\n';
  }
  std::cout.flush();
  std::cerr.flush();
  std::fflush(nullptr);
  return status;
}
