/*
 * Reads a JSON input script into checked steps and plays them into the engine as frames pass. load
 * and parse both end in fromDocument, where a StepReader walks the tree and throws at the first
 * fault, which becomes the caller's error text. Names, keys, component kinds and methods are
 * resolved during that reading, so the steps hold ids and pointers and applying them parses
 * nothing. apply then moves a cursor through the steps, which works only because reading has made
 * sure that their frames never fall. Object names are looked up as each part runs, and a miss is
 * logged without stopping the run.
 */
#include "app/InputScript.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <set>
#include <stdexcept>

#include "engine/core/ComponentTable.h"
#include "engine/core/Engine.h"
#include "engine/core/FieldCodec.h"
#include "engine/input/Input.h"
#include "engine/input/KeyNames.h"
#include "engine/json/JsonDocument.h"
#include "host/Log.h"
#include "host/Registry.h"

namespace app {

namespace {

namespace json = engine::json;
using json::quote;

// Carries a finished message, position included, out of the nested readers; fromDocument catches
// it, so callers of load and parse see only nullopt and the text.
class ScriptError : public std::runtime_error {
 public:
  explicit ScriptError(const std::string& message) : std::runtime_error(message) {}
};

// Turns the parsed tree into steps; every fault throws ScriptError with the file's position.
class StepReader {
 public:
  // Keeps a reference to the path, so the string must outlive the reader.
  explicit StepReader(const std::string& path) : path_(path) {}

  std::vector<ScriptStep> read(const json::Value& root) {
    if (!root.isArray()) fail(root, "an input script is a JSON array of steps");
    std::vector<ScriptStep> steps;
    // Frames start at 1, so the first step passes the order check whatever its frame is. After
    // that equal frames pass and lower ones do not: 5, 5, 9 is accepted, 5, 4 is refused at the 4.
    long previous = 1;
    for (const json::Value& entry : root.items()) {
      steps.push_back(step(entry));
      // The find below cannot return null, because step() has already refused an entry without a
      // "frame".
      if (steps.back().frame < previous)
        fail(*entry.find("frame"), "frame " + std::to_string(steps.back().frame) +
                                       " comes after frame " + std::to_string(previous) +
                                       "; steps go in frame order");
      previous = steps.back().frame;
    }
    return steps;
  }

 private:
  // Takes a bare position for faults in a key, which has its own place in the file apart from its
  // value.
  [[noreturn]] void fail(json::Position position, std::string_view reason) const {
    throw ScriptError(json::formatError(path_, position, reason));
  }
  [[noreturn]] void fail(const json::Value& value, std::string_view reason) const {
    fail(value.position(), reason);
  }

  // Unknown keys are looked for before a missing "frame", so a misspelt "frmae" is reported as the
  // unknown key it is.
  ScriptStep step(const json::Value& entry) {
    static const std::set<std::string_view> kStepKeys = {
        "frame", "hold", "release", "tap", "axis", "mouse", "keys", "click", "slider", "call"};
    if (!entry.isObject()) fail(entry, "a step is a JSON object with a \"frame\"");
    for (const json::Member& m : entry.members())
      if (!kStepKeys.contains(m.key))
        fail(m.keyPosition, "unknown step key " + quote(m.key) +
                                " (expected frame, hold, release, tap, axis, mouse, keys, click, "
                                "slider or call)");
    const json::Value* frame = entry.find("frame");
    if (!frame) fail(entry, "a step needs a \"frame\"");
    // "frame" has been found by now, so a single member means there is nothing else in the step.
    if (entry.members().size() == 1)
      fail(entry, "a step needs something to do besides its \"frame\"");

    ScriptStep step;
    step.position = entry.position();
    step.frame = frameNumber(*frame);
    // A key that is absent leaves its field empty, and applyStep skips it. The order of these
    // lines decides only which of several faults is reported first, not the order in which the
    // parts apply.
    if (const auto* v = entry.find("hold")) step.hold = names(*v, "hold");
    if (const auto* v = entry.find("release")) step.release = names(*v, "release");
    if (const auto* v = entry.find("tap")) step.tap = names(*v, "tap");
    if (const auto* v = entry.find("axis")) step.axes = axes(*v);
    if (const auto* v = entry.find("mouse")) step.mouse = mouse(*v);
    // Fills two lists of the step, keysDown and keysUp, so it takes the step itself instead of
    // returning a value.
    if (const auto* v = entry.find("keys")) keys(*v, step);
    if (const auto* v = entry.find("click")) step.click = objectName(*v, "\"click\"");
    if (const auto* v = entry.find("slider")) step.slider = slider(*v);
    if (const auto* v = entry.find("call")) step.call = call(*v);
    return step;
  }

