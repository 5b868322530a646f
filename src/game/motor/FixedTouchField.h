// The touch look area: a widget that, while a pointer holds it, measures how far that pointer
// moved since the last frame, for the movement controller's look step on touch screens. The
// pressing pointer's id is used as an index into this frame's touch list; an id outside it (the
// mouse is −1) reads the mouse pointer instead.
#pragma once

#include <glm/glm.hpp>

#include "host/Component.h"
#include "host/Fields.h"
#include "host/Widgets.h"

namespace game {

class FixedTouchField : public host::Component, public host::PointerHandler {
 public:
  // Game-wide (defined with the others in game/state/): screen pixels moved since the previous
  // frame by the pointer held on the area; (0, 0) while it is not pressed.
  static glm::vec2 TouchDist;

  glm::vec2 PointerOld{0.0f};  // screen pixels, the pointer at the previous frame
  int PointerId = 0;           // the pressing pointer, read as an index into the touches
  bool Pressed = false;

  static void fields(host::Fields<FixedTouchField>& f);

  void onFrame() override;
  void onPointerDown(const host::PointerEvent& event) override;
  void onPointerUp(const host::PointerEvent& event) override;
};

}  // namespace game
