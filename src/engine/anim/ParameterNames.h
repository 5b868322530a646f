// The process-wide table of animator parameter names: every name a controller declares or game
// code asks for gets one id, made the first time the text is seen and kept for the life of the
// process, so that a host::AnimatorParameter may cache its id in a constant and every controller
// maps ids to its own parameters with one array read. One thread only.
#pragma once

#include <string_view>

#include "host/Animator.h"

namespace engine::anim {

// The id for this text, made on first sight.
host::AnimatorParameterId resolveParameterName(std::string_view text);

}  // namespace engine::anim
