/*
 * Hands the removal to the scene once, on the first frame, so no countdown is kept here.
 */
#include "game/world/EndObject.h"

#include "host/Scene.h"

namespace game {

void EndObject::fields(host::Fields<EndObject>& f) { f("time", &EndObject::time); }

void EndObject::onFirstFrame() { host::scene::remove(object(), time); }

void registerEndObject(host::Registry& registry) { registry.component<EndObject>("EndObject"); }

}  // namespace game
