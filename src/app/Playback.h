// Watching a recording in the game's window. The runner runs the recording's frames with their
// recorded input; this loop decides how many run per displayed frame (PlaybackPace: by game
// time), draws the last of them once with the REPLAY overlay, and reads only the keys that
// steer the watching — Escape leaves, space pauses, the right arrow steps one frame. The
// window's other input is never fed to the game. The program quits at the recording's end.
#pragma once

#include <filesystem>
#include <ostream>

#include "engine/replay/Recording.h"

#include "app/Options.h"
#include "app/SimRunner.h"

namespace engine {
class Window;
class GlRenderer;
}  // namespace engine

namespace app {

// After runner.start() on a config replaying `recording` (read from `file`). Says on `out`
// where a cut recording ends and, at the end, the frames watched, their game time and the real
// time they took; a divergence from the recorded state goes to `err`. Returns the exit status.
int watchRecording(SimRunner& runner, const engine::replay::Recording& recording,
                   const std::filesystem::path& file, engine::Window& window,
                   engine::GlRenderer& renderer, const GameOptions& options, std::ostream& out,
                   std::ostream& err);

}  // namespace app
