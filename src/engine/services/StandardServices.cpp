#include "engine/services/StandardServices.h"

#include "engine/nav/NavigationWorld.h"
#include "engine/physics/PhysicsWorld.h"

namespace engine {

void registerEngineKinds(host::Registry& registry) {
  registerPhysicsKinds(registry);
  registerNavigationKinds(registry);
}

void startStandardServices(Engine& engine, const std::filesystem::path& navigationCache) {
  engine.adoptService(std::make_unique<PhysicsWorld>(engine));
  engine.adoptService(std::make_unique<NavigationWorld>(engine, navigationCache));
}

}  // namespace engine
