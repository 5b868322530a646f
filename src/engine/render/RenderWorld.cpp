#include "engine/render/RenderWorld.h"

#include <algorithm>

namespace engine {
namespace {
RenderWorld* gCurrent = nullptr;
}  // namespace

RenderWorld::RenderWorld(Engine& engine) : engine_(engine) { gCurrent = this; }

RenderWorld::~RenderWorld() {
  if (gCurrent == this) gCurrent = nullptr;
}

RenderWorld* RenderWorld::current() { return gCurrent; }

bool RenderWorld::shows(const host::Component& component) const {
  if (!component.alive() || !component.enabled()) return false;
  const ObjectData* data = engine_.objects().find(component.object());
  return data && data->activeInHierarchy && data->realm == Realm::Scene;
}

host::Camera* RenderWorld::mainCamera() {
  host::Camera* best = nullptr;
  for (const auto& ref : cameras()) {
    host::Camera* camera = ref.get();
    if (shows(*camera) && (!best || camera->depth > best->depth)) best = camera;
  }
  return best;
}

host::Light* RenderWorld::sun() {
  for (const auto& ref : lights())
    if (shows(*ref)) return ref.get();
  return nullptr;
}

float RenderWorld::interpolationAlpha() const {
  const Clock& clock = engine_.clock();
  if (clock.physicsStep <= 0) return 1.0f;
  // The physics clock leads game time by less than one step, so every frame falls between the
  // last two poses.
  const double alpha = (clock.gameTime - (clock.physicsTime - clock.physicsStep)) / clock.physicsStep;
  return static_cast<float>(std::clamp(alpha, 0.0, 1.0));
}

void RenderWorld::render() {
  if (backend_) backend_->draw(*this);
}

}  // namespace engine