  long frameNumber(const json::Value& value) const {
    // The type tests come first so that asInteger is asked only of a whole number. The upper limit
    // matters where long has 32 bits: there 3000000000 is refused instead of being cut to another
    // frame.
    if (!value.isNumber() || !value.isIntegral() || value.asInteger() < 1 ||
        value.asInteger() > std::numeric_limits<long>::max())
      fail(value, "\"frame\" is a whole number, 1 or more (frame 1 is the first frame run)");
    return static_cast<long>(value.asInteger());
  }

  float number(const json::Value& value, std::string_view what) const {
    if (!value.isNumber())
      fail(value, std::string(what) + " is a number, found " + std::string(value.typeName()));
    // JSON numbers are held as doubles, so a value such as 1e39, past the float maximum of about
    // 3.4e38, has to be refused before the cast.
    if (!engine::fitsFloat(value.asNumber()))
      fail(value, engine::floatOverflow(what, value.asNumber()));
    return static_cast<float>(value.asNumber());
  }

  // A number within ±limit, the most the engine's input takes: a script is refused for what a
  // device could never send, rather than having it held to the limit in the middle of the run.
  float bounded(const json::Value& value, std::string_view what, float limit,
                std::string_view limited) const {
    // The limit is tested on the narrowed float, the value the step will hold, and the limit
    // itself passes with either sign. The message shows the number as the file has it.
    const float n = number(value, what);
    if (std::abs(n) > limit)
      fail(value, std::string(what) + " is " + json::numberText(value.asNumber()) + "; " +
                      std::string(limited) + " is at most " + json::numberText(limit) +
                      " either way");
    return n;
  }

  engine::NameId name(const json::Value& value) const {
    // An empty string gets its own wording, since its type name alone would not tell what is wrong
    // with it.
    if (!value.isString() || value.asString().empty())
      fail(value, "an input name is a non-empty string, found " +
                      std::string(value.isString() ? "an empty one" : value.typeName()));
    return engine::NameTable::instance().resolve(value.asString());
  }

  // Keeps the file's order and any repeats; `key` serves only the message.
  std::vector<engine::NameId> names(const json::Value& value, std::string_view key) const {
    if (!value.isArray()) fail(value, quote(key) + " is an array of input names, e.g. [\"Fire1\"]");
    std::vector<engine::NameId> out;
    for (const json::Value& item : value.items()) out.push_back(name(item));
    return out;
  }

  std::vector<std::pair<engine::NameId, float>> axes(const json::Value& value) const {
    if (!value.isObject())
      fail(value, "\"axis\" maps input names to values, e.g. {\"Horizontal\": 1}");
    std::vector<std::pair<engine::NameId, float>> out;
    for (const json::Member& m : value.members()) {
      // Keys of a JSON object are strings already, so emptiness is all that is left to check
      // before the name is resolved.
      if (m.key.empty()) fail(m.keyPosition, "an input name is a non-empty string");
      out.emplace_back(engine::NameTable::instance().resolve(m.key),
                       bounded(m.value, "an axis value", engine::Input::kMaxAxis, "an axis"));
    }
    return out;
  }

  glm::vec2 mouse(const json::Value& value) const {
    // The size is settled before items 0 and 1 are read. The braces below evaluate from left to
    // right, so a fault in dx is reported before one in dy.
    if (!value.isArray() || value.items().size() != 2)
      fail(value, "\"mouse\" is [dx, dy] in pixels");
    constexpr float kMost = engine::Input::kMaxMouseMotion;
    return {bounded(value.items()[0], "dx", kMost, "a frame's mouse motion in pixels"),
            bounded(value.items()[1], "dy", kMost, "a frame's mouse motion in pixels")};
  }

  void keys(const json::Value& value, ScriptStep& step) const {
    if (!value.isObject()) fail(value, "\"keys\" is {\"down\": [key names], \"up\": [key names]}");
    for (const json::Member& m : value.members()) {
      // The key picks the list its names go to, and null marks a key that is neither. Either key
      // may be missing.
      std::vector<host::Key>* out = m.key == "down" ? &step.keysDown
                                    : m.key == "up" ? &step.keysUp
                                                    : nullptr;
      if (!out)
        fail(m.keyPosition, "unknown \"keys\" entry " + quote(m.key) + " (expected down or up)");
      if (!m.value.isArray()) fail(m.value, quote(m.key) + " is an array of key names");
      for (const json::Value& item : m.value.items()) {
        // An item that is not a string and a name that is not known both end as nullopt and share
        // one message, which shows the name or the item's type. A name that gives Key::None is
        // refused too, as it stands for no key.
        const auto key = item.isString() ? engine::keyFromName(item.asString()) : std::nullopt;
        if (!key || *key == host::Key::None)
          fail(item, "unknown key " +
                         (item.isString() ? quote(item.asString()) : std::string(item.typeName())) +
                         " (keys are named like \"A\", \"Digit1\", \"Space\", \"LeftShift\", "
                         "\"Mouse0\")");
        out->push_back(*key);
      }
    }
  }

