// How guns fire, for the player and the enemies alike: the three kinds of gun a Gun::id names,
// a bullet made from its template with its push, and the spread gun's volley of seven pellets.
// Each shooter says where its shots leave from and how hard they are pushed; what a kind of gun
// fires, and the shape of a volley, are the same for everyone.
#pragma once

#include <array>
#include <cstddef>
#include <optional>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "host/Object.h"
#include "host/References.h"

namespace game::gunfire {

// The kinds of gun, by Gun::id: one bullet per press, bullets while the trigger is held (or at
// an enemy's quicker interval), and the spread gun's volley.
enum class GunKind { Single = 0, Automatic = 1, Spread = 2 };
inline constexpr std::size_t kGunKinds = 3;

// The kind a Gun::id names; none for any other id (a gun that never fires).
std::optional<GunKind> gunKind(int id);

// A copy of `bullet` at `at`, turned to `rotation`, pushed by `force` (N, for one physics step).
// Throws host::MissingReference for an empty template or a copy without a rigid body.
host::Object spawnBullet(const host::Template& bullet, glm::vec3 at, glm::quat rotation,
                         glm::vec3 force);

inline constexpr std::size_t kPellets = 7;

// Where a volley leaves from and which ways its pellets are placed and pushed (directions are
// unit vectors in world space).
struct Volley {
  glm::vec3 muzzle;      // the first pellet starts here
  glm::vec3 spreadFrom;  // the other six are placed about this point
  glm::vec3 across;      // pellets are set apart along this direction
  glm::vec3 up;          // and lifted along this one
  glm::quat rotation;    // every pellet's rotation
  glm::vec3 push;        // the direction of each pellet's main force
  glm::vec3 side;        // the direction of its sideways force, which gives the spread
  std::array<float, kPellets> pushForce;  // N along `push`, pellet by pellet
};

// The seven pellets, in order: one straight ahead, two beside it, then four lifted by a random
// amount drawn as each is made (four draws per volley, in pellet order). The last one starts
// lower than its mirror image, the fourth.
void firePellets(const host::Template& bullet, const Volley& volley);

}  // namespace game::gunfire
