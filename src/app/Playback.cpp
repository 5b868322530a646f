/*
 * Plays a recording in a window, one pass of a loop per displayed frame. A pass polls the keys,
 * hands the real time since the last pass to the pace, replays the recorded frames that time pays
 * for, draws once and sleeps until the next frame is due. The run ends on a key, a time limit, a
 * replay error or the last recorded frame.
 */
#include "app/Playback.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <optional>
#include <thread>

#include "engine/core/Engine.h"
#include "engine/platform/FramePacer.h"
#include "engine/render/GlRenderer.h"
#include "engine/render/RenderWorld.h"
#include "engine/render/Window.h"

#include "app/PlaybackPace.h"
#include "app/ReplayOverlay.h"
#include "app/RunLimits.h"

namespace app {

namespace {

using Clock = engine::PaceClock;

// What the watcher asked for since the last displayed frame.
struct Keys {
  bool leave = false;
  bool pause = false;  // toggled
  int steps = 0;
};

// Drains the whole queue, so presses between two displayed frames add up: two of space cancel out,
// three right arrows give three steps.
Keys readKeys(engine::Window& window) {
  Keys keys;
  SDL_Event event;
  while (SDL_PollEvent(&event)) {
    window.handleEvent(event);
    if (event.type == SDL_QUIT) keys.leave = true;
    if (event.type != SDL_KEYDOWN) continue;
    switch (event.key.keysym.sym) {
      case SDLK_ESCAPE:
        keys.leave = true;
        break;
      case SDLK_SPACE:
        // Repeats are ignored here, or a held space would flicker between paused and running; a
        // held right arrow does keep stepping.
        if (!event.key.repeat) keys.pause = !keys.pause;
        break;
      case SDLK_RIGHT:
        ++keys.steps;
        break;
      default:
        break;
    }
  }
  return keys;
}

double seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

}  // namespace

int watchRecording(SimRunner& runner, const engine::replay::Recording& recording,
                   const std::filesystem::path& file, engine::Window& window,
                   engine::GlRenderer& renderer, const GameOptions& options, std::ostream& out,
                   std::ostream& err) {
  engine::Engine& engine = runner.engine();
  engine::RenderWorld& world = *engine.service<engine::RenderWorld>();
  const std::size_t frames = recording.frames.size();
  const long cutAt = recording.endHash ? 0 : static_cast<long>(frames);
  if (cutAt)
    out << file.string() << ": cut short: it ends at frame " << frames
        << ", its last whole frame\n";
  ReplayOverlay overlay(world, cutAt);
  // The recorded frames run undrawn; each displayed frame draws once, after the last of them.
  world.setBackend(nullptr);
  const double startGameTime = engine.clock().gameTime;

  // The first picture, as the recording starts, is drawn before its clock does: what the
  // renderer makes ready on its first frame is no part of the run's time.
  overlay.show(0.0, false);
  renderer.draw(world);

  PlaybackPace pace;
  RunLimits limits(options);
  std::size_t next = 0;
  bool paused = false;
  bool ending = false;
  bool diverged = false;
  const Clock::time_point started = Clock::now();
  Clock::time_point last = started;
  Clock::time_point due = started;
  Clock::time_point ended = started;  // the displayed frame that reached the end started
  Clock::duration longest{};          // the longest time between two displayed frames
  while (true) {
    const Keys keys = readKeys(window);
    if (keys.leave) break;
    if (keys.pause) paused = !paused;
    // A step also pauses, so the picture stays on the stepped frame.
    if (keys.steps > 0) paused = true;
    const Clock::time_point now = Clock::now();
    if (paused)
      pace.hold();
    else
      pace.elapse(seconds(now - last));
    longest = std::max(longest, now - last);
    last = now;
    int steps = keys.steps;
    while (next < frames) {
      // The time scale is read afresh for each frame, since the one before may have changed it. At
      // 60 displayed frames a second, recorded frames of 1/120 s run two at a time at scale 1 and
      // four at a time at scale 0.5.
      const double cost =
          PlaybackPace::gameSeconds(recording.frames[next].realDelta, engine.clock().timeScale);
      // Steps take nothing from the pace, so they run even while paused.
      if (steps > 0)
        --steps;
      else if (paused || !pace.take(cost))
        break;
      std::optional<bool> agrees;
      if (const int status = runner.replayFrame(next, agrees); status != kExitOk) return status;
      ++next;
      // An empty result is neither agreement nor divergence. Only the first divergence is
      // reported, and the watching goes on.
      if (agrees == false && !diverged) {
        err << "tarnquil: " << file.string() << ": diverged at frame " << next
            << " (its state differs from the recorded)\n";
        diverged = true;
      }
      if (next == frames) ended = now;
    }
    overlay.show(engine.clock().gameTime - startGameTime, paused);
    renderer.draw(world);
    // When the limit was reached on the pass before, this pass has drawn the one further frame
    // that ends the run.
    if (ending || next == frames) break;
    ending = limits.afterFrame(seconds(now - started));
    due = engine::nextFrameDue(due, Clock::now(), window.targetFrameRate());
    std::this_thread::sleep_until(due);
  }
  // Leaving before the end skips the summary but still finishes the runner.
  if (next == frames)
    out << file.string() << ": watched " << frames << " frames, "
        << engine.clock().gameTime - startGameTime << " s of game time, in "
        << seconds(ended - started) << " s (displayed frames at most " << seconds(longest)
        << " s apart)\n";
  return runner.finish();
}

}  // namespace app
