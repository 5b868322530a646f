// The field and handler registry. Each component kind declares, once, the members that scenes
// may set and the methods that widgets and the runner may call:
//
//   static void fields(host::Fields<Player>& f) {
//     f("Cam", &Player::Cam)("Bullet", &Player::Bullet)("speed", &Player::speed);
//     f.handler("loadscene", &Player::loadscene);
//   }
//
// The scene loader, template copying and the runner's dump all work from this list; nothing
// else parses component data. Defaults live in the members' initialisers.
#pragma once

#include <array>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "host/Component.h"
#include "host/Key.h"
#include "host/Object.h"
#include "host/References.h"

namespace host {

using Color = glm::vec4;  // red, green, blue, alpha, each 0..1

// What a field holds, as the engine sees it.
enum class ValueKind : std::uint8_t {
  Bool,
  Int,
  Float,
  String,
  Vec2,
  Vec3,
  Vec4,
  Quat,
  Key,
  Object,
  Component,
  Template,
  Asset,
  Handler,  // a bound method call (host::Handler)
  Enum,     // an enumeration with names (host::EnumNames)
  Struct,   // a plain struct with its own field list (host::StructFields)
  List,     // std::vector of an element type
  Array,    // std::array of an element type
};

struct FieldType {
  ValueKind kind;
  const FieldType* element = nullptr;  // List and Array
  std::size_t fixedCount = 0;          // Array
  std::size_t (*count)(const void* value) = nullptr;
  void (*resize)(void* value, std::size_t count) = nullptr;  // List
  void* (*at)(void* value, std::size_t index) = nullptr;
  // Component references: the stored handle, and whether a component fits the field's kind.
  RefBase* (*asRef)(void* value) = nullptr;
  bool (*accepts)(const Component* component) = nullptr;
  const char* (*kindName)() = nullptr;  // the registered name of the referenced kind
  // Enumerations: the names and values, and the value as an int.
  const std::pair<const char*, int>* enumEntries = nullptr;
  std::size_t enumCount = 0;
  int (*getEnum)(const void* value) = nullptr;
  void (*setEnum)(void* value, int number) = nullptr;
  // Structs: their members, in declaration order.
  const std::vector<struct StructMember>* members = nullptr;
};

// The values a number member allows, checked where a file sets it: from `min` to `max`, each
// item of a vector alike; `min` itself is refused when `aboveMin`. `words` follow the member's
// name in the refusal: "physicsStep" + " is between 0.001 and 1 seconds".
struct Range {
  float min;
  float max;
  bool aboveMin;
  const char* words;

