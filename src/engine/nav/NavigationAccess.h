// The navigation world's door into an agent's slot in the crowd. Engine code includes this;
// game code cannot.
#pragma once

#include <cstdint>

#include "host/Navigation.h"

namespace host {
struct NavigationAccess {
  static std::uint32_t& slot(NavMeshAgent& agent) { return agent.navSlot_; }
  static std::uint32_t slot(const NavMeshAgent& agent) { return agent.navSlot_; }
};
}  // namespace host
