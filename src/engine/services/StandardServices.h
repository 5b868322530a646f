// The services every running game has, in one place for the two programs: physics, navigation and
// the render world (drawn by a window's renderer when there is one); audio and widgets as they
// arrive.
#pragma once

#include <filesystem>

#include "engine/core/Engine.h"
#include "host/Registry.h"

namespace engine {

// The component kinds the engine itself provides (bodies, colliders …).
void registerEngineKinds(host::Registry& registry);
// Adds the standard services to the engine; they live as long as it does. `navigationCache`
// empty: the user's cache folder.
void startStandardServices(Engine& engine, const std::filesystem::path& navigationCache = {});

}  // namespace engine
