// What the heavy arena's library work costs on its own, next to our whole frame. For each variant
// the arena (tests/support/ArenaScenario.h) runs twice in one process:
//
//   1. untimed, keeping a log of what it asked of the libraries (arena::LibraryLog): every
//      destination, respawn, volley, sphere taken out of play and ray, in order, and the poses of
//      the target and the agents that each frame's physics steps saw;
//   2. timed as bench-Arena times it, giving our average frame (`avg_us`), by turns with the log
//      replayed on Bullet and Detour alone, 120 frames each, so that both meet the same load on a
//      shared machine. The replay has no engine in between: a Bullet world with the same level,
//      target, agents and pooled spheres, a Detour crowd on the same mesh (loaded from the file
//      run 1 wrote) with the same agents, and the same clocks (1/120 s a frame, a 0.02 s step
//      while physics lags game time, a crowd step every 1/60 s unless the frame stepped the
//      world, engine/nav/CrowdSchedule.h).
//
// The runs are deterministic, so the log of run 1 is the input of run 2. One JSON line per
// variant, averages per frame in µs:
//
//   avg_us             our whole frame (Engine::runFrame), as in bench-Arena's line
//   bullet_us          the kinematic bodies moved to their poses, spheres in and out, the steps
//   crowd_update_us    dtCrowd::update
//   crowd_requests_us  the Detour calls for the destinations and respawns (finding the polygon,
//                      moving the path's end or asking for a new path)
//   rays_us            the agents' rays as our frame casts them (timed in run 2): our closed
//                      forms stand in for Bullet's ray test, which `bullet_rays_us` gives for the
//                      same rays in the replay
//   libraries_us       the sum of the four; `ratio` is avg_us over it, and
//                      `ratio_without_requests` over the sum without crowd_requests_us
//
// `agent_drift_m` (the farthest a replayed agent came from where ours stood) and the two ray
// hit counts show that the replay did the same work.
//
//   bench-ArenaLibraries [--frames N] [--variant normal|slow] [--agents N] [--pellets N]
//
// What the replay leaves out, because it is ours and not the libraries': the game code, the
// frame loop and routines, reading poses from and writing them to objects, the agents' turning
// and arrival checks, and contact reports (the replay reads no manifold). It drives the libraries
// as the engine does: kinematic bodies take the logged poses before a step, a sphere joins or
// leaves the world at the next step, and a destination moves the path's end when it lies in the
// polygon the path ends in, else asks for a new path, and after each crowd step it sets which
// agents avoid and how finely with the engine's own rule (engine/nav/CrowdAvoidance.h).
// Bullet-against-Bullet sphere pairs are left out by collision groups instead of our ignored
// pairs.
#include <DetourCommon.h>
#include <DetourCrowd.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshQuery.h>
#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <bit>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <exception>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/nav/CrowdAvoidance.h"
#include "engine/nav/CrowdSchedule.h"
#include "engine/platform/FileBytes.h"

#include "ArenaOptions.h"
#include "ArenaScenario.h"

