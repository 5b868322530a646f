/*
 * Reads a controller's JSON file into a Controller, checking it and replacing the names in
 * transitions and conditions with indices. ControllerReader goes through the sections in a fixed
 * order, whatever their order in the file, because conditions look up parameters and transitions
 * look up states. A fault is thrown as a FileFault from wherever it is found, and loadController
 * catches it and reports it. The caller's Controller is replaced only after the whole file has
 * been read.
 */
#include "engine/anim/Controller.h"

#include <algorithm>
#include <cctype>

#include "engine/anim/FileReader.h"
#include "engine/anim/ParameterNames.h"

namespace engine::anim {
namespace {

using json::quote;
using json::Value;

// Appends to the Controller it is given, so it expects a fresh one and is meant for a single read.
// It holds references, so both arguments must outlive it.
class ControllerReader {
 public:
  ControllerReader(const FileReader& r, Controller& c) : r_(r), c_(c) {}

  void read(const Value& root) {
    r_.object(root, "a controller file");
    r_.onlyKeys(root, "a controller file", {"parameters", "states", "start", "transitions"});
    if (const Value* v = root.find("parameters")) parameters(*v);
    const Value* states = root.find("states");
    if (!states) r_.fail(root, "a controller needs \"states\"");
    // The local `states` hides the method of the same name, hence this->. States must be read
    // before "start" and "transitions", which stateIndex resolves against c_.states; without
    // "start", c_.start keeps its initial value.
    this->states(*states);
    if (const Value* v = root.find("start")) c_.start = stateIndex(*v, "\"start\"", false);
    if (const Value* v = root.find("transitions")) transitions(*v);
  }

 private:
  void parameters(const Value& value) {
    r_.object(value, "\"parameters\"");
    for (const json::Member& m : value.members()) {
      if (m.key.empty()) r_.fail(m.keyPosition, "a parameter name is a non-empty string");
      const Value& p = r_.object(m.value, "parameter " + quote(m.key));
      r_.onlyKeys(p, "parameter " + quote(m.key), {"type", "default"});
      const Value* type = p.find("type");
      if (!type) r_.fail(p, "parameter " + quote(m.key) + " needs a \"type\"");
      ParameterDecl decl;
      decl.name = m.key;
      // The id belongs to the name, while the slot is the position in c_.parameters; slotById
      // leads from the first to the second.
      decl.id = resolveParameterName(m.key);
      const std::string t = type->isString() ? type->asString() : std::string();
      if (t == "bool")
        decl.type = ParameterType::Bool;
      else if (t == "int")
        decl.type = ParameterType::Int;
      else if (t == "float")
        decl.type = ParameterType::Float;
      else if (t == "trigger")
        decl.type = ParameterType::Trigger;
      else
        r_.fail(*type, "a parameter's \"type\" is \"bool\", \"int\", \"float\" or \"trigger\"");
      if (const Value* d = p.find("default")) {
        const std::string what = "the default of " + quote(m.key);
        switch (decl.type) {
          case ParameterType::Bool:
            // A bool is kept as 0 or 1 in the integer field, the same form condition() gives the
            // value it is compared with.
            decl.initial.i = r_.boolean(*d, what) ? 1 : 0;
            break;
          case ParameterType::Int:
            decl.initial.i = r_.integer(*d, what);
            break;
          case ParameterType::Float:
            decl.initial.f = r_.number(*d, what);
            break;
          case ParameterType::Trigger:
            r_.fail(*d, "trigger " + quote(m.key) + " has no default: it starts unset");
        }
      }
      // Grows the table only as far as this id and marks the gaps as not declared. Declaring ids 4
      // and then 1 gives five entries: entry 4 holds slot 0, entry 1 holds slot 1 and the rest
      // hold kNotDeclared.
      if (decl.id >= c_.slotById.size()) c_.slotById.resize(decl.id + 1, Controller::kNotDeclared);
      // Must come before the push_back: the current size is the slot this parameter is about to
      // take.
      c_.slotById[decl.id] = static_cast<std::int32_t>(c_.parameters.size());
      c_.parameters.push_back(std::move(decl));
    }
  }

