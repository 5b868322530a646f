/*
 * Turns the engine's live state into JSON, either as one full dump or as one trace line per call.
 * Both take the registered state through stateJson; the dump adds the store, the scene's objects
 * with their components, and the log. Field values pass through the engine's codec and then have
 * their floats shortened, while floats read straight from the engine go to floatJson directly. The
 * functions read what stands at the moment of the call, so the caller picks the point in the
 * frame. toText is the separate last step that makes a string of the result.
 */
#include "app/Dump.h"

#include <charconv>
#include <cmath>
#include <type_traits>
#include <variant>

#include "engine/core/ComponentTable.h"
#include "engine/core/Engine.h"
#include "engine/core/FieldCodec.h"
#include "engine/platform/Log.h"
#include "engine/store/SettingsStore.h"
#include "host/Registry.h"

namespace app {

namespace {

// The field codec writes floats as doubles; every non-integral number it makes started as a
// float, so each can be narrowed back without loss and then written short.
void shortenFloats(nlohmann::json& value) {
  if (value.is_number_float()) {
    value = floatJson(static_cast<float>(value.get<double>()));
  } else if (value.is_array() || value.is_object()) {
    // Items are taken by reference, so nested numbers are rewritten in place; for an object the
    // loop visits the values and leaves the keys alone.
    for (nlohmann::json& item : value) shortenFloats(item);
  }
}

nlohmann::json fieldJson(const host::FieldType& type, const void* address) {
  nlohmann::json value = engine::toJson(type, address);
  shortenFloats(value);
  return value;
}

nlohmann::json componentsJson(const engine::ObjectData& data) {
  nlohmann::json out = nlohmann::json::array();
  for (host::Component* c : data.components) {
    // Dead components can still be in the list and are left out, so a position in this array need
    // not match one in data.components.
    if (!c->alive()) continue;
    const host::KindInfo& kind = *host::ComponentAccess::kind(*c);
    nlohmann::json entry = {{"type", kind.name}, {"enabled", c->enabled()}};
    for (const host::FieldDesc& field : kind.fields)
      entry[field.name] = fieldJson(*field.type, field.address(*c));
    out.push_back(std::move(entry));
  }
  return out;
}

nlohmann::json objectsJson(engine::Engine& engine) {
  nlohmann::json out = nlohmann::json::array();
  engine::ObjectTable& objects = engine.objects();
  for (std::uint32_t index : sceneObjects(engine)) {
    const engine::ObjectData& data = objects.slot(index);
    const glm::vec3 position = objects.worldPosition(index);
    const glm::vec3 angles = engine::eulerFromQuat(objects.worldRotation(index));
    nlohmann::json entry = {
        {"name", data.name},
        {"tag", data.tag},
        {"active", data.activeSelf},
        {"position", {floatJson(position.x), floatJson(position.y), floatJson(position.z)}},
        {"rotation", {floatJson(angles.x), floatJson(angles.y), floatJson(angles.z)}},
        {"components", componentsJson(data)}};
    // Services come last because they add to an entry that already has its own keys.
    for (engine::Service* service : engine.services())
      service->describe(objects.handle(index), entry);
    out.push_back(std::move(entry));
  }
  return out;
}

nlohmann::json storeJson(engine::Engine& engine) {
  nlohmann::json out = nlohmann::json::object();
  for (const engine::SettingsStore::Entry& e : engine.store().entries())
    std::visit(
        [&](auto value) {
          // Chosen at compile time for each type the variant holds; with a plain if, the floatJson
          // call would have to compile for the other types too.
          if constexpr (std::is_same_v<decltype(value), float>)
            out[e.key] = floatJson(value);
          else
            out[e.key] = value;
        },
        e.value);
  return out;
}

nlohmann::json logJson() {
  nlohmann::json out = nlohmann::json::array();
  for (const engine::LogLine& line : engine::Log::instance().lines())
    out.push_back({{"level", engine::Log::levelName(line.level)}, {"text", line.text}});
  return out;
}

}  // namespace

nlohmann::json floatJson(float value) {
  if (!std::isfinite(value)) return value;  // written as null: JSON has no such numbers
  // to_chars without a precision gives the fewest digits that identify the float, and 32
  // characters are enough for any of them. Reading those digits back as a double is what drops the
  // tail: 0.1f prints as "0.1", which parses to the double 0.1.
  char text[32];
  const auto written = std::to_chars(text, text + sizeof text, value);
  double shortest = value;
  std::from_chars(text, written.ptr, shortest);
  return shortest;
}

nlohmann::json stateJson() {
  nlohmann::json out = nlohmann::json::object();
  for (const host::StateDesc& state : host::registry().states())
    out[state.name] = fieldJson(*state.type, state.address);
  return out;
}

std::vector<std::uint32_t> sceneObjects(engine::Engine& engine) {
  const engine::ObjectTable& objects = engine.objects();
  std::vector<std::uint32_t> out;
  for (std::uint32_t root : objects.roots()) {
    const engine::ObjectData& data = objects.slot(root);
    // Only the root is tested for being alive and in the scene; what lies below it is left to
    // collectTree.
    if (data.alive && data.realm == engine::Realm::Scene) objects.collectTree(root, out);
  }
  return out;
}

nlohmann::json traceLine(engine::Engine& engine) {
  const engine::Clock& clock = engine.clock();
  // The time scale this frame ran at, so that frameTime = dt × timeScale holds on every line
  // even while the game changes the scale each frame; a write made during the frame shows on
  // the next line (and in the dump).
  return {{"frame", clock.frame},
          {"timeScale", floatJson(clock.frameScale)},
          {"frameTime", clock.frameTime},
          {"state", stateJson()}};
}

nlohmann::json dumpJson(engine::Engine& engine) {
  return {{"scene", engine.sceneName()},
          {"frame", engine.clock().frame},
          {"timeScale", floatJson(engine.clock().timeScale)},
          {"state", stateJson()},
          {"store", storeJson(engine)},
          {"objects", objectsJson(engine)},
          {"log", logJson()}};
}

std::string toText(const nlohmann::json& value, int indent) {
  // With the library's default handler a byte that is not UTF-8 would throw; here it becomes the
  // replacement character. The false leaves non-ASCII text as it is instead of escaping it.
  return value.dump(indent, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace app
