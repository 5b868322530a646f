// What the headless runner writes about a run: the dump after the last frame and one trace line
// per frame. Both are built from the engine's own tables — game-wide variables and component
// fields through the registry's field types, so nothing here knows a game class — and are
// plain JSON that a test in any language can read. Floats are written in their shortest form
// (0.1, not 0.10000000149011612), so a value a scene or the game set reads back as written.
#pragma once

#include <cstdint>
#include <vector>

#include <nlohmann/json.hpp>

namespace engine {
class Engine;
}

namespace app {

// The float as the JSON number with the fewest digits that reads back to the same float.
nlohmann::json floatJson(float value);

// Every registered game-wide variable by its "Class.name".
nlohmann::json stateJson();

// Live objects of the running scene (not template prototypes), parents before children, roots
// in creation order; slot indices.
std::vector<std::uint32_t> sceneObjects(engine::Engine& engine);

// {"frame", "timeScale", "frameTime", "state"} at the end of a frame: the time scale that frame
// ran at (frameTime = dt × timeScale) and the game-wide variables as they stand.
nlohmann::json traceLine(engine::Engine& engine);

// {"scene", "frame", "timeScale", "state", "store", "objects", "log"} as they stand; timeScale
// is the last one written (what the game reads, and the next frame would run at). Each object
// has its name, tag, active flag (its own, as a scene sets it), world position, its components'
// fields and whatever the engine's services add (a label's "text" …).
nlohmann::json dumpJson(engine::Engine& engine);

// Text for a file: one line for the trace (indent < 0) or indented for the dump. Bytes that are
// not UTF-8 (a name set by game code, a log line quoting a file) are replaced, not fatal.
std::string toText(const nlohmann::json& value, int indent = -1);

}  // namespace app
