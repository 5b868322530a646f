// Scenes and the objects in them: loading by name, finding, creating, copying and removing.
#pragma once

#include <string>
#include <string_view>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "host/Object.h"
#include "host/References.h"

namespace host::scene {

// Loads assets/scenes/NAME.json at the end of this frame, replacing every object not kept
// across loads. A scene that fails to load is logged and the current one stays.
void load(std::string_view name);
// The name of the loaded scene.
const std::string& currentName();

// The first active object with this name, or none.
Object find(std::string_view name);
// The first active object with this tag, or none.
Object findWithTag(std::string_view tag);

// A new empty object, active, at the origin (under parent when given).
Object create(std::string_view name, Object parent = {});
// Copies a template or an object with all its children and components. References inside the
// copied tree point into the copy; references outside it are kept. The copy's onCreate hooks run
// before this returns. Throws MissingReference for an empty template or removed original.
Object instantiate(const Template& original, glm::vec3 position, glm::quat rotation);
Object instantiate(const Template& original, Object parent);
Object instantiate(Object original, glm::vec3 position, glm::quat rotation);
Object instantiate(Object original, Object parent);
// The template loaded from assets/templates/NAME.json (loaded on first use), or an empty one
// with a logged reason when it cannot be loaded.
Template findTemplate(std::string_view name);

// Removes the object with its children, components and routines at the end of this frame.
void remove(Object object);
// Removes it after this many game seconds (the delay stretches with the time scale).
void remove(Object object, float delaySeconds);
// Removes it at once: handles to it are none when this returns.
void removeNow(Object object);
// Keeps a root object (and its children) when the next scenes load.
void keepAcrossLoads(Object object);

}  // namespace host::scene
