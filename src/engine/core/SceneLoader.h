// Scene and template files (assets/scenes/NAME.json, assets/templates/NAME.json). A file is read
// in two passes: first every object and component is made, then every field is set, so a
// reference may point at an object written later in the file. Nothing of a file runs until all
// of it has loaded: a fault anywhere refuses the whole file with path:line:column and a reason,
// and what was built is discarded without a single hook.
#pragma once

#include <filesystem>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/core/FieldCodec.h"
#include "engine/core/ObjectTable.h"
#include "engine/json/JsonValue.h"
#include "host/Object.h"
#include "host/References.h"

namespace engine {

class Engine;

// Template prototypes, loaded on first use and kept for the life of the engine.
class Templates {
 public:
  explicit Templates(Engine& engine) : engine_(engine) {}
  // The prototype for the name; throws LoadError (from the template's own file) when it cannot
  // be loaded.
  host::Template load(std::string_view name);
  // The name a prototype was loaded under; empty for any other object.
  const std::string& nameOf(host::Object prototype) const;

 private:
  Engine& engine_;
  std::unordered_map<std::string, host::Object> loaded_;
  std::unordered_map<std::uint32_t, std::string> names_;
  std::set<std::string, std::less<>> loading_;  // to refuse a template that contains itself
};

class SceneLoader {
 public:
  explicit SceneLoader(Engine& engine) : engine_(engine) {}
  // Loads and starts the scene; false with "path:line:column: reason" in `error` on a fault.
  bool loadScene(std::string_view name, std::string& error);

 private:
  Engine& engine_;
};

// Checks a scene or template name before it becomes part of a path: letters, digits, spaces,
// '_', '-', '.', not starting with '.'. Names come from scene files and menu bindings.
bool validAssetName(std::string_view name);

}  // namespace engine