namespace {

using Clock = std::chrono::steady_clock;

using arena::Variant;

btVector3 bt(glm::vec3 v) { return {v.x, v.y, v.z}; }
btTransform bt(const arena::LibraryLog::Pose& p) {
  return btTransform(btQuaternion(p.rotation.x, p.rotation.y, p.rotation.z, p.rotation.w),
                     bt(p.position));
}

// The same settings as the engine's physics world and collider shapes.
class BulletSide {
 public:
  explicit BulletSide(const arena::Scale& scale)
      : dispatcher_(&configuration_),
        world_(&dispatcher_, &broadphase_, &solver_, &configuration_) {
    world_.setGravity(btVector3(0, -9.81f, 0));
    broadphase_.m_deferedcollide = true;
    const float half = arena::kFloorSize * 0.5f, wallY = arena::kWallHeight * 0.5f;
    box({0, -0.5f, 0}, {arena::kFloorSize, 1, arena::kFloorSize});
    box({0, wallY, half}, {arena::kFloorSize, arena::kWallHeight, arena::kWallThickness});
    box({0, wallY, -half}, {arena::kFloorSize, arena::kWallHeight, arena::kWallThickness});
    box({half, wallY, 0}, {arena::kWallThickness, arena::kWallHeight, arena::kFloorSize});
    box({-half, wallY, 0}, {arena::kWallThickness, arena::kWallHeight, arena::kFloorSize});
    for (int i = 0; i < arena::kPillars; ++i) {
      const float angle = glm::radians(30.0f * static_cast<float>(i));
      box({arena::kPillarRing * std::cos(angle), arena::kPillarSize.y * 0.5f,
           arena::kPillarRing * std::sin(angle)},
          arena::kPillarSize);
    }
    targetShape_ = std::make_unique<btCapsuleShape>(
        arena::kTargetRadius, arena::kTargetHeight - 2 * arena::kTargetRadius);
    kinematic(*targetShape_);
    agentShape_ = std::make_unique<btCapsuleShape>(arena::kAgentRadius,
                                                   arena::kAgentHeight - 2 * arena::kAgentRadius);
    agentCompound_ = std::make_unique<btCompoundShape>();
    agentCompound_->addChildShape(
        btTransform(btQuaternion::getIdentity(), btVector3(0, arena::kAgentHeight * 0.5f, 0)),
        agentShape_.get());
    for (int i = 0; i < scale.agents; ++i) kinematic(*agentCompound_);
    bulletShape_ = std::make_unique<btSphereShape>(arena::kBulletRadius);
    btVector3 inertia;
    bulletShape_->calculateLocalInertia(arena::kBulletMass, inertia);
    for (int i = 0; i < scale.bulletPool(); ++i) {
      auto body = std::make_unique<btRigidBody>(btRigidBody::btRigidBodyConstructionInfo(
          arena::kBulletMass, nullptr, bulletShape_.get(), inertia));
      body->setCcdMotionThreshold(arena::kBulletRadius);
      body->setCcdSweptSphereRadius(arena::kBulletRadius * 0.8f);
      bullets_.push_back({std::move(body)});
    }
  }

  ~BulletSide() {
    for (auto& body : kinematic_) world_.removeRigidBody(body.get());
    for (Sphere& s : bullets_)
      if (s.inWorld) world_.removeRigidBody(s.body.get());
    for (auto& object : statics_) world_.removeCollisionObject(object.get());
  }

  void fire(int index, glm::vec3 muzzle, glm::vec3 push) {
    Sphere& s = bullets_[static_cast<std::size_t>(index)];
    s.body->setLinearVelocity(btVector3(0, 0, 0));
    s.body->setAngularVelocity(btVector3(0, 0, 0));
    s.wanted = true;
    s.muzzle = muzzle;
    s.placed = false;
    s.push = push;
  }
  void retire(int index) { bullets_[static_cast<std::size_t>(index)].wanted = false; }

  // One step, after taking the poses (target first, then the agents) the engine would.
  void step(const arena::LibraryLog::Pose* poses, float seconds) {
    for (std::size_t i = 0; i < kinematic_.size(); ++i) {
      const arena::LibraryLog::Pose& pose = poses[i];
      Last& last = last_[i];
      if (pose.position == last.position && pose.rotation == last.rotation) continue;
      last = {pose.position, pose.rotation};
      const btTransform transform = bt(pose);
      kinematic_[i]->setWorldTransform(transform);
      kinematic_[i]->setInterpolationWorldTransform(transform);
      kinematic_[i]->activate(true);
      world_.updateSingleAabb(kinematic_[i].get());
    }
    for (Sphere& s : bullets_) {
      if (!s.wanted && s.inWorld) {
        world_.removeRigidBody(s.body.get());
        s.inWorld = false;
      }
      if (!s.wanted) continue;
      if (!s.inWorld) {
        // Bullets pass through each other, as the engine's ignored pairs make them.
        world_.addRigidBody(s.body.get(), kBulletGroup,
                            btBroadphaseProxy::AllFilter & ~kBulletGroup);
        s.inWorld = true;
      }
      if (!s.placed) {
        const btTransform pose(btQuaternion::getIdentity(), bt(s.muzzle));
        s.body->setWorldTransform(pose);
        s.body->setInterpolationWorldTransform(pose);
        s.body->activate(true);
        world_.updateSingleAabb(s.body.get());
        s.placed = true;
      }
      if (s.push != glm::vec3(0.0f)) {
        s.body->applyCentralForce(bt(s.push));
        s.body->activate(true);
        s.push = glm::vec3(0.0f);
      }
    }
    world_.stepSimulation(seconds, 0, seconds);
  }

