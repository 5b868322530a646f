// What there is to draw, kept for whichever backend draws it. Cameras, mesh and sprite renderers
// and lights join when their components are created and drop out once removed; the world exists
// headless too (the null backend is simply no backend), so the main camera and every field keep
// working in the runner. A window's renderer plugs in as the backend and draws in the frame's
// render step.
#pragma once

#include <vector>

#include "engine/core/Engine.h"
#include "engine/render/Overlay.h"
#include "host/Registry.h"
#include "host/Render.h"

namespace engine {

// Registers Camera, MeshRenderer, SpriteRenderer and Light.
void registerRenderKinds(host::Registry& registry);

class RenderWorld;

class RenderBackend {
 public:
  virtual ~RenderBackend() = default;
  virtual void draw(RenderWorld& world) = 0;
};

class RenderWorld : public Service {
 public:
  static constexpr ServiceSlot kSlot = ServiceSlot::Render;

  explicit RenderWorld(Engine& engine);
  ~RenderWorld() override;

  void addCamera(host::Camera& camera) { cameras_.emplace_back(camera); }
  void addRenderer(host::MeshRenderer& renderer) { renderers_.emplace_back(renderer); }
  void addSprite(host::SpriteRenderer& sprite) { sprites_.emplace_back(sprite); }
  void addLight(host::Light& light) { lights_.emplace_back(light); }

  // Live members only (removed ones are dropped here), in creation order; they include
  // disabled components and inactive objects, which the caller skips.
  const std::vector<host::Ref<host::Camera>>& cameras() { return compact(cameras_); }
  const std::vector<host::Ref<host::MeshRenderer>>& renderers() { return compact(renderers_); }
  const std::vector<host::Ref<host::SpriteRenderer>>& sprites() { return compact(sprites_); }
  const std::vector<host::Ref<host::Light>>& lights() { return compact(lights_); }

  // The camera that views the scene (see host::render::mainCamera).
  host::Camera* mainCamera();
  // The sun: the first enabled light on an active object, or nullptr.
  host::Light* sun();
  // Whether a component is drawn now: enabled, on an active scene object (from its creation on,
  // not only after its first frame).
  bool shows(const host::Component& component) const;

  // Where interpolated bodies are drawn between their last two physics poses: 0 the older,
  // 1 the newer.
  float interpolationAlpha() const;

  void setBackend(RenderBackend* backend) { backend_ = backend; }
  RenderBackend* backend() const { return backend_; }
  // What is drawn over the scene (the widgets), or nullptr.
  void setOverlay(OverlaySource* overlay) { overlay_ = overlay; }
  OverlaySource* overlay() const { return overlay_; }
  Engine& engine() { return engine_; }

  // Service.
  void render() override;

 private:
  template <class T>
  static std::vector<host::Ref<T>>& compact(std::vector<host::Ref<T>>& list) {
    std::erase_if(list, [](const host::Ref<T>& r) { return !r; });
    return list;
  }

  Engine& engine_;
  std::vector<host::Ref<host::Camera>> cameras_;
  std::vector<host::Ref<host::MeshRenderer>> renderers_;
  std::vector<host::Ref<host::SpriteRenderer>> sprites_;
  std::vector<host::Ref<host::Light>> lights_;
  RenderBackend* backend_ = nullptr;
  OverlaySource* overlay_ = nullptr;
};

}  // namespace engine
