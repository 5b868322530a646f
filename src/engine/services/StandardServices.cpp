#include "engine/services/StandardServices.h"

#include "engine/physics/PhysicsWorld.h"

namespace engine {

void registerEngineKinds(host::Registry& registry) { registerPhysicsKinds(registry); }

void startStandardServices(Engine& engine) {
  engine.adoptService(std::make_unique<PhysicsWorld>(engine));
}

}  // namespace engine