  bool ray(glm::vec3 origin, glm::vec3 direction) {
    const btVector3 from = bt(origin), to = bt(origin + direction * arena::kRayLength);
    btCollisionWorld::ClosestRayResultCallback closest(from, to);
    world_.rayTest(from, to, closest);
    return closest.hasHit();
  }

 private:
  static constexpr int kBulletGroup = 64;
  struct Sphere {
    std::unique_ptr<btRigidBody> body;
    bool wanted = false, inWorld = false, placed = true;
    glm::vec3 muzzle{0.0f}, push{0.0f};
  };
  struct Last {
    glm::vec3 position{1e30f};
    glm::quat rotation{1, 0, 0, 0};
  };

  void box(glm::vec3 centre, glm::vec3 size) {
    shapes_.push_back(std::make_unique<btBoxShape>(bt(size * 0.5f)));
    auto object = std::make_unique<btCollisionObject>();
    object->setCollisionShape(shapes_.back().get());
    object->setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT);
    object->setWorldTransform(btTransform(btQuaternion::getIdentity(), bt(centre)));
    world_.addCollisionObject(object.get());
    statics_.push_back(std::move(object));
  }

  void kinematic(btCollisionShape& shape) {
    auto body =
        std::make_unique<btRigidBody>(btRigidBody::btRigidBodyConstructionInfo(0, nullptr, &shape));
    body->setCollisionFlags(body->getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT);
    body->setActivationState(DISABLE_DEACTIVATION);
    body->setGravity(btVector3(0, 0, 0));
    body->setFlags(body->getFlags() | BT_DISABLE_WORLD_GRAVITY);
    world_.addRigidBody(body.get());
    kinematic_.push_back(std::move(body));
    last_.emplace_back();
  }

  btDefaultCollisionConfiguration configuration_;
  btCollisionDispatcher dispatcher_;
  btDbvtBroadphase broadphase_;
  btSequentialImpulseConstraintSolver solver_;
  btDiscreteDynamicsWorld world_;
  std::vector<std::unique_ptr<btCollisionShape>> shapes_;
  std::vector<std::unique_ptr<btCollisionObject>> statics_;
  std::unique_ptr<btCapsuleShape> targetShape_, agentShape_;
  std::unique_ptr<btCompoundShape> agentCompound_;
  std::unique_ptr<btSphereShape> bulletShape_;
  std::vector<std::unique_ptr<btRigidBody>> kinematic_;  // the target, then the agents
  std::vector<Last> last_;
  std::vector<Sphere> bullets_;
};

// A Detour crowd on the mesh the engine built, with the agents' parameters the engine gives them.
class CrowdSide {
 public:
  // `bytes`: the engine's mesh file, its own header and then Detour's data.
  CrowdSide(const std::vector<std::uint8_t>& bytes, const arena::LibraryLog::Pose* agentPoses,
            int agents) {
    constexpr std::size_t kHeader = 20;
    if (bytes.size() <= kHeader) throw std::runtime_error("the navigation mesh file is empty");
    const int size = static_cast<int>(bytes.size() - kHeader);
    auto* data = static_cast<unsigned char*>(dtAlloc(size, DT_ALLOC_PERM));
    std::memcpy(data, bytes.data() + kHeader, static_cast<std::size_t>(size));
    mesh_ = dtAllocNavMesh();
    query_ = dtAllocNavMeshQuery();
    crowd_ = dtAllocCrowd();
    const int places = static_cast<int>(std::bit_ceil(static_cast<unsigned>(std::max(agents, 32))));
    if (dtStatusFailed(mesh_->init(data, size, DT_TILE_FREE_DATA)) ||
        dtStatusFailed(query_->init(mesh_, 2048)) ||
        !crowd_->init(places, std::max(arena::kAgentRadius, 2.0f), mesh_))
      throw std::runtime_error("the navigation mesh file was refused");
    engine::setUpAvoidance(*crowd_);
    params_.radius = arena::kAgentRadius;
    params_.height = arena::kAgentHeight;
    params_.maxAcceleration = 8.0f;
    params_.maxSpeed = arena::kAgentSpeed;
    params_.collisionQueryRange = params_.radius * 12.0f;
    params_.pathOptimizationRange = params_.radius * 30.0f;
    params_.updateFlags = DT_CROWD_ANTICIPATE_TURNS | DT_CROWD_OPTIMIZE_VIS |
                          DT_CROWD_OPTIMIZE_TOPO | DT_CROWD_OBSTACLE_AVOIDANCE |
                          DT_CROWD_SEPARATION;
    params_.separationWeight = 2.0f;
    params_.obstacleAvoidanceType = engine::kCloseAvoidance;
    agents_.resize(static_cast<std::size_t>(agents));
    for (int i = 0; i < agents; ++i) place(i, agentPoses[i].position);
  }
  ~CrowdSide() {
    dtFreeCrowd(crowd_);
    dtFreeNavMeshQuery(query_);
    dtFreeNavMesh(mesh_);
  }

