/*
 * Turns scene and template JSON files into object trees in two passes. Pass one makes the objects,
 * adds their components and records ids; pass two fills in the component fields, which may refer
 * to any id in the file or to a template. Reading a template reference loads that template's file
 * by the same two passes, once, after which the prototype is reused. A fault anywhere throws, and
 * the load that was under way discards the trees it made. A scene is built beside the current one
 * and replaces it only after both passes succeed.
 */
#include "engine/core/SceneLoader.h"

#include <algorithm>
#include <system_error>

#include "engine/core/Engine.h"
#include "engine/json/JsonDocument.h"
#include "host/Registry.h"

namespace engine {

using host::ComponentAccess;

// The name becomes a file name, so the allowed characters leave out path separators: \"door_2\"
// passes, while \"a/b\" and \"..\" do not. Lengths of 1 to 128 bytes are accepted.
bool validAssetName(std::string_view name) {
  if (name.empty() || name.size() > 128 || name.front() == '.') return false;
  return std::all_of(name.begin(), name.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == ' ' ||
           c == '_' || c == '-' || c == '.';
  });
}

namespace {

// One file being built: its objects by id and the components whose fields wait for pass two.
class FileBuild : public ReferenceResolver {
 public:
  // The path is used only to word error messages; the realm is given to every object this build
  // makes.
  FileBuild(Engine& engine, std::string path, Realm realm)
      : engine_(engine), path_(std::move(path)), realm_(realm) {}

  std::string where(json::Position position, std::string_view reason) const override {
    return json::formatError(path_, position, reason);
  }
  // An unknown id gives an empty handle, not an error. The map is complete only after pass one, so
  // a lookup before that can miss an object further down the file.
  host::Object object(std::string_view id) const override {
    const auto it = ids_.find(std::string(id));
    return it == ids_.end() ? host::Object{} : it->second;
  }
  host::Template templateNamed(std::string_view name, json::Position position) override {
    // Checked before the name is joined into a path.
    if (!validAssetName(name)) fail(position, "invalid template name " + json::quote(name));
    return loadTemplate(name, position);
  }
  // A template that does not exist is this file's fault, at the reference; a fault inside the
  // template's own file is reported there.
  host::Template loadTemplate(std::string_view name, json::Position position) {
    // With an error code, a path that cannot be examined counts as no file instead of throwing a
    // filesystem error past the position given here.
    std::error_code ec;
    const auto path = engine_.assetsFolder() / "templates" / (std::string(name) + ".json");
    if (!std::filesystem::is_regular_file(path, ec))
      fail(position, "no template " + json::quote(name) + " (" + path.string() + ")");
    return engine_.templates().load(name);
  }
  void checkAsset(std::string_view path, json::Position position) const override {
    const std::filesystem::path relative(path);
    // Compares whole path parts: \"a..b/c.png\" is accepted, while \"a/../c.png\" is refused even
    // though it would end up inside the folder.
    const bool escapes =
        relative.is_absolute() || std::any_of(relative.begin(), relative.end(),
                                              [](const auto& part) { return part == ".."; });
    if (path.empty() || escapes)
      fail(position, "asset paths stay inside the assets folder: " + json::quote(path));
    std::error_code ec;
    const auto file = engine_.assetSearch().find(relative);
    if (!std::filesystem::is_regular_file(file, ec))
      fail(position, "no asset file " + json::quote(path) + " (" + file.string() + ")");
  }

  // Pass one: the object, its components (fields not yet set) and its children.
  host::Object build(const json::Value& entry, host::Object parent);
  // Pass two.
  void setFields();
  // On a fault: everything made so far goes, without hooks.
  void discard() {
    // Newest trees go first. The list holds only tree roots, and clearing it makes a second call
    // harmless.
    for (auto it = made_.rbegin(); it != made_.rend(); ++it) engine_.discardTree(*it);
    made_.clear();
  }
  const std::vector<host::Object>& roots() const { return roots_; }

 private:
  void applyCommon(const json::Value& entry, host::Object object);
  void registerId(const json::Value& entry, host::Object object);