  static constexpr Range between(float min, float max, const char* words) {
    return {min, max, false, words};
  }
  static constexpr Range above(float min, float max, const char* words) {
    return {min, max, true, words};
  }
  constexpr bool allows(float value) const {
    return (aboveMin ? value > min : value >= min) && value <= max;
  }
};

struct StructMember {
  std::string name;
  const FieldType* type;
  std::function<void*(void* structValue)> address;  // the member inside a struct value
  std::optional<Range> range;                       // none: every value of its type
};

// Names for an enumeration used as a field, e.g.
//   template <> struct host::EnumNames<Combine> {
//     static constexpr std::pair<const char*, Combine> entries[] = {{"Average", Combine::Average},
//     …};
//   };
template <class E>
struct EnumNames;

template <class M>
struct FieldTypeOf;  // specialised below for every supported member type

template <class M>
const FieldType& fieldTypeOf() {
  static const FieldType type = FieldTypeOf<M>::make();
  return type;
}

#define TARNQUIL_SCALAR_FIELD(Type, Kind)                 \
  template <>                                             \
  struct FieldTypeOf<Type> {                              \
    static FieldType make() { return {ValueKind::Kind}; } \
  }
TARNQUIL_SCALAR_FIELD(bool, Bool);
TARNQUIL_SCALAR_FIELD(int, Int);
TARNQUIL_SCALAR_FIELD(float, Float);
TARNQUIL_SCALAR_FIELD(std::string, String);
TARNQUIL_SCALAR_FIELD(glm::vec2, Vec2);
TARNQUIL_SCALAR_FIELD(glm::vec3, Vec3);
TARNQUIL_SCALAR_FIELD(glm::vec4, Vec4);
TARNQUIL_SCALAR_FIELD(glm::quat, Quat);
TARNQUIL_SCALAR_FIELD(Key, Key);
TARNQUIL_SCALAR_FIELD(Object, Object);
TARNQUIL_SCALAR_FIELD(Template, Template);
TARNQUIL_SCALAR_FIELD(Asset, Asset);
#undef TARNQUIL_SCALAR_FIELD

const char* registeredKindName(const KindInfo* kind);

template <class E>
requires(std::is_enum_v<E>&& requires { EnumNames<E>::entries; }) struct FieldTypeOf<E> {
  static FieldType make() {
    static const auto entries = [] {
      std::vector<std::pair<const char*, int>> out;
      for (const auto& [name, value] : EnumNames<E>::entries) out.emplace_back(name, int(value));
      return out;
    }();
    FieldType type{ValueKind::Enum};
    type.enumEntries = entries.data();
    type.enumCount = entries.size();
    type.getEnum = [](const void* v) { return static_cast<int>(*static_cast<const E*>(v)); };
    type.setEnum = [](void* v, int n) { *static_cast<E*>(v) = static_cast<E>(n); };
    return type;
  }
};

// The members of a plain struct used as a field, declared like a component's fields:
//   struct Tuning { float speed = 1; static void fields(host::StructFields<Tuning>& f) {
//     f("speed", &Tuning::speed, host::Range::above(0, 10, "is more than 0 and at most 10")); } };
// A member given a range is refused, when a file sets it outside, with its name and the range's
// words at the value.
template <class S>
class StructFields {
 public:
  explicit StructFields(std::vector<StructMember>& members) : members_(members) {}
  template <class M>
  StructFields& operator()(std::string_view name, M S::*member) {
    members_.push_back(StructMember{
        std::string(name), &fieldTypeOf<M>(),
        [member](void* v) -> void* { return &(static_cast<S*>(v)->*member); }, std::nullopt});
    return *this;
  }
  // The same for a number or a vector member that allows only the values in `range`.
  template <class M>
  StructFields& operator()(std::string_view name, M S::*member, Range range) {
    static_assert(std::is_same_v<M, float> || std::is_same_v<M, glm::vec2> ||
                      std::is_same_v<M, glm::vec3> || std::is_same_v<M, glm::vec4>,
                  "a range limits a float or a vector of floats");
    (*this)(name, member);
    members_.back().range = range;
    return *this;
  }

 private:
  std::vector<StructMember>& members_;
};

template <class S>
requires(std::is_class_v<S>&& requires(StructFields<S>& f) {
  S::fields(f);
}) struct FieldTypeOf<S> {
  static FieldType make() {
    static const std::vector<StructMember> members = [] {
      std::vector<StructMember> out;
      StructFields<S> fields(out);
      S::fields(fields);
      return out;
    }();
    FieldType type{ValueKind::Struct};
    type.members = &members;
    return type;
  }
};

template <class T>
struct FieldTypeOf<Ref<T>> {
  static FieldType make() {
    FieldType type{ValueKind::Component};
    type.asRef = [](void* value) -> RefBase* { return static_cast<Ref<T>*>(value); };
    type.accepts = [](const Component* c) { return dynamic_cast<const T*>(c) != nullptr; };
    type.kindName = [] { return registeredKindName(kindSlot<T>()); };
    return type;
  }
};

template <class E>
struct FieldTypeOf<std::vector<E>> {
  static FieldType make() {
    using V = std::vector<E>;
    FieldType type{ValueKind::List, &fieldTypeOf<E>()};
    type.count = [](const void* v) { return static_cast<const V*>(v)->size(); };
    type.resize = [](void* v, std::size_t n) { static_cast<V*>(v)->resize(n); };
    type.at = [](void* v, std::size_t i) -> void* { return &(*static_cast<V*>(v))[i]; };
    return type;
  }
};
// std::vector<bool> has no element addresses; use std::vector<char> or a std::array<bool, N>.
template <>
struct FieldTypeOf<std::vector<bool>>;

template <class E, std::size_t N>
struct FieldTypeOf<std::array<E, N>> {
  static FieldType make() {
    using A = std::array<E, N>;
    FieldType type{ValueKind::Array, &fieldTypeOf<E>(), N};
    type.count = [](const void*) { return N; };
    type.at = [](void* v, std::size_t i) -> void* { return &(*static_cast<A*>(v))[i]; };
    return type;
  }
};

struct FieldDesc {
  std::string name;
  const FieldType* type;
  std::function<void*(Component&)> address;  // the member inside a component of this kind
};

// Handler arguments come from scene bindings and the runner's "call": whole numbers, reals,
// booleans and text.
using HandlerArg = std::variant<bool, int, float, std::string>;

struct HandlerDesc {
  std::string name;
  std::vector<ValueKind> params;
  std::function<void(Component&, const std::vector<HandlerArg>&)> invoke;
};

// A method call bound in a scene, as widgets' events hold them:
//   "onClick": { "target": "#menu/Ui", "method": "loadscene", "args": ["1"] }
// The loader checks that the target's kind has the method and that the arguments fit it. A
// binding marked "dynamic": true (of a one-argument method, with no "args") is passed the
// event's own value instead: a toggle's bool, a slider's float, a dropdown's int.
class Handler {
 public:
  ComponentHandle target;
  const HandlerDesc* method = nullptr;
  std::vector<HandlerArg> args;
  bool dynamic = false;