  void respawn(int index, glm::vec3 at) {
    crowd_->removeAgent(agents_[static_cast<std::size_t>(index)].index);
    place(index, at);
  }

  void destination(int index, glm::vec3 goal) {
    Agent& agent = agents_[static_cast<std::size_t>(index)];
    const glm::vec3 before = agent.target;
    agent.target = goal;
    if (request(agent))
      agent.hasTarget = true;
    else
      agent.target = before;
  }

  // True when the crowd stepped: at the frames the engine's crowd steps.
  bool update(float frameTime, bool worldStepped) {
    if (frameTime > 0) sinceStep_ += frameTime;
    if (!engine::crowdStepsNow(sinceStep_, frameTime, worldStepped)) return false;
    crowd_->update(sinceStep_, nullptr);
    sinceStep_ = 0;
    return true;
  }

  // Ours, as the engine does it after each step: which agents avoid, and how finely.
  void chooseAvoidance() { engine::chooseAvoidance(*crowd_); }

  // The engine's walk ends within 5 cm of the destination, as it checks after every frame.
  void arrivals() {
    for (Agent& agent : agents_) {
      if (!agent.hasTarget) continue;
      const dtCrowdAgent* a = crowd_->getAgent(agent.index);
      glm::vec3 at(a->npos[0], a->npos[1], a->npos[2]);
      float distance = 0.0f;
      bool reachedEnd = false;
      for (int i = 0; i < a->ncorners; ++i) {
        const glm::vec3 corner(a->cornerVerts[i * 3], a->cornerVerts[i * 3 + 1],
                               a->cornerVerts[i * 3 + 2]);
        distance += glm::distance(at, corner);
        at = corner;
        reachedEnd = (a->cornerFlags[i] & DT_STRAIGHTPATH_END) != 0;
      }
      if (!reachedEnd) distance += glm::distance(at, agent.target);
      if (distance > 0.05f) continue;
      crowd_->resetMoveTarget(agent.index);
      dtCrowdAgent* e = crowd_->getEditableAgent(agent.index);
      const float zero[3] = {0, 0, 0};
      dtVcopy(e->vel, zero);
      dtVcopy(e->dvel, zero);
      dtVcopy(e->nvel, zero);
      agent.hasTarget = false;
    }
  }

  // Where the engine would put the agent now.
  glm::vec3 position(int index) const {
    const dtCrowdAgent* a = crowd_->getAgent(agents_[static_cast<std::size_t>(index)].index);
    return glm::vec3(a->npos[0], a->npos[1], a->npos[2]) +
           glm::vec3(a->vel[0], a->vel[1], a->vel[2]) * sinceStep_;
  }

 private:
  struct Agent {
    int index = -1;
    dtPolyRef targetRef = 0;
    glm::vec3 target{0.0f};
    bool hasTarget = false;
  };

  // Like the engine, the last look-up answers the same point asked again (every agent chasing
  // the target asks for the same point in a frame).
  static bool samePoint(glm::vec3 a, glm::vec3 b) { return std::memcmp(&a, &b, sizeof a) == 0; }

