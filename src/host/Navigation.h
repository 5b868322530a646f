// Navigation: agents that walk over the level's navigation mesh. The mesh is built when a scene
// loads, from its static colliders (those without a body: boxes and meshes), with the agent
// size from the scene's settings. Agents advance once per frame by the frame time, so slow time
// slows them; they avoid each other and turn toward where they walk.
#pragma once

#include <cstdint>

#include <glm/glm.hpp>

#include "host/Component.h"
#include "host/Fields.h"

namespace host {

struct NavigationAccess;  // the engine's, defined where game code cannot see it

class NavMeshAgent : public Component {
 public:
  float speed = 3.5f;             // m/s, the most it walks at
  float acceleration = 8.0f;      // m/s²
  float angularSpeed = 120.0f;    // degrees per second it turns toward its motion
  float stoppingDistance = 0.0f;  // m: it stops this far from its destination
  float radius = 0.5f;            // m, for keeping clear of other agents
  float height = 2.0f;            // m
  // m: how far above the mesh the object's origin stands (a body whose origin is at its middle
  // walks with its feet on the floor)
  float baseOffset = 0.0f;

  static void fields(Fields<NavMeshAgent>& f);
  void onCreate() override;  // joins the navigation of the scene

  // In a frame or hook. Walks to the point on the mesh nearest `point`; a stopped agent walks
  // again. False, and nothing changes, when there is no mesh or no mesh near the point.
  bool setDestination(glm::vec3 point);
  // Halts at once (velocity zero) and stays until the next setDestination or setStopped(false).
  void stop() { setStopped(true); }
  void setStopped(bool stopped);
  bool isStopped() const;
  // Forgets the destination; the agent slows to a halt where it is.
  void resetPath();
  // True while the agent has a destination it has not reached.
  bool hasPath() const;
  // m along the path to the destination; 0 without a path.
  float remainingDistance() const;
  // m/s, world axes.
  glm::vec3 velocity() const;
  // The destination last set (on the mesh), also once reached; the agent's position when it
  // has none (never set, or forgotten by resetPath).
  glm::vec3 destination() const;
  // False for an agent that could not be placed on a mesh (there is none, or none near it).
  bool isOnMesh() const;

 private:
  friend struct NavigationAccess;
  std::uint32_t navSlot_ = 0;  // 0: not placed
};

}  // namespace host
