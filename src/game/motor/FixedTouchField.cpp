#include "game/motor/FixedTouchField.h"

#include "host/Input.h"

namespace game {

void FixedTouchField::fields(host::Fields<FixedTouchField>& f) {
  f("PointerOld", &FixedTouchField::PointerOld)("PointerId", &FixedTouchField::PointerId);
  f("Pressed", &FixedTouchField::Pressed);
}

void FixedTouchField::onPointerDown(const host::PointerEvent& event) {
  Pressed = true;
  PointerId = event.pointerId;
  PointerOld = event.position;
}

void FixedTouchField::onPointerUp(const host::PointerEvent&) { Pressed = false; }

void FixedTouchField::onFrame() {
  if (!Pressed) {
    TouchDist = glm::vec2(0.0f);
    return;
  }
  // The pointer's id picks the touch by its place in the list; the mouse (−1) and an id past
  // the list read the pointer position.
  const glm::vec2 now = PointerId >= 0 && PointerId < host::input::touchCount()
                            ? host::input::touch(PointerId).position
                            : host::input::pointerPosition();
  TouchDist = now - PointerOld;
  PointerOld = now;
}

}  // namespace game
