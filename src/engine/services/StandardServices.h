// The services every running game has, in one place for the two programs: file requests,
// physics, navigation, animators, audio and the render world (drawn by a window's renderer when
// there is one); widgets as they arrive.
#pragma once

#include <filesystem>

#include "engine/audio/AudioWorld.h"
#include "engine/core/Engine.h"
#include "host/Registry.h"

namespace engine {

// The component kinds the engine itself provides (bodies, colliders …).
void registerEngineKinds(host::Registry& registry);
// Adds the standard services to the engine; they live as long as it does. `navigationCache`
// empty: the user's cache folder. Sound goes to the default device only when asked for (the
// desktop game); everything else runs silent without trying one.
void startStandardServices(Engine& engine, const std::filesystem::path& navigationCache = {},
                           AudioOutput audioOutput = AudioOutput::Silent);

}  // namespace engine
