#include "FlightPath.h"

#include <algorithm>
#include <stdexcept>

namespace film {

namespace {

// Cubic Hermite between a and b with tangents ta and tb (per unit of u), u in 0..1.
glm::vec3 hermite(glm::vec3 a, glm::vec3 ta, glm::vec3 b, glm::vec3 tb, float u) {
  const float u2 = u * u, u3 = u2 * u;
  return (2 * u3 - 3 * u2 + 1) * a + (u3 - 2 * u2 + u) * ta + (-2 * u3 + 3 * u2) * b +
         (u3 - u2) * tb;
}

}  // namespace

FlightPath::FlightPath(std::vector<FlightKey> keys) : keys_(std::move(keys)) {
  if (keys_.size() < 2) throw std::invalid_argument("a flight needs at least two keys");
  for (std::size_t i = 1; i < keys_.size(); ++i)
    if (!(keys_[i].time > keys_[i - 1].time))
      throw std::invalid_argument("the flight's key times must rise");
}

FlightPose FlightPath::at(double time) const {
  time = std::clamp(time, keys_.front().time, keys_.back().time);
  std::size_t i = 0;
  while (i + 2 < keys_.size() && time >= keys_[i + 1].time) ++i;
  const FlightKey& a = keys_[i];
  const FlightKey& b = keys_[i + 1];
  const double span = b.time - a.time;
  // The velocity at a key (m/s): from the key before to the key after; zero at both ends.
  auto velocity = [&](std::size_t k, glm::vec3 FlightKey::*member) {
    if (k == 0 || k + 1 == keys_.size()) return glm::vec3(0.0f);
    const FlightKey& before = keys_[k - 1];
    const FlightKey& after = keys_[k + 1];
    return (after.*member - before.*member) / float(after.time - before.time);
  };
  const auto u = float((time - a.time) / span);
  FlightPose pose;
  for (auto [member, out] : {std::pair{&FlightKey::position, &pose.position},
                             std::pair{&FlightKey::target, &pose.target}})
    *out = hermite(a.*member, velocity(i, member) * float(span), b.*member,
                   velocity(i + 1, member) * float(span), u);
  return pose;
}

}  // namespace film