  bool nearest(glm::vec3 point, dtPolyRef& ref, glm::vec3& onMesh) {
    if (!(nearestValid_ && samePoint(nearestPoint_, point))) {
      const float extents[3] = {4.0f, 8.0f, 4.0f};
      nearestValid_ = true;
      nearestPoint_ = point;
      nearestFound_ =
          dtStatusSucceed(query_->findNearestPoly(&point.x, extents, crowd_->getFilter(0),
                                                  &nearestRef_, &nearestOnMesh_.x)) &&
          nearestRef_ != 0;
    }
    ref = nearestRef_;
    onMesh = nearestOnMesh_;
    return nearestFound_;
  }

  void place(int index, glm::vec3 at) {
    Agent& agent = agents_[static_cast<std::size_t>(index)];
    dtPolyRef ref;
    glm::vec3 onMesh;
    agent.index = nearest(at, ref, onMesh) ? crowd_->addAgent(&onMesh.x, &params_) : -1;
    if (agent.index < 0) throw std::runtime_error("an agent found no place on the mesh");
    if (agent.hasTarget) request(agent);
  }

  // The point inside polygon `ref`, clear of its edges and within a climb of it, as the engine
  // tries before searching the mesh.
  bool withinPolygon(dtPolyRef ref, glm::vec3 point, glm::vec3& onMesh) {
    if (!(withinValid_ && withinRef_ == ref && samePoint(withinPoint_, point))) {
      withinValid_ = true;
      withinRef_ = ref;
      withinPoint_ = point;
      withinInside_ = lookWithinPolygon(ref, point, withinOnMesh_);
    }
    onMesh = withinOnMesh_;
    return withinInside_;
  }

  bool lookWithinPolygon(dtPolyRef ref, glm::vec3 point, glm::vec3& onMesh) const {
    const dtMeshTile* tile = nullptr;
    const dtPoly* poly = nullptr;
    if (!ref || dtStatusFailed(mesh_->getTileAndPolyByRef(ref, &tile, &poly)) ||
        poly->getType() != DT_POLYTYPE_GROUND || !query_->isValidPolyRef(ref, crowd_->getFilter(0)))
      return false;
    float corners[DT_VERTS_PER_POLYGON * 3];
    for (int i = 0; i < poly->vertCount; ++i)
      dtVcopy(&corners[i * 3], &tile->verts[poly->verts[i] * 3]);
    float edge[DT_VERTS_PER_POLYGON], along[DT_VERTS_PER_POLYGON];
    if (!dtDistancePtPolyEdgesSqr(&point.x, corners, poly->vertCount, edge, along)) return false;
    for (int i = 0; i < poly->vertCount; ++i)
      if (edge[i] < 1e-6f) return false;
    if (dtStatusFailed(query_->closestPointOnPoly(ref, &point.x, &onMesh.x, nullptr)) ||
        !(std::abs(point.y - onMesh.y) <= tile->header->walkableClimb))
      return false;
    return true;
  }

  bool request(Agent& agent) {
    dtPolyRef ref;
    glm::vec3 onMesh;
    if (withinPolygon(agent.targetRef, agent.target, onMesh))
      ref = agent.targetRef;
    else if (!nearest(agent.target, ref, onMesh))
      return false;
    agent.target = onMesh;
    agent.targetRef = ref;
    dtCrowdAgent* a = crowd_->getEditableAgent(agent.index);
    if (agent.hasTarget && a->targetState == DT_CROWDAGENT_TARGET_VALID && !a->partial &&
        a->targetRef == ref && a->corridor.getPathCount() > 0 && a->corridor.getLastPoly() == ref &&
        a->corridor.moveTargetPosition(&onMesh.x, query_, crowd_->getFilter(0))) {
      dtVcopy(a->targetPos, a->corridor.getTarget());
      return true;
    }
    return crowd_->requestMoveTarget(agent.index, ref, &onMesh.x);
  }

  dtNavMesh* mesh_ = nullptr;
  dtNavMeshQuery* query_ = nullptr;
  dtCrowd* crowd_ = nullptr;
  dtCrowdAgentParams params_{};
  std::vector<Agent> agents_;
  float sinceStep_ = 0;
  bool nearestValid_ = false, nearestFound_ = false, withinValid_ = false, withinInside_ = false;
  glm::vec3 nearestPoint_{0.0f}, nearestOnMesh_{0.0f}, withinPoint_{0.0f}, withinOnMesh_{0.0f};
  dtPolyRef nearestRef_ = 0, withinRef_ = 0;
};

