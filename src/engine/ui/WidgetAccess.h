// The widget world's door into what widgets keep for it: the rectangles of the last layout.
// Engine code includes this; game code cannot, and reads them through rect() and screenRect().
// (Values and listeners stay inside the widgets' own calls, so that every change runs its
// events.)
#pragma once

#include <glm/glm.hpp>

#include "host/Widgets.h"

namespace host {
struct WidgetAccess {
  // Canvas units from the canvas's bottom-left (x, y, width, height), and screen pixels.
  static void setLayout(RectTransform& rect, glm::vec4 canvasRect, glm::vec4 screenRect) {
    rect.layoutRect_ = canvasRect;
    rect.layoutScreenRect_ = screenRect;
  }
};
}  // namespace host
