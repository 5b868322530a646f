#include "engine/services/StandardServices.h"

#include "engine/nav/NavigationWorld.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/render/RenderWorld.h"

namespace engine {

void registerEngineKinds(host::Registry& registry) {
  registerPhysicsKinds(registry);
  registerNavigationKinds(registry);
  registerRenderKinds(registry);
}

void startStandardServices(Engine& engine, const std::filesystem::path& navigationCache) {
  engine.adoptService(std::make_unique<PhysicsWorld>(engine));
  engine.adoptService(std::make_unique<NavigationWorld>(engine, navigationCache));
  // Last, so that it draws what the frame's other services have moved.
  engine.adoptService(std::make_unique<RenderWorld>(engine));
}

}  // namespace engine
