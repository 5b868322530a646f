// Registration of component kinds and game-wide variables. The two programs call one function
// per game subsystem (registerPlayer(registry) …) and the engine registers its own kinds; there
// are no static initialisers. Registration is process-wide and may be repeated (tests do).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "host/Component.h"
#include "host/Fields.h"

namespace host {

enum Hook : std::uint32_t {
  kHookCreate = 1u << 0,
  kHookFirstFrame = 1u << 1,
  kHookFrame = 1u << 2,
  kHookPhysicsStep = 1u << 3,
  kHookContact = 1u << 4,
  kHookContactStay = 1u << 5,
  kHookTriggerEnter = 1u << 6,
};

struct KindInfo {
  std::string name;
  std::uint32_t hooks = 0;  // the Hook bits of the hooks the kind overrides
  std::unique_ptr<Component> (*make)() = nullptr;
  std::vector<FieldDesc> fields;
  std::vector<HandlerDesc> handlers;
  const FieldDesc* findField(std::string_view field) const;
  const HandlerDesc* findHandler(std::string_view handler) const;
};

// A game-wide variable (`Player.Hp` …) as the runner's dump and trace see it.
struct StateDesc {
  std::string name;
  const FieldType* type;
  void* address;
};

namespace detail {
template <class T>
constexpr std::uint32_t hooksOf() {
  std::uint32_t hooks = 0;
  if (!std::is_same_v<decltype(&T::onCreate), void (Component::*)()>) hooks |= kHookCreate;
  if (!std::is_same_v<decltype(&T::onFirstFrame), void (Component::*)()>) hooks |= kHookFirstFrame;
  if (!std::is_same_v<decltype(&T::onFrame), void (Component::*)()>) hooks |= kHookFrame;
  if (!std::is_same_v<decltype(&T::onPhysicsStep), void (Component::*)()>)
    hooks |= kHookPhysicsStep;
  if (!std::is_same_v<decltype(&T::onContact), void (Component::*)(const Contact&)>)
    hooks |= kHookContact;
  if (!std::is_same_v<decltype(&T::onContactStay), void (Component::*)(const Contact&)>)
    hooks |= kHookContactStay;
  if (!std::is_same_v<decltype(&T::onTriggerEnter), void (Component::*)(const Collider&)>)
    hooks |= kHookTriggerEnter;
  return hooks;
}
}  // namespace detail

class Registry {
 public:
  // Registers kind T under the name scenes use. T needs a default constructor; a static
  // `fields(host::Fields<T>&)` declares its fields and handlers. Registering the same type under
  // the same name again does nothing; another type under a taken name throws std::logic_error.
  template <class T>
  Registry& component(std::string_view name) {
    static_assert(std::is_base_of_v<Component, T>, "component kinds derive from host::Component");
    if (kindSlot<T>() && kindSlot<T>()->name == name) return *this;
    auto kind = std::make_unique<KindInfo>();
    kind->name = std::string(name);
    kind->hooks = detail::hooksOf<T>();
    kind->make = []() -> std::unique_ptr<Component> { return std::make_unique<T>(); };
    if constexpr (requires(Fields<T> & f) { T::fields(f); }) {
      Fields<T> fields(*kind);
      T::fields(fields);
    }
    kindSlot<T>() = addKind(std::move(kind));
    return *this;
  }

  // Registers a game-wide variable for the runner's dump and trace, e.g.
  // registry.state("Player.Hp", &Player::Hp). Names must be unique.
  template <class M>
  Registry& state(std::string_view name, M* variable) {
    addState(StateDesc{std::string(name), &fieldTypeOf<M>(), variable});
    return *this;
  }

  // Engine use.
  const KindInfo* findKind(std::string_view name) const;
  const std::vector<std::unique_ptr<KindInfo>>& kinds() const { return kinds_; }
  const std::vector<StateDesc>& states() const { return states_; }

 private:
  const KindInfo* addKind(std::unique_ptr<KindInfo> kind);
  void addState(StateDesc desc);
  std::vector<std::unique_ptr<KindInfo>> kinds_;
  std::vector<StateDesc> states_;
};

// The process-wide registry.
Registry& registry();

}  // namespace host