  // A state's position in the array becomes its index, which "start" and the transitions store.
  void states(const Value& value) {
    if (!value.isArray() || value.items().empty())
      r_.fail(value, "\"states\" is a non-empty array of states");
    for (const Value& s : value.items()) {
      r_.object(s, "a state");
      r_.onlyKeys(s, "a state", {"name", "clip", "speed", "loop"});
      StateDecl state;
      const Value* name = s.find("name");
      if (!name) r_.fail(s, "a state needs a \"name\"");
      state.name = r_.string(*name, "a state's \"name\"");
      // stateIndex returns the first match, so a second state of the same name could never be
      // referred to.
      for (const StateDecl& other : c_.states)
        if (other.name == state.name) r_.fail(*name, "a second state named " + quote(state.name));
      // "clip" is optional; a state without it keeps the default clip reference.
      if (const Value* clip = s.find("clip")) {
        r_.object(*clip, "a state's \"clip\"");
        r_.onlyKeys(*clip, "a clip", {"file", "animation"});
        const Value* file = clip->find("file");
        if (!file) r_.fail(*clip, "a clip needs a \"file\"");
        state.clip.file = r_.string(*file, "a clip's \"file\"");
        if (!insideAssets(state.clip.file))
          r_.fail(*file, "a clip's file stays inside the assets folder");
        const bool gltf = isGltf(state.clip.file);
        const Value* animation = clip->find("animation");
        // A glTF file can hold several animations, so one must be named. A clip file has one clip
        // with an empty name, and leaving `animation` empty is what lets ClipFile::find match it.
        if (gltf && !animation) r_.fail(*clip, "a clip from a glTF file names its \"animation\"");
        if (!gltf && animation)
          r_.fail(*animation, "only a clip from a .gltf or .glb file names an \"animation\"");
        if (animation) state.clip.animation = r_.string(*animation, "a clip's \"animation\"");
      }
      if (const Value* v = s.find("speed")) state.speed = r_.number(*v, "a state's \"speed\"");
      if (const Value* v = s.find("loop")) state.loop = r_.boolean(*v, "a state's \"loop\"");
      c_.states.push_back(std::move(state));
    }
  }

  // Gives the index of the named state and fails when there is none. "*" means any state only
  // where anyAllowed is true, which is for "from"; in "start" and "to" it is looked up like any
  // other name.
  std::uint32_t stateIndex(const Value& value, std::string_view what, bool anyAllowed) {
    const std::string name = r_.string(value, what);
    if (anyAllowed && name == "*") return kAny;
    for (std::size_t i = 0; i < c_.states.size(); ++i)
      if (c_.states[i].name == name) return static_cast<std::uint32_t>(i);
    r_.fail(value, std::string(what) + " names no state: " + quote(name));
  }

  void transitions(const Value& value) {
    if (!value.isArray()) r_.fail(value, "\"transitions\" is an array of transitions");
    // Transitions from "*" are gathered apart so that they end up ahead of the rest, with file
    // order kept inside each group. A file listing idle to run, * to die, run to idle is stored as
    // * to die, idle to run, run to idle.
    std::vector<Transition> any, others;
    for (const Value& t : value.items()) {
      r_.object(t, "a transition");
      r_.onlyKeys(t, "a transition", {"from", "to", "when", "exitTime", "fade"});
      Transition tr;
      const Value* from = t.find("from");
      const Value* to = t.find("to");
      if (!from) r_.fail(t, "a transition needs \"from\" (a state or \"*\")");
      if (!to) r_.fail(t, "a transition needs \"to\"");
      const std::uint32_t fromIndex = stateIndex(*from, "\"from\"", true);
      // kAny is the unsigned marker stateIndex returns; `from` is signed and has its own marker,
      // so one is swapped for the other.
      tr.from = fromIndex == kAny ? Transition::kAnyState : static_cast<std::int32_t>(fromIndex);
      tr.to = stateIndex(*to, "\"to\"", false);
      // All transitions share one conditions vector and each keeps a range in it, so the start is
      // taken before its conditions are added. Two conditions followed by one give the ranges (0,
      // 2) and (2, 1). Reordering the transitions later leaves these ranges valid.
      tr.firstCondition = static_cast<std::uint32_t>(c_.conditions.size());
      if (const Value* when = t.find("when")) {
        if (!when->isArray()) r_.fail(*when, "\"when\" is an array of conditions");
        for (const Value& c : when->items()) c_.conditions.push_back(condition(c));
      }
      tr.conditionCount = static_cast<std::uint32_t>(c_.conditions.size()) - tr.firstCondition;
      if (const Value* v = t.find("exitTime")) {
        // A separate flag is needed because 0 is a valid exit time. There is no upper limit, so
        // 2.5 is accepted too.
        tr.hasExitTime = true;
        tr.exitTime = r_.number(*v, "\"exitTime\"");
        if (tr.exitTime < 0.0f) r_.fail(*v, "\"exitTime\" is a normalised time, 0 or more");
      }
      if (const Value* v = t.find("fade")) {
        tr.fade = r_.number(*v, "\"fade\"");
        if (tr.fade < 0.0f) r_.fail(*v, "\"fade\" is seconds, 0 or more");
      }
      (tr.from == Transition::kAnyState ? any : others).push_back(tr);
    }
    c_.transitions = std::move(any);
    c_.transitions.insert(c_.transitions.end(), others.begin(), others.end());
  }