  // Both pointers are borrowed. The JSON root must stay alive and unchanged until setFields has
  // run, which is why the callers keep it in a local.
  struct PendingComponent {
    host::Component* component;
    const json::Value* entry;
  };
  Engine& engine_;
  std::string path_;
  Realm realm_;
  // Ids belong to one file: those written inside a template's own file are not entered here when
  // the template is copied.
  std::unordered_map<std::string, host::Object> ids_;
  std::vector<PendingComponent> pending_;
  std::vector<host::Object> made_;   // roots of trees this file made, to discard on a fault
  std::vector<host::Object> roots_;  // top-level objects of the file
};

const json::Value* member(const json::Value& entry, std::string_view key) {
  return entry.find(key);
}

// Starts from a value-initialized T and lets the field type for T choose how the JSON is read, so
// common keys follow the same reading rules as component fields.
template <class T>
T readAs(const json::Value& value, ReferenceResolver& resolver) {
  T out{};
  readValue(host::fieldTypeOf<T>(), &out, value, resolver);
  return out;
}

// An entry without an id is allowed; it just cannot be found by one.
void FileBuild::registerId(const json::Value& entry, host::Object object) {
  const json::Value* id = member(entry, "id");
  if (!id) return;
  if (!id->isString() || id->asString().empty() || id->asString().find('/') != std::string::npos)
    fail(id->position(), "an id is a non-empty string without '/'");
  // emplace leaves the first owner of the id in place and reports the clash.
  if (!ids_.emplace(id->asString(), object).second)
    fail(id->position(), "duplicate id " + json::quote(id->asString()));
}

// Writes only the keys that are present, so a template copy keeps what it was copied with for the
// rest. The reference to the slot is held throughout, so nothing here may create an object.
void FileBuild::applyCommon(const json::Value& entry, host::Object object) {
  ObjectData& data = engine_.objects().get(object);
  if (const auto* v = member(entry, "name")) data.name = readAs<std::string>(*v, *this);
  if (const auto* v = member(entry, "tag")) {
    data.tag = readAs<std::string>(*v, *this);
    if (data.tag.empty())
      fail(v->position(), "a tag cannot be empty (\"Untagged\" is the default)");
  }
  if (const auto* v = member(entry, "position")) data.localPosition = readAs<glm::vec3>(*v, *this);
  if (const auto* v = member(entry, "rotation")) data.localRotation = readAs<glm::quat>(*v, *this);
  if (const auto* v = member(entry, "scale")) data.localScale = readAs<glm::vec3>(*v, *this);
  // Goes through setActive, not the field, so that the cached flags of the object and everything
  // below it follow.
  if (const auto* v = member(entry, "active"))
    engine_.objects().setActive(object, readAs<bool>(*v, *this));
}

// Builds one entry and then its children, depth first in file order. An empty parent makes a
// top-level object.
host::Object FileBuild::build(const json::Value& entry, host::Object parent) {
  if (!entry.isObject()) fail(entry.position(), "an object entry is a JSON object");
  static const std::set<std::string_view> kObjectKeys = {
      "id",       "name",  "tag",        "active",   "position",
      "rotation", "scale", "components", "children", "template"};
  // Unknown keys are refused before anything is made, so a misspelt key is reported where it
  // stands instead of being ignored.
  for (const json::Member& m : entry.members())
    if (!kObjectKeys.contains(m.key)) {
      fail(m.keyPosition, "unknown object key " + json::quote(m.key) +
                              " (expected id, name, tag, active, position, rotation, scale, "
                              "components, children or template)");
    }

  host::Object object;
  // A template entry may still set the common keys and add children, which join those the copy
  // brings; only its components are fixed by the template.
  if (const json::Value* templ = member(entry, "template")) {
    if (!templ->isString()) fail(templ->position(), "\"template\" names a template file");
    if (member(entry, "components"))
      fail(member(entry, "components")->position(),
           "a template copy takes no \"components\"; change the template instead");
    if (!validAssetName(templ->asString()))
      fail(templ->position(), "invalid template name " + json::quote(templ->asString()));
    // May read and build another file, and so end up back in this function for a nested template.
    const host::Template prototype = loadTemplate(templ->asString(), templ->position());
    object = engine_.copyTree(prototype.prototype(), parent, realm_);
  } else {
    object = engine_.createObject("", parent, realm_);
    // The id has not been checked yet, hence the string test. The name falls back to the id and
    // then to \"Object\"; a \"name\" key replaces it in applyCommon.
    const json::Value* id = member(entry, "id");
    engine_.objects().get(object).name = id && id->isString() ? id->asString() : "Object";
  }
  // Must come before the calls below, which can fail: discard finds only trees listed here. A
  // child needs no entry, as it goes with its root.
  if (parent.generation() == 0) made_.push_back(object);
  registerId(entry, object);
  applyCommon(entry, object);

  if (const json::Value* components = member(entry, "components")) {
    if (!components->isArray()) fail(components->position(), "\"components\" is an array");
    for (const json::Value& c : components->items()) {
      if (!c.isObject()) fail(c.position(), "a component entry is a JSON object");
      const json::Value* type = c.find("type");
      if (!type) fail(c.position(), "a component entry needs a \"type\"");
      if (!type->isString()) fail(type->position(), "\"type\" is a component kind name");
      const host::KindInfo* kind = host::registry().findKind(type->asString());
      if (!kind) fail(type->position(), "unknown component kind " + json::quote(type->asString()));
      host::Component& component = engine_.addComponent(object, *kind);
      // Fields wait for pass two because they may name an object that stands later in the file.
      pending_.push_back({&component, &c});
    }
  }
  if (const json::Value* children = member(entry, "children")) {
    if (!children->isArray()) fail(children->position(), "\"children\" is an array");
    for (const json::Value& child : children->items()) build(child, object);
  }
  return object;
}

// Run once, after every entry is built. Fields are set in the order the file writes them, and a
// field the file leaves out keeps the value the component already has.
void FileBuild::setFields() {
  for (const PendingComponent& p : pending_) {
    const host::KindInfo& kind = *ComponentAccess::kind(*p.component);
    for (const json::Member& m : p.entry->members()) {
      if (m.key == "type") continue;
      if (m.key == "enabled") {
        p.component->setEnabled(readAs<bool>(m.value, *this));
        continue;
      }
      const host::FieldDesc* field = kind.findField(m.key);
      if (!field) {
        // Lists the kind's fields to help with a misspelling: for fields speed and range the
        // message ends in \"(fields: speed, range)\".
        std::string known;
        for (const auto& f : kind.fields) known += (known.empty() ? "" : ", ") + f.name;
        fail(m.keyPosition,
             "unknown field " + json::quote(m.key) + " for " + kind.name +
                 (known.empty() ? std::string(" (it has no fields)") : " (fields: " + known + ")"));
      }
      // Written straight into the component's own storage at the address the field description
      // gives.
      readValue(*field->type, field->address(*p.component), m.value, *this);
    }
  }
}

// Turns a parse failure into a LoadError that carries the file's name and position, so callers
// have one kind of fault to handle.
json::Value readFile(const std::filesystem::path& path, const std::string& shown,
                     const FileKind& kind) {
  json::Document document = json::loadFile(path, kind);
  if (!document.ok())
    throw LoadError(json::formatError(shown, document.error().position, document.error().reason));
  return std::move(document).takeRoot();
}

}  // namespace