  // Only the form of the name is checked here; whether such an object exists is found out by
  // applyStep.
  std::string objectName(const json::Value& value, std::string_view what) const {
    if (!value.isString() || value.asString().empty())
      fail(value, std::string(what) + " names an object: a non-empty string");
    return value.asString();
  }

  // A part that is an object with fixed keys: each of its keys must be one of them.
  void onlyKeys(const json::Value& value, std::string_view part,
                std::initializer_list<std::string_view> allowed) const {
    for (const json::Member& m : value.members())
      if (std::find(allowed.begin(), allowed.end(), m.key) == allowed.end()) {
        // The list for the message is built only on a fault: for a slider it reads "object,
        // value".
        std::string expected;
        for (std::string_view a : allowed)
          expected += (expected.empty() ? "" : ", ") + std::string(a);
        fail(m.keyPosition,
             "unknown " + quote(part) + " key " + quote(m.key) + " (expected " + expected + ")");
      }
  }

  // The result points into the document's tree and is good only while the document lives. A
  // missing key has no position of its own, so the fault is placed at the object that lacks it.
  const json::Value& required(const json::Value& value, std::string_view part,
                              std::string_view key) const {
    const json::Value* found = value.find(key);
    if (!found) fail(value, quote(part) + " needs " + quote(key));
    return *found;
  }

  ScriptStep::Slider slider(const json::Value& value) const {
    if (!value.isObject()) fail(value, "\"slider\" is {\"object\": \"Name\", \"value\": 0.5}");
    // The check for strange keys comes before the one for needed keys, so "valeu" is named as
    // unknown and not reported as a missing "value".
    onlyKeys(value, "slider", {"object", "value"});
    // The value has to be a number that fits a float; it is not held to any range here.
    return {objectName(required(value, "slider", "object"), "\"object\""),
            number(required(value, "slider", "value"), "\"value\"")};
  }

  // The kind, its method and the arguments are all known before the run, so a typo in any of
  // them is refused here rather than found in the frame that needs it.
  ScriptStep::Call call(const json::Value& value) const {
    if (!value.isObject())
      fail(value,
           "\"call\" is {\"object\": \"Name\", \"component\": \"Kind\", \"method\": \"m\", "
           "\"args\": [...]}");
    onlyKeys(value, "call", {"object", "component", "method", "args"});
    ScriptStep::Call out;
    out.object = objectName(required(value, "call", "object"), "\"object\"");

    const json::Value& component = required(value, "call", "component");
    if (!component.isString()) fail(component, "\"component\" is a component kind name");
    // The step keeps this pointer and the handler's for the whole run, so the registry must leave
    // its kinds in place while the script is in use. Kinds registered after loading are unknown
    // here.
    out.kind = host::registry().findKind(component.asString());
    if (!out.kind) fail(component, "unknown component kind " + quote(component.asString()));

    const json::Value& method = required(value, "call", "method");
    if (!method.isString()) fail(method, "\"method\" is a method name");
    out.handler = out.kind->findHandler(method.asString());
    // Lists the kind's methods in the message, so that a typo can be put right without opening the
    // game's code.
    if (!out.handler) {
      std::string known;
      for (const host::HandlerDesc& h : out.kind->handlers)
        known += (known.empty() ? "" : ", ") + h.name;
      fail(method,
           out.kind->name + " has no method " + quote(method.asString()) +
               (known.empty() ? std::string(" (it has none)") : " (methods: " + known + ")"));
    }

    // "args" may be left out and then counts as an empty list, so a method without parameters
    // needs none. A fault in the arguments is placed at "args" if it is there and at the whole
    // call if not.
    const json::Value* args = value.find("args");
    if (args && !args->isArray()) fail(*args, "\"args\" is an array");
    std::string reason;
    if (!engine::readHandlerArgs(
            *out.handler, args ? args->items() : std::span<const json::Value>{}, out.args, reason))
      fail(args ? *args : value, reason);
    return out;
  }

