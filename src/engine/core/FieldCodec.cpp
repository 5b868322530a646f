/*
 * Reads, copies and writes out values whose C++ type is known only through a host::FieldType and a
 * raw address. readValue checks a JSON value against the type and stores it, copyValue duplicates
 * a stored value while redirecting references into a copied tree, and toJson renders it for
 * output. Each switches on the kind and calls itself for struct members and for list or array
 * elements. Bad input to readValue ends in the resolver's fail, with the position of the offending
 * JSON; readHandlerArgs instead returns false with a reason, and readHandler adds the position.
 */
#include "engine/core/FieldCodec.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/core/ComponentTable.h"
#include "engine/core/Engine.h"
#include "engine/core/ObjectTable.h"
#include "engine/input/KeyNames.h"
#include "engine/json/JsonDocument.h"

namespace engine {

using host::ValueKind;

// Tested while the number is still a double, because converting one beyond the float range is
// undefined. 3e38 passes and 1e39 does not; infinity and NaN fail the comparison too.
bool fitsFloat(double number) { return std::abs(number) <= std::numeric_limits<float>::max(); }

std::string floatOverflow(std::string_view what, double number) {
  return std::string(what) + " is " + json::numberText(number) + ", more than a float holds";
}

// The phrases complete "expected ..., found ..." and "must be ..., found ...", so they describe
// the JSON form and not the C++ type: a Quat is three angles because that is how readValue takes
// it.
const char* valueKindName(ValueKind kind) {
  switch (kind) {
    case ValueKind::Bool:
      return "true or false";
    case ValueKind::Int:
      return "a whole number";
    case ValueKind::Float:
      return "a number";
    case ValueKind::String:
      return "a string";
    case ValueKind::Vec2:
      return "an array of 2 numbers";
    case ValueKind::Vec3:
      return "an array of 3 numbers";
    case ValueKind::Vec4:
      return "an array of 4 numbers";
    case ValueKind::Quat:
      return "an array of 3 angles in degrees";
    case ValueKind::Key:
      return "a key name";
    case ValueKind::Object:
      return "an object reference \"#id\" or null";
    case ValueKind::Component:
      return "a component reference \"#id/Kind\" or null";
    case ValueKind::Template:
      return "a template reference \"@Name\" or null";
    case ValueKind::Asset:
      return "an asset reference \"asset:path\" or null";
    case ValueKind::Handler:
      return "a handler {\"target\": \"#id/Kind\", \"method\": name, \"args\": [...]} or null";
    case ValueKind::Enum:
      return "a name";
    case ValueKind::Struct:
      return "an object";
    case ValueKind::List:
      return "an array";
    case ValueKind::Array:
      return "an array";
  }
  return "a value";
}

namespace {

// An unchecked cast: the caller must already have matched T to the field's kind.
template <class T>
T& as(void* address) {
  return *static_cast<T*>(address);
}
template <class T>
const T& as(const void* address) {
  return *static_cast<const T*>(address);
}

// Callers go straight on to use the value after this call, with no else branch, so the resolver's
// fail must not return.
[[noreturn]] void mismatch(const host::FieldType& type, const json::Value& value,
                           ReferenceResolver& resolver) {
  resolver.fail(value.position(), std::string("expected ") + valueKindName(type.kind) + ", found " +
                                      std::string(value.typeName()));
}

// A number for a float field or a vector's item; the mismatch names the field's own type.
float readFloat(const json::Value& value, const host::FieldType& type, ReferenceResolver& r) {
  if (!value.isNumber()) mismatch(type, value, r);
  const double number = value.asNumber();
  // Has to come before the cast below, which is undefined for a number such as 1e39.
  if (!fitsFloat(number)) r.fail(value.position(), floatOverflow("the number", number));
  return static_cast<float>(number);
}

// Whether a float or every item of a vector is inside the range.
bool inRange(const host::Range& range, const host::FieldType& type, const void* value) {
  // Kinds other than the three vectors are read as a single float, so a range belongs only on
  // float and vector members. One item outside it fails the whole vector.
  const int items = type.kind == ValueKind::Vec2   ? 2
                    : type.kind == ValueKind::Vec3 ? 3
                    : type.kind == ValueKind::Vec4 ? 4
                                                   : 1;
  const float* item = static_cast<const float*>(value);
  return std::all_of(item, item + items, [&](float v) { return range.allows(v); });
}

template <int N>
glm::vec<N, float> readVector(const json::Value& value, const host::FieldType& type,
                              ReferenceResolver& r) {
  // The length must match exactly; nothing is padded or dropped. Each item is then read with the
  // vector's own type, so a string inside a Vec3 is reported at that item's position as "expected
  // an array of 3 numbers".
  if (!value.isArray() || value.items().size() != N) mismatch(type, value, r);
  glm::vec<N, float> out;
  for (int i = 0; i < N; ++i) out[i] = readFloat(value.items()[i], type, r);
  return out;
}

// "#id" or "#id/Kind" → (id, kind).
std::pair<std::string_view, std::string_view> splitReference(std::string_view text) {
  // The caller must have checked for the leading '#', since removing a prefix from an empty view
  // is undefined. Only the first slash splits: "#a/b/c" gives ("a", "b/c"), and "#a" gives ("a",
  // ""). Both views point into the text and must not outlive it.
  text.remove_prefix(1);
  const auto slash = text.find('/');
  if (slash == std::string_view::npos) return {text, {}};
  return {text.substr(0, slash), text.substr(slash + 1)};
}

// Shared by object, component and handler references. With kindOut the part after the slash is
// handed back, empty when there was none, and the caller picks the component. Without it,
// "#door/Lever" is refused, because an object field has nowhere to keep the kind.
host::Object readObjectRef(const json::Value& value, const host::FieldType& type,
                           ReferenceResolver& r, std::string_view* kindOut) {
  if (!value.isString() || value.asString().empty() || value.asString()[0] != '#')
    mismatch(type, value, r);
  auto [id, kind] = splitReference(value.asString());
  if (kindOut)
    *kindOut = kind;
  else if (!kind.empty())
    r.fail(value.position(),
           "an object reference names no component: use \"#" + std::string(id) + "\"");
  host::Object object = r.object(id);
  if (!object.alive())
    r.fail(value.position(), "no object with id " + json::quote(id) + " in this file");
  return object;
}

void readComponentRef(const host::FieldType& type, void* address, const json::Value& value,
                      ReferenceResolver& r) {
  std::string_view kind;
  host::Object object = readObjectRef(value, type, r, &kind);
  // Used only for the error text; whether a component fits the field is decided by type.accepts.
  const std::string wanted = type.kindName ? type.kindName() : "";
  for (host::Component* c : object.components()) {
    // Without a kind in the reference, the first component that the field accepts wins, so the
    // object's component order matters. With one, the name must match exactly and the field must
    // accept the component as well.
    if (!kind.empty() && c->kindName() != kind) continue;
    if (!type.accepts(c)) continue;
    type.asRef(address)->handle = host::detail::handleOf(*c);
    return;
  }
  // For a field of kind Switch and the reference "#door/Lever", the text says that object "door"
  // has no "Lever" component of kind "Switch". With plain "#door" it names "Switch" as the missing
  // component instead.
  std::string reason = "object " + json::quote(splitReference(value.asString()).first) + " has no ";
  reason += kind.empty() ? (wanted.empty() ? std::string("fitting") : json::quote(wanted))
                         : json::quote(kind);
  reason += " component";
  if (!kind.empty() && !wanted.empty() && kind != wanted)
    reason += " of kind " + json::quote(wanted);
  r.fail(value.position(), reason);
}

void readHandler(const host::FieldType& type, host::Handler& out, const json::Value& value,
                 ReferenceResolver& r) {
  if (!value.isObject()) mismatch(type, value, r);
  // Unknown keys are refused before anything is looked up, so a misspelt optional key such as
  // "arg" gives an error and is not silently ignored.
  for (const json::Member& m : value.members())
    if (m.key != "target" && m.key != "method" && m.key != "args" && m.key != "dynamic")
      r.fail(m.keyPosition, "unknown handler key " + json::quote(m.key) +
                                " (expected target, method, args or dynamic)");
  const json::Value* target = value.find("target");
  const json::Value* method = value.find("method");
  if (!target) r.fail(value.position(), "a handler needs a \"target\"");
  if (!method || !method->isString()) {
    r.fail(method ? method->position() : value.position(), "a handler needs a \"method\" name");
  }
  std::string_view kind;
  host::Object object = readObjectRef(*target, type, r, &kind);
  const host::Component* chosen = nullptr;
  const host::HandlerDesc* desc = nullptr;
  // The method name takes part in the choice: components without such a handler are passed over,
  // so "#door" finds the first component that has it. The break keeps desc and chosen belonging
  // together.
  for (const host::Component* c : object.components()) {
    if (!kind.empty() && c->kindName() != kind) continue;
    if ((desc = host::ComponentAccess::kind(*c)->findHandler(method->asString()))) {
      chosen = c;
      break;
    }
  }
  if (!chosen) {
    std::string reason = "no " + (kind.empty() ? std::string("component") : json::quote(kind)) +
                         " on " + json::quote(splitReference(target->asString()).first) +
                         " has a handler " + json::quote(method->asString());
    r.fail(method->position(), reason);
  }
  const json::Value* args = value.find("args");
  if (args && !args->isArray()) r.fail(args->position(), "\"args\" is an array");
  const json::Value* dynamic = value.find("dynamic");
  if (dynamic && !dynamic->isBool()) r.fail(dynamic->position(), "\"dynamic\" is true or false");
  out.dynamic = dynamic && dynamic->asBool();
  // The presence of "args" is what counts, so even an empty array is refused beside "dynamic":
  // true. The handler must have exactly one parameter, which the event's value fills.
  if (out.dynamic && (args || desc->params.size() != 1))
    r.fail(dynamic->position(), "a dynamic handler takes the event's value as its one argument: " +
                                    json::quote(desc->name) + " takes " +
                                    std::to_string(desc->params.size()) +
                                    (args ? ", and \"args\" are given" : ""));
  std::string reason;
  // Left-out "args" count as an empty array: fine for a handler without parameters, while one with
  // a single parameter fails with "takes 1 argument(s), given 0". That error points at the handler
  // itself, as there is no "args" value to point at.
  if (!out.dynamic && !readHandlerArgs(*desc, args ? args->items() : std::span<const json::Value>{},
                                       out.args, reason))
    r.fail(args ? args->position() : value.position(), reason);
  out.target = host::detail::handleOf(*chosen);
  // The description is kept by pointer, so the kind's handler table must outlive the handlers that
  // were read.
  out.method = desc;
}

}  // namespace

// Writes straight into the field, and the address must hold an object of the described type. A
// failure inside a struct or list comes after its earlier parts were stored, so a caller that goes
// on after a failure must not take the value as untouched.
void readValue(const host::FieldType& type, void* address, const json::Value& value,
               ReferenceResolver& r) {
  const bool nullable = type.kind == ValueKind::Object || type.kind == ValueKind::Component ||
                        type.kind == ValueKind::Template || type.kind == ValueKind::Asset ||
                        type.kind == ValueKind::Handler;
  // Null clears a reference. For the other kinds it goes on to the switch below, where the type
  // check refuses it.
  if (value.isNull() && nullable) {
    switch (type.kind) {
      case ValueKind::Object:
        as<host::Object>(address) = {};
        break;
      case ValueKind::Component:
        type.asRef(address)->handle = {};
        break;
      case ValueKind::Template:
        as<host::Template>(address) = {};
        break;
      case ValueKind::Handler:
        as<host::Handler>(address) = {};
        break;
      // Only Asset is left here, because the nullable test admits just the five reference kinds.
      default:
        as<host::Asset>(address) = {};
        break;
    }
    return;
  }
  switch (type.kind) {
    case ValueKind::Bool:
      if (!value.isBool()) mismatch(type, value, r);
      as<bool>(address) = value.asBool();
      return;
    case ValueKind::Int: {
      if (!value.isNumber()) mismatch(type, value, r);
      if (!value.isIntegral())
        r.fail(value.position(), "expected a whole number, found a fraction");
      const std::int64_t n = value.asInteger();
      // Compared as 64-bit before narrowing; with a 32-bit int, 3000000000 would otherwise be
      // stored as a different number.
      if (n < std::numeric_limits<int>::min() || n > std::numeric_limits<int>::max())
        r.fail(value.position(), "whole number out of range");
      as<int>(address) = static_cast<int>(n);
      return;
    }
    case ValueKind::Float:
      as<float>(address) = readFloat(value, type, r);
      return;
    case ValueKind::String:
      if (!value.isString()) mismatch(type, value, r);
      as<std::string>(address) = value.asString();
      return;
    case ValueKind::Vec2:
      as<glm::vec2>(address) = readVector<2>(value, type, r);
      return;
    case ValueKind::Vec3:
      as<glm::vec3>(address) = readVector<3>(value, type, r);
      return;
    case ValueKind::Vec4:
      as<glm::vec4>(address) = readVector<4>(value, type, r);
      return;
    case ValueKind::Quat:
      // The three degrees are turned into a quaternion here and back by eulerFromQuat in toJson.
      // Several angle triples describe one rotation, so the angles written out can differ from
      // those read.
      as<glm::quat>(address) = quatFromEuler(readVector<3>(value, type, r));
      return;
    case ValueKind::Key: {
      if (!value.isString()) mismatch(type, value, r);
      const auto key = keyFromName(value.asString());
      if (!key) r.fail(value.position(), "unknown key name " + json::quote(value.asString()));
      as<host::Key>(address) = *key;
      return;
    }
    case ValueKind::Object:
      as<host::Object>(address) = readObjectRef(value, type, r, nullptr);
      return;
    case ValueKind::Component:
      readComponentRef(type, address, value, r);
      return;
    case ValueKind::Handler:
      readHandler(type, as<host::Handler>(address), value, r);
      return;
    case ValueKind::Template: {
      // The length test refuses a lone "@", which has no name after it, and keeps the character
      // test away from an empty string.
      if (!value.isString() || value.asString().size() < 2 || value.asString()[0] != '@')
        mismatch(type, value, r);
      as<host::Template>(address) =
          r.templateNamed(std::string_view(value.asString()).substr(1), value.position());
      return;
    }
    case ValueKind::Asset: {
      static constexpr std::string_view kPrefix = "asset:";
      if (!value.isString() || !value.asString().starts_with(kPrefix) ||
          value.asString().size() == kPrefix.size())
        mismatch(type, value, r);
      // "asset:ui/ok.png" becomes "ui/ok.png". The path is checked before the field changes.
      const std::string path = value.asString().substr(kPrefix.size());
      r.checkAsset(path, value.position());
      as<host::Asset>(address) = host::Asset(path);
      return;
    }
    case ValueKind::Enum: {
      if (!value.isString()) mismatch(type, value, r);
      // Collects the names passed over so far; the list is complete only when nothing matched,
      // which is the one case that prints it.
      std::string names;
      for (std::size_t i = 0; i < type.enumCount; ++i) {
        if (value.asString() == type.enumEntries[i].first) {
          type.setEnum(address, type.enumEntries[i].second);
          return;
        }
        names += (i ? ", " : "") + std::string(type.enumEntries[i].first);
      }
      // No return follows, so this relies on fail not returning; otherwise control would run on
      // into the Struct case.
      r.fail(value.position(),
             "unknown name " + json::quote(value.asString()) + " (expected " + names + ")");
    }
    case ValueKind::Struct: {
      if (!value.isObject()) mismatch(type, value, r);
      // Driven by the keys present in the JSON: a member that the block leaves out keeps the value
      // it already had, which is how defaults survive.
      for (const json::Member& m : value.members()) {
        const host::StructMember* member = nullptr;
        std::string names;
        // Runs to the end even after a match, because the loop also builds the list of names for
        // the error below.
        for (const host::StructMember& candidate : *type.members) {
          if (candidate.name == m.key) member = &candidate;
          names += (names.empty() ? "" : ", ") + candidate.name;
        }
        if (!member)
          r.fail(m.keyPosition, "unknown key " + json::quote(m.key) + " (expected " + names + ")");
        void* field = member->address(address);
        readValue(*member->type, field, m.value, r);
        // The range is tested on the stored float, after conversion, so a refused value is already
        // in the field when fail is called.
        if (member->range && !inRange(*member->range, *member->type, field))
          r.fail(m.value.position(), member->name + " " + member->range->words);
      }
      return;
    }
    case ValueKind::List:
    case ValueKind::Array: {
      if (!value.isArray()) mismatch(type, value, r);
      const auto items = value.items();
      // A fixed array must be given in full: two items for a fixedCount of 3 are an error. A list
      // takes the JSON's length instead, and must be resized before the loop asks for element
      // addresses; an empty array empties it.
      if (type.kind == ValueKind::Array && items.size() != type.fixedCount)
        r.fail(value.position(), "expected an array of " + std::to_string(type.fixedCount) +
                                     " elements, found " + std::to_string(items.size()));
      if (type.kind == ValueKind::List) type.resize(address, items.size());
      for (std::size_t i = 0; i < items.size(); ++i)
        readValue(*type.element, type.at(address, i), items[i], r);
      return;
    }
  }
}

namespace {
host::ComponentHandle remapComponent(host::ComponentHandle source, const CopyRemap& remap) {
  // A dead handle is not looked up, since its slot may since have gone to another component that
  // is in the map. Dead handles and those to components outside the copied tree come back
  // unchanged: if slot 12 was copied, a handle to it becomes the copy's, while one to slot 7
  // elsewhere still points there.
  const bool live = host::detail::resolveComponent(source) != nullptr;
  const auto it = live ? remap.components.find(source.slot) : remap.components.end();
  return it != remap.components.end() ? it->second : source;
}

// Gives "Door/Lever" from the object's name, without '#' or id, so the result is for reading and
// is not a reference that readComponentRef would take. A component that no longer resolves gives
// null.
nlohmann::json componentName(host::ComponentHandle handle) {
  const host::Component* c = host::detail::resolveComponent(handle);
  if (!c) return nullptr;
  return c->object().name() + "/" + c->kindName();
}
}  // namespace

// Both addresses must hold objects of the same described type. Object, component and handler
// references go through the remap, at any depth of structs and lists; other values are copied as
// they are. The remap must already hold the copied objects and components, or references to them
// would stay on the originals.
void copyValue(const host::FieldType& type, void* to, const void* from, const CopyRemap& remap) {
  switch (type.kind) {
    case ValueKind::Bool:
      as<bool>(to) = as<bool>(from);
      return;
    case ValueKind::Int:
      as<int>(to) = as<int>(from);
      return;
    case ValueKind::Float:
      as<float>(to) = as<float>(from);
      return;
    case ValueKind::String:
      as<std::string>(to) = as<std::string>(from);
      return;
    case ValueKind::Vec2:
      as<glm::vec2>(to) = as<glm::vec2>(from);
      return;
    case ValueKind::Vec3:
      as<glm::vec3>(to) = as<glm::vec3>(from);
      return;
    case ValueKind::Vec4:
      as<glm::vec4>(to) = as<glm::vec4>(from);
      return;
    case ValueKind::Quat:
      as<glm::quat>(to) = as<glm::quat>(from);
      return;
    case ValueKind::Key:
      as<host::Key>(to) = as<host::Key>(from);
      return;
    case ValueKind::Template:
      as<host::Template>(to) = as<host::Template>(from);
      return;
    case ValueKind::Asset:
      as<host::Asset>(to) = as<host::Asset>(from);
      return;
    case ValueKind::Object: {
      const host::Object source = as<host::Object>(from);
      // The same rule as in remapComponent: only a live object is looked up by index, and one that
      // is dead or outside the tree is copied unchanged.
      const auto it = source.alive() ? remap.objects.find(source.index()) : remap.objects.end();
      as<host::Object>(to) = it != remap.objects.end() ? it->second : source;
      return;
    }
    case ValueKind::Component:
      // asRef takes a non-const address, hence the cast; the source is only read.
      type.asRef(to)->handle = remapComponent(type.asRef(const_cast<void*>(from))->handle, remap);
      return;
    case ValueKind::Enum:
      type.setEnum(to, type.getEnum(from));
      return;
    case ValueKind::Struct:
      for (const host::StructMember& m : *type.members)
        copyValue(*m.type, m.address(to), m.address(const_cast<void*>(from)), remap);
      return;
    case ValueKind::Handler: {
      host::Handler& handler = as<host::Handler>(to);
      // The whole handler is copied first, so method, arguments and the dynamic flag come along,
      // and then only the target is redirected.
      handler = as<host::Handler>(from);
      handler.target = remapComponent(handler.target, remap);
      return;
    }
    case ValueKind::List:
    case ValueKind::Array: {
      const std::size_t n = type.count(from);
      // The target list needs its elements before type.at can address them. An array has its fixed
      // count on both sides already.
      if (type.kind == ValueKind::List) type.resize(to, n);
      for (std::size_t i = 0; i < n; ++i)
        copyValue(*type.element, type.at(to, i), type.at(const_cast<void*>(from), i), remap);
      return;
    }
  }
}

// The output is not fully readable by readValue: objects and components appear by object name and
// not as "#id", while templates and assets keep their "@" and "asset:" forms.
nlohmann::json toJson(const host::FieldType& type, const void* address) {
  auto vector = [](const float* v, int n) {
    nlohmann::json out = nlohmann::json::array();
    for (int i = 0; i < n; ++i) out.push_back(v[i]);
    return out;
  };
  switch (type.kind) {
    case ValueKind::Bool:
      return as<bool>(address);
    case ValueKind::Int:
      return as<int>(address);
    case ValueKind::Float:
      return as<float>(address);
    case ValueKind::String:
      return as<std::string>(address);
    case ValueKind::Vec2:
      return vector(&as<glm::vec2>(address)[0], 2);
    case ValueKind::Vec3:
      return vector(&as<glm::vec3>(address)[0], 3);
    case ValueKind::Vec4:
      return vector(&as<glm::vec4>(address)[0], 4);
    case ValueKind::Quat: {
      const glm::vec3 euler = eulerFromQuat(as<glm::quat>(address));
      return vector(&euler[0], 3);
    }
    case ValueKind::Key:
      return keyName(as<host::Key>(address));
    case ValueKind::Object: {
      const host::Object object = as<host::Object>(address);
      return object.alive() ? nlohmann::json(object.name()) : nlohmann::json(nullptr);
    }
    case ValueKind::Component:
      return componentName(type.asRef(const_cast<void*>(address))->handle);
    case ValueKind::Enum: {
      const int number = type.getEnum(address);
      // The first entry with the number gives the name, so of two names for one number the earlier
      // is written. A number without an entry is written as it is.
      for (std::size_t i = 0; i < type.enumCount; ++i)
        if (type.enumEntries[i].second == number) return type.enumEntries[i].first;
      return number;
    }
    case ValueKind::Struct: {
      nlohmann::json out = nlohmann::json::object();
      for (const host::StructMember& m : *type.members)
        out[m.name] = toJson(*m.type, m.address(const_cast<void*>(address)));
      return out;
    }
    case ValueKind::Handler: {
      const auto& handler = as<host::Handler>(address);
      // An unset handler becomes null, before the code below reads its method.
      if (!handler) return nullptr;
      nlohmann::json args = nlohmann::json::array();
      for (const host::HandlerArg& arg : handler.args)
        std::visit([&](const auto& v) { args.push_back(v); }, arg);
      if (handler.dynamic)
        return {{"target", componentName(handler.target)},
                {"method", handler.method->name},
                {"dynamic", true}};
      // A braced list of pairs that each start with a string becomes a JSON object, not an array.
      return {{"target", componentName(handler.target)},
              {"method", handler.method->name},
              {"args", args}};
    }
    case ValueKind::Template: {
      const auto& t = as<host::Template>(address);
      return t ? nlohmann::json("@" + t.name()) : nlohmann::json(nullptr);
    }
    case ValueKind::Asset: {
      const auto& a = as<host::Asset>(address);
      return a ? nlohmann::json("asset:" + a.path()) : nlohmann::json(nullptr);
    }
    case ValueKind::List:
    case ValueKind::Array: {
      nlohmann::json out = nlohmann::json::array();
      const std::size_t n = type.count(address);
      for (std::size_t i = 0; i < n; ++i)
        out.push_back(toJson(*type.element, type.at(const_cast<void*>(address), i)));
      return out;
    }
  }
  return nullptr;
}

// Clears out first and fills it in order, so after a failure it may hold the arguments before the
// bad one: for an Int and a Float parameter, [3, "x"] leaves 3 in it and a reason about argument
// 2. Use out only when the result is true.
bool readHandlerArgs(const host::HandlerDesc& handler, std::span<const json::Value> args,
                     std::vector<host::HandlerArg>& out, std::string& reason) {
  out.clear();
  if (args.size() != handler.params.size()) {
    reason = "\"" + handler.name + "\" takes " + std::to_string(handler.params.size()) +
             " argument(s), given " + std::to_string(args.size());
    return false;
  }
  for (std::size_t i = 0; i < args.size(); ++i) {
    const json::Value& arg = args[i];
    const ValueKind kind = handler.params[i];
    // The bounds are part of the test, so the cast to int further down cannot lose digits.
    const bool wholeNumber = arg.isNumber() && arg.isIntegral() &&
                             arg.asInteger() >= std::numeric_limits<int>::min() &&
                             arg.asInteger() <= std::numeric_limits<int>::max();
    // A Float parameter also takes a whole number, so 3 arrives as 3.0, but an Int takes no
    // fraction. Parameters of any other kind match no line here and are refused whatever is given.
    const bool ok = (kind == ValueKind::Bool && arg.isBool()) ||
                    (kind == ValueKind::Int && wholeNumber) ||
                    (kind == ValueKind::Float && arg.isNumber()) ||
                    (kind == ValueKind::String && arg.isString());
    if (!ok) {
      reason = "argument " + std::to_string(i + 1) + " of \"" + handler.name + "\" must be " +
               valueKindName(kind) + ", found " + std::string(arg.typeName());
      return false;
    }
    // Kept apart from the type test so that a number too large is reported as such, and not as the
    // wrong type.
    if (kind == ValueKind::Float && !fitsFloat(arg.asNumber())) {
      reason = floatOverflow("argument " + std::to_string(i + 1) + " of \"" + handler.name + "\"",
                             arg.asNumber());
      return false;
    }
    switch (kind) {
      case ValueKind::Bool:
        out.emplace_back(arg.asBool());
        break;
      case ValueKind::Int:
        // The casts decide which alternative of the argument variant is stored, so that it agrees
        // with the parameter's kind.
        out.emplace_back(static_cast<int>(arg.asInteger()));
        break;
      case ValueKind::Float:
        out.emplace_back(static_cast<float>(arg.asNumber()));
        break;
      // Only String gets this far, since the type test has refused the remaining kinds.
      default:
        out.emplace_back(arg.asString());
        break;
    }
  }
  return true;
}

}  // namespace engine
