/*
 * Builds each weapon's skin key from the shared prefix and its id.
 */
#include "game/state/StoreKeys.h"

#include "host/Text.h"

namespace game::storekeys {

std::string gunskin(int weaponId) {
  return std::string(kGunskinPrefix) + host::text::formatInt(weaponId);
}

}  // namespace game::storekeys
