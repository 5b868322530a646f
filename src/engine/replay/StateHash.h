// What a replay compares to know it ran as the recorded run did: one hash of the game-wide
// state, the settings store's values and where every scene object stands. Reads in place and
// copies nothing, so it may run every few frames.
#pragma once

#include <cstdint>

namespace engine {
class Engine;
}

namespace engine::replay {

std::uint64_t stateHash(const Engine& engine);

// The 32 bits of it that a frame record keeps.
inline std::uint32_t shortHash(std::uint64_t hash) {
  return static_cast<std::uint32_t>(hash ^ (hash >> 32));
}

}  // namespace engine::replay