struct Parts {
  double bullet = 0, crowdUpdate = 0, crowdRequests = 0, rays = 0, frame = 0;  // ns
  long rayHits = 0;
  double drift = 0;  // m, the farthest a replayed agent strayed from where ours stood
};

double stepSeconds() {
  // The step as the scene writes it, as the engine reads it (0.02, not 0.0199999996).
  char text[32];
  const auto end = std::to_chars(text, text + sizeof text, arena::kPhysicsStep).ptr;
  double exact = arena::kPhysicsStep;
  std::from_chars(text, end, exact);
  return exact;
}

// The log replayed on the libraries, a stretch of frames at a time.
class Replay {
 public:
  Replay(const arena::LibraryLog& log, const arena::Scale& scale, float timeScale,
         const std::vector<std::uint8_t>& meshFile)
      : log_(log),
        agents_(scale.agents),
        perFrame_(static_cast<std::size_t>(scale.agents) + 1),
        bullet_(scale),
        crowd_(meshFile, log.poses.data() + 1, scale.agents),
        step_(stepSeconds()),
        frameTime_(arena::kFrameSeconds * static_cast<double>(timeScale)) {}

  // Frames [from, to) of the log, in order.
  void run(std::size_t from, std::size_t to) {
    for (std::size_t frame = from; frame < to; ++frame) runFrame(frame);
  }

  // The parts, the ones timed by event kind folded in.
  Parts parts() const {
    using Event = arena::LibraryLog::Event;
    Parts parts = parts_;
    parts.bullet += spent_[Event::Fire] + spent_[Event::Retire];
    parts.crowdRequests = spent_[Event::Respawn] + spent_[Event::Destination];
    parts.rays = spent_[Event::Ray];
    return parts;
  }

 private:
  using Event = arena::LibraryLog::Event;

  void runFrame(std::size_t frame) {
    const std::size_t frames = log_.frameStarts.size();
    const std::size_t next = frame + 1 < frames ? log_.frameStarts[frame + 1] : log_.events.size();
    const Clock::time_point frameStart = Clock::now();
    // What came before the frame's hooks (the first frame's routines start there).
    handle(log_.frameStarts[frame], false, 0);
    gameTime_ += frameTime_;
    const arena::LibraryLog::Pose* poses = log_.poses.data() + frame * perFrame_;
    const long stepsBefore = steps_;
    while (physicsTime_ < gameTime_ - 1e-6) {
      physicsTime_ += step_;
      const Clock::time_point start = Clock::now();
      bullet_.step(poses, static_cast<float>(step_));
      parts_.bullet += static_cast<double>((Clock::now() - start).count());
      handle(log_.frameStarts[frame], true, steps_);  // the step's contact reports
      ++steps_;
    }
    handle(next, false, 0);
    const Clock::time_point start = Clock::now();
    const bool stepped = crowd_.update(static_cast<float>(frameTime_), steps_ != stepsBefore);
    parts_.crowdUpdate += static_cast<double>((Clock::now() - start).count());
    if (stepped) crowd_.chooseAvoidance();  // ours, untimed
    parts_.frame += static_cast<double>((Clock::now() - frameStart).count());
    crowd_.arrivals();  // ours, untimed: it only reads the agents and rarely halts one
    if (frame + 1 < frames)
      for (int i = 0; i < agents_; ++i) {
        const glm::vec3 ours =
            log_.poses[(frame + 1) * perFrame_ + 1 + static_cast<std::size_t>(i)].position;
        parts_.drift =
            std::max(parts_.drift, static_cast<double>(glm::distance(crowd_.position(i), ours)));
      }
  }

  // The events from `at_` on that belong to this phase. A run of events of one kind is timed
  // as one piece: a clock read per ray would cost about what the ray does.
  void handle(std::size_t end, bool inPhysics, long physicsSteps) {
    auto belongs = [&](const Event& e) {
      return e.inPhysics == inPhysics && (!inPhysics || e.physicsSteps == physicsSteps);
    };
    while (at_ < end && belongs(log_.events[at_])) {
      const Event::Kind kind = log_.events[at_].kind;
      const Clock::time_point start = Clock::now();
      for (; at_ < end && log_.events[at_].kind == kind && belongs(log_.events[at_]); ++at_) {
        const Event& e = log_.events[at_];
        switch (e.kind) {
          case Event::Fire:
            bullet_.fire(e.index, e.a, e.b);
            break;
          case Event::Retire:
            bullet_.retire(e.index);
            break;
          case Event::Respawn:
            crowd_.respawn(e.index, e.a);
            break;
          case Event::Destination:
            crowd_.destination(e.index, e.a);
            break;
          case Event::Ray:
            parts_.rayHits += bullet_.ray(e.a, e.b);
            break;
        }
      }
      spent_[kind] += static_cast<double>((Clock::now() - start).count());
    }
  }

