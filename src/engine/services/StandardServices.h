// The services every running game has, in one place for the two programs: physics now;
// navigation, rendering, audio and widgets as they arrive.
#pragma once

#include "engine/core/Engine.h"
#include "host/Registry.h"

namespace engine {

// The component kinds the engine itself provides (bodies, colliders …).
void registerEngineKinds(host::Registry& registry);
// Adds the standard services to the engine; they live as long as it does.
void startStandardServices(Engine& engine);

}  // namespace engine
