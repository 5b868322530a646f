#include "game/world/GunFire.h"

#include "host/Physics.h"
#include "host/Random.h"
#include "host/Scene.h"

namespace game::gunfire {

namespace {

// A pellet's lift: a number drawn from [lo, hi] and then shifted; none for the first three.
struct Lift {
  bool drawn;
  float lo, hi, shift;  // m

  float operator()() const { return drawn ? host::random::range(lo, hi) + shift : 0.0f; }
};

constexpr Lift kLevel{false, 0.0f, 0.0f, 0.0f};
constexpr Lift kHigh{true, 0.0f, 0.1f, 0.1f};
constexpr Lift kLow{true, -0.1f, 0.0f, -0.1f};
constexpr Lift kLowRaised{true, -0.1f, 0.0f, 0.1f};

struct Pellet {
  float across;  // m along Volley::across
  Lift lift;     // m along Volley::up
  float side;    // N along Volley::side
};

constexpr Pellet kVolley[kPellets] = {
    {0.0f, kLevel, 0.0f},           // straight ahead
    {-0.01f, kLevel, -5000.0f},     // beside it
    {0.01f, kLevel, 5000.0f},       //
    {-0.005f, kHigh, -2500.0f},     // above
    {0.005f, kHigh, 2500.0f},       //
    {-0.005f, kLow, -2500.0f},      // below
    {0.005f, kLowRaised, 2500.0f},  // the fourth's mirror image, but lower
};

}  // namespace

std::optional<GunKind> gunKind(int id) {
  if (id < 0 || id >= static_cast<int>(kGunKinds)) return std::nullopt;
  return static_cast<GunKind>(id);
}

host::Object spawnBullet(const host::Template& bullet, glm::vec3 at, glm::quat rotation,
                         glm::vec3 force) {
  host::Object copy = host::scene::instantiate(bullet, at, rotation);
  copy.component<host::Rigidbody>().addForce(force);
  return copy;
}

void firePellets(const host::Template& bullet, const Volley& volley) {
  for (std::size_t i = 0; i < kPellets; ++i) {
    const Pellet& pellet = kVolley[i];
    const glm::vec3 from = i == 0 ? volley.muzzle : volley.spreadFrom;
    const float lift = pellet.lift();
    spawnBullet(bullet, from + pellet.across * volley.across + lift * volley.up, volley.rotation,
                volley.pushForce[i] * volley.push + pellet.side * volley.side);
  }
}

}  // namespace game::gunfire
