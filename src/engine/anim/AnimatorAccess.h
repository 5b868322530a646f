// The animator world's door into an animator's slot. Engine code includes this; game code
// cannot.
#pragma once

#include <cstdint>

#include "host/Animator.h"

namespace host {
struct AnimatorAccess {
  static std::uint32_t& slot(Animator& animator) { return animator.animSlot_; }
  static std::uint32_t slot(const Animator& animator) { return animator.animSlot_; }
};
}  // namespace host