  const std::string& path_;
};

}  // namespace

std::optional<InputScript> InputScript::fromDocument(const json::Document& document,
                                                     const std::string& shownPath,
                                                     std::string& error) {
  // A text that is not valid JSON has no usable tree, so its own error is passed on in the same
  // form as a fault in a step.
  if (!document.ok()) {
    error = json::formatError(shownPath, document.error().position, document.error().reason);
    return std::nullopt;
  }
  InputScript script;
  // Set before reading, because the reader refers to this string and not to a copy. The reader is
  // gone by the time the script is returned and moved.
  script.path_ = shownPath;
  try {
    script.steps_ = StepReader(script.path_).read(document.root());
  } catch (const ScriptError& e) {
    error = e.what();
    return std::nullopt;
  }
  return script;
}

std::optional<InputScript> InputScript::load(const std::filesystem::path& path,
                                             std::string& error) {
  // The temporary document lives until fromDocument returns, which is long enough: the steps own
  // their strings and keep nothing that points into the tree.
  return fromDocument(json::loadFile(path, engine::files::kInputScript), path.string(), error);
}

std::optional<InputScript> InputScript::parse(std::string_view text, const std::string& shownPath,
                                              std::string& error) {
  return fromDocument(json::parse(text), shownPath, error);
}

void InputScript::apply(long frame, engine::Engine& engine, Parts parts) {
  // The cursor only moves forward, so no step is applied twice, even if a frame is passed in
  // again. With steps at 3, 3 and 7, apply(3) runs the first two and leaves the third waiting. The
  // test is <= and not ==, so a step whose frame was skipped is applied late; with == it would
  // block all those after it.
  while (next_ < steps_.size() && steps_[next_].frame <= frame)
    applyStep(steps_[next_++], engine, parts);
}

void InputScript::warn(const ScriptStep& step, const std::string& what) const {
  // Gives the frame and the step's place in the script, so a miss in a long run can be traced to
  // its line.
  host::log::warning("frame " + std::to_string(step.frame) + ": " + what + " (" + path_ + ":" +
                     std::to_string(step.position.line) + ":" +
                     std::to_string(step.position.column) + ")");
}

void InputScript::applyStep(const ScriptStep& step, engine::Engine& engine, Parts parts) {
  using engine::InputSource;
  // In Widgets mode the whole block is left out: the replay has fed its recorded input already,
  // and the script's would be added on top of it.
  if (parts == Parts::All) {
    engine::Input& input = engine.input();
    for (engine::NameId id : step.hold) input.hold(id, InputSource::Script);
    for (engine::NameId id : step.release) input.release(id, InputSource::Script);
    for (engine::NameId id : step.tap) input.tap(id);
    for (const auto& [id, value] : step.axes) input.setAxis(id, value, InputSource::Script);
    if (step.mouse) input.addMouse(step.mouse->x, step.mouse->y);
    for (host::Key key : step.keysDown) input.keyDown(key, InputSource::Script);
    for (host::Key key : step.keysUp) input.keyUp(key, InputSource::Script);
  }

  // `what` names the part for the warnings: click on "Door".
  auto findObject = [&](const std::string& name, const std::string& what) {
    // Each part looks up its object when its turn comes, so a click that activates or removes an
    // object already counts for the slider and the call of the same step.
    const host::Object object = engine.objects().findActiveByName(name);
    if (!object) warn(step, what + ": no active object has that name");
    return object;
  };

  // Widgets belong to services; the first one that owns the object's widget takes the event.
  const auto& services = engine.services();
  if (step.click) {
    const std::string what = "click on " + quote(*step.click);
    if (const host::Object object = findObject(*step.click, what)) {
      // The search also delivers the event: services are asked in order until one returns true,
      // and the rest are not asked. The warning follows when all of them decline or when there are
      // none.
      if (std::none_of(services.begin(), services.end(),
                       [&](engine::Service* s) { return s->scriptClick(object); }))
        warn(step, what + ": it has no widget that takes clicks");
    }
  }
  if (step.slider) {
    const std::string what = "slider on " + quote(step.slider->object);
    if (const host::Object object = findObject(step.slider->object, what)) {
      const float value = step.slider->value;
      if (std::none_of(services.begin(), services.end(),
                       [&](engine::Service* s) { return s->scriptSlider(object, value); }))
        warn(step, what + ": it has no slider");
    }
  }
  if (step.call) {
    const ScriptStep::Call& call = *step.call;
    const std::string what =
        "call " + call.kind->name + "." + call.handler->name + " on " + quote(call.object);
    if (const host::Object object = findObject(call.object, what)) {
      host::Component* target = nullptr;
      // Kinds are compared by address, so only a component of exactly the named kind matches. If
      // the object has several, the first live one is called and the others are not.
      for (host::Component* c : engine.objects().get(object).components)
        if (c->alive() && host::ComponentAccess::kind(*c) == call.kind) {
          target = c;
          break;
        }
      if (!target)
        warn(step, what + ": the object has no " + call.kind->name + " component");
      else
        engine.contain(*target, "call", [&] { call.handler->invoke(*target, call.args); });
    }
  }
}

}  // namespace app