  // In a frame or hook. Calls the method with the bound arguments; nothing for an unbound
  // handler; throws MissingReference once the target component has been removed.
  void invoke() const;
  // The same for an event with a value: a dynamic binding gets the value (a whole number and
  // a real convert to each other; another mismatch throws std::invalid_argument), a static one
  // its bound arguments.
  void invoke(const HandlerArg& value) const;
  explicit operator bool() const { return method != nullptr; }
};

template <>
struct FieldTypeOf<Handler> {
  static FieldType make() { return {ValueKind::Handler}; }
};

namespace detail {
template <class A>
using HandlerParam = std::remove_cvref_t<A>;
template <class A>
constexpr bool kHandlerParamOk =
    std::is_same_v<HandlerParam<A>, bool> || std::is_same_v<HandlerParam<A>, int> ||
    std::is_same_v<HandlerParam<A>, float> || std::is_same_v<HandlerParam<A>, std::string>;
template <class A>
constexpr ValueKind handlerKind() {
  if constexpr (std::is_same_v<HandlerParam<A>, bool>)
    return ValueKind::Bool;
  else if constexpr (std::is_same_v<HandlerParam<A>, int>)
    return ValueKind::Int;
  else if constexpr (std::is_same_v<HandlerParam<A>, float>)
    return ValueKind::Float;
  else
    return ValueKind::String;
}
}  // namespace detail

struct KindInfo;

namespace detail {
// Throw std::logic_error when the kind already has a field or handler of that name.
void addField(KindInfo& kind, FieldDesc desc);
void addHandler(KindInfo& kind, HandlerDesc desc);
}  // namespace detail

template <class T>
class Fields {
 public:
  explicit Fields(KindInfo& kind) : kind_(kind) {}

  // Declares a scene-settable member (of T or of a base of T) under the scene's name for it.
  template <class M, class C>
  requires std::is_base_of_v<C, T> Fields& operator()(std::string_view name, M C::*member) {
    addField(FieldDesc{std::string(name), &fieldTypeOf<M>(),
                       [member](Component& c) -> void* { return &(static_cast<T&>(c).*member); }});
    return *this;
  }

  // Declares a method that widget bindings and the runner may call by name.
  template <class C, class... A>
  requires(std::is_base_of_v<C, T> &&
           (detail::kHandlerParamOk<A> && ...)) Fields& handler(std::string_view name,
                                                                void (C::*method)(A...)) {
    HandlerDesc desc{std::string(name), {detail::handlerKind<A>()...}, {}};
    desc.invoke = [method](Component& c, const std::vector<HandlerArg>& args) {
      call(static_cast<T&>(c), method, args, std::index_sequence_for<A...>{});
    };
    addHandler(std::move(desc));
    return *this;
  }

 private:
  template <class C, class... A, std::size_t... I>
  static void call(T& self, void (C::*method)(A...), const std::vector<HandlerArg>& args,
                   std::index_sequence<I...>) {
    (self.*method)(std::get<detail::HandlerParam<A>>(args.at(I))...);
  }
  void addField(FieldDesc desc) { detail::addField(kind_, std::move(desc)); }
  void addHandler(HandlerDesc desc) { detail::addHandler(kind_, std::move(desc)); }
  KindInfo& kind_;
};

}  // namespace host
