// Watching the level's recording from inside the game (the death screen's WATCH REPLAY): the
// recording so far is copied and closed at the frame that asked, and the same program plays the
// copy (tarnquil --replay) as a process of its own, in a window of its own, while the game waits
// with its frames held. Only one engine may run in a process, and a replay must never touch the
// player's store, state or recordings: a process of its own keeps all of that apart by
// construction. When the watching ends the game goes on from the frame it held.
#pragma once

#include <filesystem>
#include <functional>

#include "app/Options.h"

namespace engine {
class Engine;
}
namespace engine::replay {
class LevelRecordings;
}

namespace app {

// The arguments that make this program watch `recording` with the look the game has now: the
// same assets folder and picture quality. The size and full-screen state come from the
// recording.
std::vector<std::string> watchArguments(const std::filesystem::path& recording,
                                        const GameOptions& options, bool highQuality);

// Copies the recording `levels` is writing, runs the watcher on it and waits, calling `wait`
// about every 30 ms so that the game's window stays responsive; then removes the copy. Says in
// the log what happened. Nothing happens when no level is being recorded.
void watchLevelRecording(engine::Engine& engine, engine::replay::LevelRecordings& levels,
                         const GameOptions& options, bool highQuality,
                         const std::function<void()>& wait);

}  // namespace app
