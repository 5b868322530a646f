// The engine's log in a fuzzer: kept (it is bounded) but not echoed, so that millions of
// refused inputs do not flood the terminal.
#pragma once

#include "engine/platform/Log.h"

namespace fuzz {

inline void quietLog() { engine::Log::instance().setEcho(false); }

}  // namespace fuzz
