// The strip of unlockable buttons a customization screen builds on its first frame: copies of
// one template button laid side by side in a horizontal scroll view, numbered 1, 2, … The
// template stays where the scene put it, with its own number.
#pragma once

#include <string_view>

#include <glm/glm.hpp>

namespace game {

struct CustomizeStrip {
  std::string_view templateName;  // the button that is copied, found by name
  std::string_view contentName;   // the scroll view's content object, found by name
  int count;                      // copies made, numbered 1 to count
  float widenPerButton;           // canvas units the content grows by for each copy
  glm::vec2 firstPosition;        // local position of copy 1 in the content, canvas units
  float step;                     // canvas units from one copy to the next, along x
};

// First frame. Makes the copies under the content object and sets each copy's
// CustomizeButton id before its own first frame. Throws MissingReference when the template, the
// content object or the template's CustomizeButton is missing (the copies made stay).
void buildCustomizeStrip(const CustomizeStrip& strip);

}  // namespace game
