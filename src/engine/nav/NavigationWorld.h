// Navigation as an engine service, on Recast (the mesh) and DetourCrowd (the agents). When a
// scene has loaded, the static colliders' triangles become a navigation mesh for the scene's
// agent size; a mesh built once is kept in the user's cache folder under a hash of its
// geometry and settings, so loading the same level again skips the build (the folder keeps the
// kCacheFiles most recently used). Agents join when their
// components are created; once per frame (after the frame hooks) the crowd moves them by the
// frame time and the engine copies their positions into their objects.
#pragma once

#include <filesystem>
#include <memory>

#include <glm/glm.hpp>

#include "engine/core/Engine.h"
#include "host/Navigation.h"
#include "host/Registry.h"

namespace engine {

// Registers NavMeshAgent.
void registerNavigationKinds(host::Registry& registry);

class NavigationWorld : public Service {
 public:
  static constexpr ServiceSlot kSlot = ServiceSlot::Navigation;

  // The crowd has room for every agent of the scene, and grows as agents join, up to this many
  // at once (a crowd that size takes about 8 MB, and its planning would fill a frame); past it
  // an agent waits off the mesh, said once in the log, until a place is free.
  static constexpr int kMaxAgents = 4096;
  // Mesh files the cache folder keeps (about 40 KB each for our levels); past that, the one
  // unused for longest is removed.
  static constexpr int kCacheFiles = 32;

  // `cacheFolder` empty: $XDG_CACHE_HOME/tarnquil/navmesh, else ~/.cache/tarnquil/navmesh.
  explicit NavigationWorld(Engine& engine, std::filesystem::path cacheFolder = {});
  ~NavigationWorld() override;

  void addAgent(host::NavMeshAgent& agent);
  bool setDestination(host::NavMeshAgent& agent, glm::vec3 point);
  void setStopped(host::NavMeshAgent& agent, bool stopped);
  bool isStopped(const host::NavMeshAgent& agent) const;
  void resetPath(host::NavMeshAgent& agent);
  bool hasPath(const host::NavMeshAgent& agent) const;
  float remainingDistance(const host::NavMeshAgent& agent) const;
  glm::vec3 velocity(const host::NavMeshAgent& agent) const;
  glm::vec3 destination(const host::NavMeshAgent& agent) const;
  bool isOnMesh(const host::NavMeshAgent& agent) const;

  // Whether the loaded scene has a mesh, and whether it came from the cache (tests, benches).
  bool hasMesh() const;
  bool meshFromCache() const;
  // Searches of the mesh for the polygon nearest a point, since the service started: one for each
  // agent placed, and one for each destination outside the polygon of the agent's last one (a
  // point asked for again, as by agents chasing one target, takes the last search's answer).
  long nearestSearches() const;
  // Steps the crowd has taken since the service started (tests).
  long crowdSteps() const;
  // Builds (or loads) the mesh for the current scene now; sceneLoaded() does this itself.
  void rebuild();

  // Service.
  void lateFrame() override;
  void objectRemoved(host::Object object) override;
  void sceneLoaded() override;

  struct Impl;

 private:
  Engine& engine_;
  std::unique_ptr<Impl> impl_;
};

}  // namespace engine
