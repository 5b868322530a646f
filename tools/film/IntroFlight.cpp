#include "IntroFlight.h"

namespace film {

FlightPath introFlight() {
  // Level 1's ground is y = 0; the outer walls stand at x, z = ±41. The keys keep the camera
  // clear of walls, rails, roofs and tree tops, checked on frames taken from the video.
  return FlightPath({
      {0.0, {0.0f, 1.8f, -39.0f}, {0.0f, 1.2f, -27.0f}},    // low at the plaza's south edge
      {2.5, {-2.0f, 7.0f, -31.0f}, {-6.0f, 0.5f, -14.0f}},  // rising over the plaza
      {5.0, {-12.0f, 9.0f, -10.0f}, {-25.0f, 1.5f, 2.0f}},  // over the field to the deck
      {7.0, {-12.0f, 6.5f, 10.0f}, {-8.0f, 1.0f, 26.0f}},   // the house ahead
      {9.0, {5.0f, 8.0f, 14.0f}, {24.0f, 0.5f, 28.0f}},     // along the house to the shrine
      {11.0, {20.0f, 9.0f, 10.0f}, {30.0f, 2.0f, -1.0f}},   // the east platform
      {14.0, {4.0f, 9.0f, -12.0f}, {0.0f, 0.5f, -28.0f}},   // back to the plaza
  });
}

}  // namespace film
