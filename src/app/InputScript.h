// The headless runner's scripted input: a JSON array of steps, each applied at the start of its
// frame through the engine's input feeder, so the frame's components see it exactly as they
// would see a player's hands. Everything that can be checked without running is checked when
// the file loads — step keys, value types, numbers beyond what the input takes, key names, the
// component kind and method of a "call" and its arguments — and refused with path:line:column,
// because a script that fails in frame 5,000 wastes a whole run. What depends on the running
// scene (is there an active object of that name, does it carry that component, does a widget
// take the click) is only known in its frame: a miss there is a logged warning and the run goes
// on.
//
// Within one step the parts apply in a fixed order: hold, release, tap, axis, mouse, keys down,
// keys up, click, slider, call. Steps must come in frame order; several may share a frame and
// then apply in file order.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <glm/glm.hpp>

#include "engine/input/NameTable.h"
#include "engine/json/JsonValue.h"
#include "host/Fields.h"
#include "host/Key.h"

namespace engine {
class Engine;
namespace json {
class Document;
}
}  // namespace engine

namespace app {

struct ScriptStep {
  long frame = 0;
  engine::json::Position position;  // of the step, for run-time warnings
  std::vector<engine::NameId> hold;
  std::vector<engine::NameId> release;
  std::vector<engine::NameId> tap;
  std::vector<std::pair<engine::NameId, float>> axes;
  std::optional<glm::vec2> mouse;  // pixels, +x right, +y up
  std::vector<host::Key> keysDown;
  std::vector<host::Key> keysUp;
  std::optional<std::string> click;  // object name
  struct Slider {
    std::string object;
    float value;
  };
  std::optional<Slider> slider;
  struct Call {
    std::string object;
    const host::KindInfo* kind;
    const host::HandlerDesc* handler;
    std::vector<host::HandlerArg> args;
  };
  std::optional<Call> call;
};

class InputScript {
 public:
  // An empty script (no --input).
  InputScript() = default;

  // Reads and checks a script file. Kinds named by "call" must be registered first. On a fault,
  // nullopt and "path:line:column: reason" in `error`, with the path as given.
  static std::optional<InputScript> load(const std::filesystem::path& path, std::string& error);
  // The same for script text, its faults reported against `shownPath`.
  static std::optional<InputScript> parse(std::string_view text, const std::string& shownPath,
                                          std::string& error);

  // Which parts of a step apply: a replay feeds the input it recorded and takes only the
  // widget parts (click, slider, call) from the script.
  enum class Parts { All, Widgets };
  // Applies every step of `frame`; called once per frame, frames rising.
  void apply(long frame, engine::Engine& engine, Parts parts = Parts::All);

  const std::vector<ScriptStep>& steps() const { return steps_; }

 private:
  static std::optional<InputScript> fromDocument(const engine::json::Document& document,
                                                 const std::string& shownPath, std::string& error);
  void applyStep(const ScriptStep& step, engine::Engine& engine, Parts parts);
  // "frame 12: <what> (script.json:4:3)", logged as a warning.
  void warn(const ScriptStep& step, const std::string& what) const;

  std::string path_;  // as given, for warnings
  std::vector<ScriptStep> steps_;
  std::size_t next_ = 0;
};

}  // namespace app