  // Reads one condition, letting the declared type of its parameter decide which tests are allowed
  // and which field of the value is filled. The parameters must already have been read.
  Condition condition(const Value& value) {
    r_.object(value, "a condition");
    r_.onlyKeys(value, "a condition", {"parameter", "equals", "notEquals", "greater", "less"});
    const Value* name = value.find("parameter");
    if (!name) r_.fail(value, "a condition needs a \"parameter\"");
    const std::string text = r_.string(*name, "a condition's \"parameter\"");
    const auto found = std::find_if(c_.parameters.begin(), c_.parameters.end(),
                                    [&](const ParameterDecl& p) { return p.name == text; });
    if (found == c_.parameters.end())
      r_.fail(*name, "no parameter " + quote(text) + " is declared in \"parameters\"");
    Condition c;
    // This is the position in c_.parameters, not the id from resolveParameterName.
    c.parameter = static_cast<std::uint32_t>(found - c_.parameters.begin());
    const Value* test = nullptr;
    std::string_view key;
    // Going through the members finds the test wherever it stands relative to "parameter" and
    // catches a second one. `test` stays null when there is none, which only a trigger accepts.
    for (const json::Member& m : value.members()) {
      if (m.key == "parameter") continue;
      if (test)
        r_.fail(m.keyPosition, "a condition tests one thing: " + quote(key) + " or " +
                                   quote(m.key) + ", not both");
      test = &m.value;
      key = m.key;
    }
    const std::string what = quote(text) + " " + quote(key);
    switch (found->type) {
      case ParameterType::Trigger:
        if (test) r_.fail(*test, "trigger " + quote(text) + " is tested by its name alone");
        c.op = ConditionOp::TriggerSet;
        return c;
      case ParameterType::Bool:
        if (!test || key != "equals")
          r_.fail(test ? *test : value, "bool " + quote(text) + " is tested with \"equals\"");
        c.op = ConditionOp::Equals;
        c.value.i = r_.boolean(*test, what) ? 1 : 0;
        return c;
      case ParameterType::Int:
        if (!test)
          r_.fail(value, "int " + quote(text) +
                             " is tested with \"equals\", \"notEquals\", \"greater\" or \"less\"");
        // onlyKeys and the loop above leave four possible keys, so the last branch can only be
        // "less".
        c.op = key == "equals"      ? ConditionOp::Equals
               : key == "notEquals" ? ConditionOp::NotEquals
               : key == "greater"   ? ConditionOp::Greater
                                    : ConditionOp::Less;
        c.value.i = r_.integer(*test, what);
        return c;
      case ParameterType::Float:
        // Floats have no equality test, so "equals" and "notEquals" are refused here although
        // onlyKeys let them through.
        if (!test || (key != "greater" && key != "less"))
          r_.fail(test ? *test : value,
                  "float " + quote(text) + " is tested with \"greater\" or \"less\"");
        c.op = key == "greater" ? ConditionOp::Greater : ConditionOp::Less;
        c.value.f = r_.number(*test, what);
        return c;
    }
    return c;
  }

  // Judges the path's text alone, part by part, without looking at the disk. "walk/../run.json" is
  // refused although it would lead back inside, while "a..b/run.json" passes because no whole part
  // is "..".
  static bool insideAssets(const std::string& path) {
    const std::filesystem::path relative(path);
    return !relative.is_absolute() &&
           std::none_of(relative.begin(), relative.end(),
                        [](const std::filesystem::path& part) { return part == ".."; });
  }

  static constexpr std::uint32_t kAny = ~std::uint32_t{0};
  const FileReader& r_;
  Controller& c_;
};

}  // namespace

// Goes by the extension alone, in either case, so "Hero.GLB" counts. The lambda takes unsigned
// char because tolower is undefined for negative values other than EOF.
bool isGltf(const std::string& file) {
  std::string extension = std::filesystem::path(file).extension().string();
  std::transform(extension.begin(), extension.end(), extension.begin(),
                 [](unsigned char ch) { return static_cast<char>(std::tolower(ch)); });
  return extension == ".gltf" || extension == ".glb";
}

// Fills a local Controller and moves it out at the end, so a failed load leaves `controller` as it
// was, which matters when a working one is being replaced. `error` is written only on failure.
bool loadController(const std::filesystem::path& file, Controller& controller, std::string& error) {
  Controller loaded;
  loaded.path = file.string();
  const FileReader reader(loaded.path);
  try {
    const Value root = reader.load(file);
    ControllerReader(reader, loaded).read(root);
  } catch (const FileFault& fault) {
    error = fault.what();
    return false;
  }
  controller = std::move(loaded);
  return true;
}

}  // namespace engine::anim
