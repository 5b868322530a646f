#include "engine/services/StandardServices.h"

#include "engine/anim/AnimatorWorld.h"
#include "engine/audio/AudioWorld.h"
#include "engine/nav/NavigationWorld.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/render/RenderWorld.h"
#include "engine/services/FileRequests.h"
#include "engine/ui/UiWorld.h"
#include "engine/video/VideoService.h"
#include "host/Render.h"

namespace engine {

void registerEngineKinds(host::Registry& registry) {
  registerPhysicsKinds(registry);
  registerNavigationKinds(registry);
  registerAnimationKinds(registry);
  registerRenderKinds(registry);
  registerAudioKinds(registry);
  registerVideoKinds(registry);
  registerWidgetKinds(registry);
}

void startStandardServices(Engine& engine, const std::filesystem::path& navigationCache,
                           AudioOutput audioOutput) {
  engine.adoptService(std::make_unique<FileRequests>(engine));
  engine.adoptService(std::make_unique<PhysicsWorld>(engine));
  engine.adoptService(std::make_unique<NavigationWorld>(engine, navigationCache));
  // After navigation, so that a walking body's parts move where its agent has taken it.
  engine.adoptService(std::make_unique<AnimatorWorld>(engine));
  // Before the video service: a video's sound plays on the context the audio world opens.
  auto audio = std::make_unique<AudioWorld>(engine, audioOutput);
  audio->setListenerFollows([] {
    const host::Ref<host::Camera> camera = host::render::mainCamera();
    return camera ? camera->object() : host::Object();
  });
  engine.adoptService(std::move(audio));
  engine.adoptService(std::make_unique<VideoService>(engine));
  // Last, so that it draws what the frame's other services have moved.
  engine.adoptService(std::make_unique<RenderWorld>(engine));
  // The widgets draw over the scene through the render world, so they come after it.
  engine.adoptService(std::make_unique<UiWorld>(engine));
}

}  // namespace engine
