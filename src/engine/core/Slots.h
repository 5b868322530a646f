// Slot tables: a vector of records whose indices are handed out as handles, with freed indices
// reused first so the table stays as small as the most records alive at once.
#pragma once

#include <cstdint>
#include <vector>

namespace engine {

// A free index of `slots` (grown by one default record when none is free).
template <class T>
std::uint32_t takeSlot(std::vector<T>& slots, std::vector<std::uint32_t>& freeSlots) {
  if (!freeSlots.empty()) {
    const std::uint32_t slot = freeSlots.back();
    freeSlots.pop_back();
    return slot;
  }
  slots.emplace_back();
  return static_cast<std::uint32_t>(slots.size() - 1);
}

}  // namespace engine