// Names are filed by slot index, which a later object may reuse, so a dead handle is turned away
// before the lookup. The empty result is a static, so returning a reference to it is valid.
const std::string& Templates::nameOf(host::Object prototype) const {
  static const std::string none;
  if (!prototype.alive()) return none;
  const auto it = names_.find(prototype.index());
  return it == names_.end() ? none : it->second;
}

host::Template Templates::load(std::string_view name) {
  // The alive test makes a template whose prototype has been removed load again instead of handing
  // out a stale handle.
  if (const auto it = loaded_.find(std::string(name)); it != loaded_.end() && it->second.alive())
    return host::Template(it->second);
  const std::filesystem::path path =
      engine_.assetsFolder() / "templates" / (std::string(name) + ".json");
  const std::string shown = path.string();
  // Holds the names being built at this moment. If A has a child copied from B, and B one copied
  // from A, the second request for A ends here instead of recursing without end. A field that
  // names A in pass two does not get this far, since the lookup above already finds it.
  if (loading_.contains(name)) throw LoadError(shown + ": the template contains a copy of itself");
  loading_.emplace(name);
  // Takes the name out again on return and on throw alike, so a failed load can be tried again.
  struct Done {
    std::set<std::string, std::less<>>& set;
    std::string name;
    ~Done() { set.erase(name); }
  } done{loading_, std::string(name)};

  const json::Value root = readFile(path, shown, files::kTemplate);
  FileBuild build(engine_, shown, Realm::Prototype);
  try {
    const host::Object prototype = build.build(root, {});
    // Known before pass two, so that a field may name its own template ("@Self").
    loaded_[std::string(name)] = prototype;
    names_[prototype.index()] = std::string(name);
    build.setFields();
    return host::Template(prototype);
  } catch (...) {
    // Forgets the prototype before it is discarded. The fault is then thrown on, so that the file
    // that asked for this template gives up its own trees too.
    loaded_.erase(std::string(name));
    build.discard();
    throw;
  }
}

