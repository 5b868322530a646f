// How a guard and a friendly character die: they have no health, so the first player bullet or
// the first hard hit (see FastObject.h) kills them. A death leaves the remains, pays the player
// 5 money and counts a kill once, however many more hits land before the removal 0.01 game
// seconds later. A bullet's kill leaves Spawner::EnemyCount alone; a hard hit's kill takes one
// off it, as an enemy's death does. A hard-hitting object is pushed back every time, dead or
// not. Unlike an enemy, neither character removes the bullet nor leaves a hit effect.
#pragma once

#include "host/Component.h"
#include "host/Physics.h"
#include "host/References.h"

namespace game {

// The contact handling both kinds share: `self` is the guard or friendly character receiving
// the contact, `remains` its DestroyGameObject and `dgame` its death flag.
void guardContact(host::Component& self, const host::Template& remains, bool& dgame,
                  const host::Contact& contact);

}  // namespace game
