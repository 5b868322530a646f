#include "game/player/DamageFlash.h"

#include <algorithm>
#include <cmath>

#include "game/player/HitFrom.h"
#include "game/player/Player.h"
#include "host/Texture.h"
#include "host/Time.h"

namespace game {

namespace {

constexpr int kGlowDepth = 32;  // texture pixels from the screen's edge to the inside

enum class Edge : std::uint8_t { Left, Right, Top, Bottom };

// A strip of white that is opaque at the screen's edge and fades inward, for the image's colour
// to tint. Made once per edge when the flash is created.
host::Picture glowStrip(Edge edge) {
  const bool across = edge == Edge::Left || edge == Edge::Right;
  host::Texture texture = host::Texture::create(across ? kGlowDepth : 1, across ? 1 : kGlowDepth);
  for (int i = 0; i < kGlowDepth; ++i) {
    // i counts from the screen's edge inward; pixel rows run upward, columns rightward.
    const float inward = static_cast<float>(i) / static_cast<float>(kGlowDepth - 1);
    const float alpha = (1.0f - inward) * (1.0f - inward);
    const int at = edge == Edge::Left || edge == Edge::Bottom ? i : kGlowDepth - 1 - i;
    texture.setPixel(across ? at : 0, across ? 0 : at, {1.0f, 1.0f, 1.0f, alpha});
  }
  texture.apply();
  return host::Picture::whole(texture);
}

bool lights(HitSide side, Edge edge) {
  switch (side) {
    case HitSide::Around:
      return true;
    case HitSide::Left:
      return edge == Edge::Left;
    case HitSide::Right:
      return edge == Edge::Right;
    case HitSide::Front:
      return edge == Edge::Top;
    case HitSide::Behind:
      return edge == Edge::Bottom;
  }
  return false;
}

}  // namespace

HitSide hitSide(glm::vec3 viewPosition, glm::vec3 viewForward, glm::vec3 source) {
  const glm::vec2 forward{viewForward.x, viewForward.z};
  const glm::vec2 toSource{source.x - viewPosition.x, source.z - viewPosition.z};
  if (glm::length(forward) < 1e-6f || glm::length(toSource) < 1e-6f) return HitSide::Around;
  // x is right and z forward, so the view's right on the ground is its forward turned a quarter
  // clockwise seen from above.
  const glm::vec2 right{forward.y, -forward.x};
  const float ahead = glm::dot(toSource, glm::normalize(forward));
  const float aside = glm::dot(toSource, glm::normalize(right));
  if (std::fabs(aside) > std::fabs(ahead)) return aside > 0.0f ? HitSide::Right : HitSide::Left;
  return ahead >= 0.0f ? HitSide::Front : HitSide::Behind;
}

void DamageFlash::fields(host::Fields<DamageFlash>& f) {
  f("Cam", &DamageFlash::Cam)("Left", &DamageFlash::Left)("Right", &DamageFlash::Right);
  f("Top", &DamageFlash::Top)("Bottom", &DamageFlash::Bottom);
}

void DamageFlash::onCreate() {
  Left->picture = glowStrip(Edge::Left);
  Right->picture = glowStrip(Edge::Right);
  Top->picture = glowStrip(Edge::Top);
  Bottom->picture = glowStrip(Edge::Bottom);
}

void DamageFlash::onFirstFrame() {
  lastHp_ = Player::Hp;
  seenHit_ = hitfrom::latest().serial;
  remaining_ = 0.0f;
  paint();
}

void DamageFlash::onFrame() {
  const float hp = Player::Hp;
  // Cinematic flight holds health at full; a loss there is put right before anyone sees it.
  if (hp < lastHp_ && !Player::Cinematic) {
    const hitfrom::Hit hit = hitfrom::latest();
    const host::Object view = Cam->object();
    side_ = hit.serial != seenHit_ ? hitSide(view.position(), view.forward(), hit.position)
                                   : HitSide::Around;
    seenHit_ = hit.serial;
    remaining_ = kFadeSeconds;
    paint();
  } else if (remaining_ > 0.0f) {
    remaining_ = std::max(0.0f, remaining_ - host::time::realFrameTime());
    paint();
  }
  lastHp_ = hp;
}

void DamageFlash::paint() {
  const float alpha = kPeakAlpha * strength();
  const auto set = [&](host::Image& image, Edge edge) {
    image.color.a = lights(side_, edge) ? alpha : 0.0f;
  };
  set(*Left, Edge::Left);
  set(*Right, Edge::Right);
  set(*Top, Edge::Top);
  set(*Bottom, Edge::Bottom);
}

void registerDamageFlash(host::Registry& registry) {
  registry.component<DamageFlash>("DamageFlash");
}

}  // namespace game
