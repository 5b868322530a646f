// A camera's flight as a few keys: where the camera is and the point it looks at, each at its
// own moment. Between keys both follow a smooth curve through them (tangents from the keys on
// either side, scaled by time, so the speed changes gently at a key), starting and ending at
// rest. Metres and seconds.
#pragma once

#include <vector>

#include <glm/glm.hpp>

namespace film {

struct FlightKey {
  double time;         // s from the start, rising key by key
  glm::vec3 position;  // m, world
  glm::vec3 target;    // m, world: what the camera looks at
};

struct FlightPose {
  glm::vec3 position;
  glm::vec3 target;
};

class FlightPath {
 public:
  // At least two keys, times rising (checked: throws std::invalid_argument otherwise).
  explicit FlightPath(std::vector<FlightKey> keys);

  // s: the last key's time.
  double length() const { return keys_.back().time; }
  // Where the camera is at `time` (clamped to the flight).
  FlightPose at(double time) const;

 private:
  std::vector<FlightKey> keys_;
};

}  // namespace film
