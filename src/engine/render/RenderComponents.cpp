// The render components' fields, their joining the render world, and host::render.
#include "engine/render/RenderWorld.h"
#include "host/Render.h"

namespace host {

void Camera::fields(Fields<Camera>& f) {
  f("fieldOfView", &Camera::fieldOfView)("nearClip", &Camera::nearClip);
  f("farClip", &Camera::farClip)("clearFlags", &Camera::clearFlags);
  f("backgroundColor", &Camera::backgroundColor)("depth", &Camera::depth);
  f("skyShade", &Camera::skyShade);
}

void MeshRenderer::fields(Fields<MeshRenderer>& f) {
  f("mesh", &MeshRenderer::mesh)("model", &MeshRenderer::model);
  f("materials", &MeshRenderer::materials);
}

// An empty list first gains one default material, so there is something to return even on a
// renderer that was given none. The reference points into `materials` and goes stale once that
// vector reallocates.
Material& MeshRenderer::sharedMaterial() {
  if (materials.empty()) materials.emplace_back();
  return materials.front();
}

void MeshRenderer::setSharedMaterial(const Material& material) { sharedMaterial() = material; }

void SpriteRenderer::fields(Fields<SpriteRenderer>& f) {
  f("sprite", &SpriteRenderer::sprite)("material", &SpriteRenderer::material);
}

// A picture already set wins over `sprite`. Otherwise the sprite is loaded on first need and kept;
// one that fails is remembered in `failed_`, so it is tried again only after `sprite` has named
// something else.
const Picture& SpriteRenderer::shown() {
  if (!picture && sprite && sprite != failed_) {
    picture = Picture::whole(textures::load(sprite));
    if (!picture) failed_ = sprite;
  }
  return picture;
}

// Pixels over pixels per unit: a 64 by 32 rect at 32 per unit measures 2 by 1. Without a picture
// or a positive scale it is zero, which also avoids the division.
glm::vec2 SpriteRenderer::size() {
  const Picture& p = shown();
  if (!p || p.pixelsPerUnit <= 0.0f) return glm::vec2(0.0f);
  return glm::vec2(p.rect.z, p.rect.w) / p.pixelsPerUnit;
}

void Light::fields(Fields<Light>& f) { f("color", &Light::color)("intensity", &Light::intensity); }

// With no render world running the camera simply joins nothing. There is no matching leave call,
// since the world drops dead references itself whenever its lists are read.
void Camera::onCreate() {
  if (auto* world = engine::runningService<engine::RenderWorld>()) world->addCamera(*this);
}

void MeshRenderer::onCreate() {
  if (auto* world = engine::runningService<engine::RenderWorld>()) world->addRenderer(*this);
}

void SpriteRenderer::onCreate() {
  if (auto* world = engine::runningService<engine::RenderWorld>()) world->addSprite(*this);
}

void Light::onCreate() {
  if (auto* world = engine::runningService<engine::RenderWorld>()) world->addLight(*this);
}

namespace render {

// Empty without a render world. Among cameras being shown the greatest depth wins, and equal
// depths go to the one created first.
Ref<Camera> mainCamera() {
  auto* world = engine::runningService<engine::RenderWorld>();
  return world ? Ref<Camera>(world->mainCamera()) : Ref<Camera>();
}

}  // namespace render

}  // namespace host

namespace engine {

void registerRenderKinds(host::Registry& registry) {
  registry.component<host::Camera>("Camera")
      .component<host::MeshRenderer>("MeshRenderer")
      .component<host::SpriteRenderer>("SpriteRenderer")
      .component<host::Light>("Light");
}

}  // namespace engine
