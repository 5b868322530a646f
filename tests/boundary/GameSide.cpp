// A game-side source compiled as the game is (host/ and game/ on the include path, nothing of the
// engine's). Built as it is, it must compile: it uses what host/ offers game code. Each
// NAMES_... switch adds one line that game code must not be able to write; the build's
// GameBoundary tests compile it once per switch and expect the compiler to refuse that line.
#include "host/Navigation.h"
#include "host/Physics.h"
#include "host/Widgets.h"

#if defined(NAMES_ENGINE_SERVICE)
#include "engine/physics/PhysicsWorld.h"
#endif
#if defined(NAMES_ENGINE)
#include "engine/core/Engine.h"
#endif

void gameSide(host::Rigidbody& body, host::BoxCollider& box, host::NavMeshAgent& agent,
              host::Slider& slider, host::Toggle& toggle, host::Dropdown& dropdown,
              host::Button& button, host::RectTransform& rect) {
  // What game code may do: the public fields and calls.
  body.addForce({0.0f, 1.0f, 0.0f});
  box.size = glm::vec3(2.0f);
  agent.speed = 2.0f;
  slider.setValue(0.5f);
  toggle.setIsOnWithoutNotify(false);
  dropdown.setValue(1);
  button.addListener([] {});
  rect.setSize({10.0f, 10.0f});

#if defined(NAMES_PHYSICS_SLOT)
  body.physicsSlot_ = 7;
#elif defined(NAMES_COLLIDER_SLOT)
  box.physicsSlot_ = 7;
#elif defined(NAMES_PENDING_FORCE)
  body.pendingForce_ = glm::vec3(1.0f);
#elif defined(NAMES_NAV_SLOT)
  agent.navSlot_ = 7;
#elif defined(NAMES_SLIDER_VALUE)
  slider.value_ = 0.5f;  // would skip the change event
#elif defined(NAMES_TOGGLE_STATE)
  toggle.isOn_ = false;
#elif defined(NAMES_DROPDOWN_VALUE)
  dropdown.value_ = 1;
#elif defined(NAMES_LISTENERS)
  slider.listeners_.clear();
#elif defined(NAMES_LAYOUT)
  rect.layoutRect_ = glm::vec4(0.0f);
#elif defined(NAMES_PHYSICS_ACCESS)
  host::PhysicsAccess::slot(body) = 7;
#endif
}
