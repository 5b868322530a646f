// The measures and colour of the procedurally drawn crosshair (a plain class, not a component).
#pragma once

#include <algorithm>

#include "host/Fields.h"

namespace game {

class Crosshair {
 public:
  // Game-wide (defined with the others in game/state/): arm length, arm width and the arms'
  // distance from the centre, in pixels; the arms' colour.
  static int size;
  static int thickness;
  static int gap;
  static host::Color color;

  // The side of the square texture the crosshair is drawn into, in pixels: both arms and both
  // gaps across, or one arm's width when that is wider.
  static int SizeNeeded() { return std::max(2 * (size + gap), thickness); }
};

}  // namespace game
