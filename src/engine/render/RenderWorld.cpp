#include "engine/render/RenderWorld.h"

#include <algorithm>

namespace engine {

RenderWorld::RenderWorld(Engine& engine) : engine_(engine) {}

RenderWorld::~RenderWorld() = default;

bool RenderWorld::shows(const host::Component& component) const {
  return engine_.objects().inPlay(component);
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
  const double alpha =
      (clock.gameTime - (clock.physicsTime - clock.physicsStep)) / clock.physicsStep;
  return static_cast<float>(std::clamp(alpha, 0.0, 1.0));
}

void RenderWorld::render() {
  if (backend_) backend_->draw(*this);
}

}  // namespace engine