  const arena::LibraryLog& log_;
  int agents_;
  std::size_t perFrame_;
  BulletSide bullet_;
  CrowdSide crowd_;
  double step_, frameTime_;
  double gameTime_ = 0, physicsTime_ = 0;
  long steps_ = 0;
  std::size_t at_ = 0;
  Parts parts_;
  double spent_[5] = {};  // ns, by event kind
};

void run(const Variant& variant, const arena::Options& options) {
  arena::LibraryLog log;
  arena::Counts counts;
  std::vector<std::uint8_t> meshFile;  // the one the logged run built and wrote
  {
    arena::Arena logged(variant.timeScale, options.scale);
    logged.keepLog(&log);
    for (long i = 0; i < options.frames; ++i) logged.runFrame();
    logged.keepLog(nullptr);
    counts = logged.counts();
    std::filesystem::path file;
    for (const auto& entry : std::filesystem::directory_iterator(logged.navmeshFolder()))
      if (entry.path().extension() == ".bin") file = entry.path();
    std::string error;
    if (file.empty() ||
        !engine::readFileBytes(file, engine::files::kNavigationCache, meshFile, error))
      throw std::runtime_error("no navigation mesh file from the logged run " + error);
  }

  // Our frames and the replay's run by turns, a second of frames each, so that both meet the
  // same load on a shared machine.
  constexpr long kStretch = 120;
  double ours = 0;
  std::int64_t ourRays = 0;
  Parts parts;
  {
    arena::Arena timed(variant.timeScale, options.scale);
    timed.timeRays(&ourRays);
    Replay replay(log, options.scale, variant.timeScale, meshFile);
    for (long from = 0; from < options.frames; from += kStretch) {
      const long to = std::min(options.frames, from + kStretch);
      for (long i = from; i < to; ++i) {
        const Clock::time_point before = Clock::now();
        timed.runFrame();
        ours += static_cast<double>((Clock::now() - before).count());
      }
      replay.run(static_cast<std::size_t>(from), static_cast<std::size_t>(to));
    }
    if (timed.counts().rayHits != counts.rayHits || timed.counts().hits != counts.hits)
      throw std::runtime_error("the timed run did not repeat the logged one");
    parts = replay.parts();
  }

  const double frames = static_cast<double>(options.frames);
  auto us = [&](double ns) { return ns / frames / 1000.0; };
  // Our rays are no longer Bullet's: they count at what they cost in our frame.
  const double rays = us(static_cast<double>(ourRays));
  const double libraries = us(parts.bullet + parts.crowdUpdate + parts.crowdRequests) + rays;
  std::printf(
      "{\"variant\": \"%s\", \"frames\": %ld, \"agents\": %d, \"pellets\": %d, \"avg_us\": %.1f, "
      "\"bullet_us\": %.1f, \"crowd_update_us\": %.1f, \"crowd_requests_us\": %.1f, "
      "\"rays_us\": %.1f, \"libraries_us\": %.1f, \"ratio\": %.2f, \"ratio_without_requests\": "
      "%.2f, "
      "\"bullet_rays_us\": %.1f, "
      "\"replay_frame_us\": %.1f, \"ray_hits\": %ld, \"replay_ray_hits\": %ld, "
      "\"agent_drift_m\": %.4f}\n",
      variant.name, options.frames, options.scale.agents, options.scale.pellets, us(ours),
      us(parts.bullet), us(parts.crowdUpdate), us(parts.crowdRequests), rays, libraries,
      us(ours) / libraries, us(ours) / (libraries - us(parts.crowdRequests)), us(parts.rays),
      us(parts.frame), counts.rayHits, parts.rayHits, parts.drift);
  std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
  return arena::benchMain("bench-ArenaLibraries", argc, argv, run);
}
