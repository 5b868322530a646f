// The intro video's flight over level 1 (assets/scenes/1.json): up from the plaza where the
// player starts, over the field to the west deck, along the house, round the shrine to the east
// platform, and back to a view over the plaza.
#pragma once

#include "FlightPath.h"

namespace film {

FlightPath introFlight();

}  // namespace film