// Every setting a scene may write, in the order a refusal lists them, with the values it
// allows: a number from a file always fits a float, so each is finite; the ranges keep the
// physics step, the navigation build and the look sane.
void SceneSettings::fields(host::StructFields<SceneSettings>& f) {
  using host::Range;
  using S = SceneSettings;
  f("physicsStep", &S::physicsStep, Range::between(0.001f, 1, "is between 0.001 and 1 seconds"));
  // Has no range, so any value the field type can read is accepted.
  f("gravity", &S::gravity);
  // \"above\" leaves out its lower end and \"between\" includes it: a radius of 0 is refused,
  // while a climb of 0 is allowed.
  f("agentRadius", &S::agentRadius, Range::above(0, 100, "is more than 0 and at most 100 m"));
  f("agentHeight", &S::agentHeight, Range::above(0, 100, "is more than 0 and at most 100 m"));
  f("agentClimb", &S::agentClimb, Range::between(0, 100, "is between 0 and 100 m"));
  f("agentSlope", &S::agentSlope, Range::above(0, 89, "is more than 0 and at most 89 degrees"));
  f("ambientColor", &S::ambientColor, Range::between(0, 1, "channels are between 0 and 1"));
  f("skyColor", &S::skyColor, Range::between(0, 1, "channels are between 0 and 1"));
  f("fogStart", &S::fogStart, Range::between(0, 1, "is a share of the far distance, 0 to 1"));
}

// On a LoadError returns false with the message in error, and the current scene is left as it was.
// On success error is not touched.
bool SceneLoader::loadScene(std::string_view name, std::string& error) {
  const std::filesystem::path path =
      engine_.assetsFolder() / "scenes" / (std::string(name) + ".json");
  const std::string shown = path.string();
  if (!validAssetName(name)) {
    error = "invalid scene name " + json::quote(name);
    return false;
  }
  // Declared outside the try block so that the handler can still discard its trees. The Loading
  // realm keeps the new objects out of play, and so out of searches, while they are incomplete.
  FileBuild build(engine_, shown, Realm::Loading);
  try {
    const json::Value root = readFile(path, shown, files::kScene);
    if (!root.isObject()) build.fail(root.position(), "a scene file is a JSON object");
    // Starts from the defaults, so a setting the file leaves out does not carry over from the
    // scene before.
    SceneSettings settings;
    for (const json::Member& m : root.members())
      if (m.key != "settings" && m.key != "objects")
        build.fail(m.keyPosition,
                   "unknown scene key " + json::quote(m.key) + " (expected settings or objects)");
    if (const json::Value* s = root.find("settings"))
      readValue(host::fieldTypeOf<SceneSettings>(), &settings, *s, build);
    const json::Value* objects = root.find("objects");
    if (objects && !objects->isArray()) build.fail(objects->position(), "\"objects\" is an array");
    std::vector<host::Object> roots;
    if (objects)
      for (const json::Value& entry : objects->items()) roots.push_back(build.build(entry, {}));
    // Waits for all the entries, so that a field in the first object can name the last one.
    build.setFields();
    // Comes last, because the steps before it can still refuse the file.
    engine_.replaceScene(std::string(name), settings, roots);
    return true;
  } catch (const LoadError& e) {
    build.discard();
    error = e.what();
    return false;
  }
}

}  // namespace engine
