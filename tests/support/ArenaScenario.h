// The heavy arena: a fixed, seeded scenario that loads the engine the way a busy level does, run
// by bench/Arena.cpp (which times every frame) and by the allocation test (which counts the heap
// use of its steady frames). An 80 m walled floor with twelve pillars; a kinematic target that
// circles the middle and fires volleys of small dynamic spheres (seven by default) at the nearest
// of the navigation agents (25 by default); the agents walk toward it, cast one ray each per frame,
// lose health to the spheres and come back at the edge. Everything goes through host/ calls and
// components as game code would, on the standard services (real Bullet, a real crowd, the real
// frame loop).
//
// Spheres come from a pool of objects made once: firing one activates it, taking it out of play
// deactivates it. That is how a game keeps a fast weapon from making objects every shot, and it
// is what lets the steady frames run without touching the heap.
#pragma once

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/constants.hpp>

#include "engine/core/Engine.h"
#include "engine/nav/NavigationWorld.h"
#include "engine/services/StandardServices.h"
#include "host/Component.h"
#include "host/Navigation.h"
#include "host/Physics.h"
#include "host/Random.h"
#include "host/Registry.h"
#include "host/Routine.h"
#include "host/Scene.h"
#include "host/Time.h"

#include "TempFolder.h"

namespace arena {

constexpr double kFrameSeconds = 1.0 / 120;  // real s per frame; game s at time scale 1
constexpr float kPhysicsStep = 0.02f;        // game s

// The level.
constexpr float kFloorSize = 80.0f;     // m, square, top face at y = 0
constexpr float kWallHeight = 4.0f;     // m
constexpr float kWallThickness = 1.0f;  // m
constexpr int kPillars = 12;
constexpr float kPillarRing = 15.0f;  // m from the middle
constexpr glm::vec3 kPillarSize{2.0f, 4.0f, 2.0f};

// The target.
constexpr float kTargetRing = 10.0f;  // m
constexpr float kTargetSpeed = 4.0f;  // m/s along its ring
constexpr float kTargetRadius = 0.5f;
constexpr float kTargetHeight = 2.0f;
constexpr float kTargetCentre = 1.0f;  // m above the floor

// The agents.
constexpr int kAgents = 25;           // by default
constexpr float kAgentRadius = 0.4f;  // m
constexpr float kAgentHeight = 1.8f;  // m
constexpr float kAgentSpeed = 6.0f;   // m/s
constexpr int kAgentHealth = 3;
constexpr float kSpawnRing = 35.0f;     // m
constexpr float kNear = 10.0f;          // m: this close to the target, decide every frame
constexpr float kWaitPerMetre = 0.03f;  // game s of waiting per metre further away
constexpr float kRayStart = 1.0f;       // m in front of the agent
constexpr float kRayLength = 60.0f;     // m

// The spheres.
constexpr double kVolleyEvery = 0.3;    // game s
constexpr int kVolley = 7;              // spheres a volley, by default
constexpr float kBulletRadius = 0.05f;  // m
constexpr float kBulletMass = 0.05f;    // kg
constexpr float kBulletSpeed = 60.0f;   // m/s after the one-step push
constexpr float kSpreadDegrees = 5.0f;  // random yaw either side of the aim
constexpr float kMuzzle = 1.0f;         // m from the target's centre toward the aim
constexpr double kBulletLife = 2.0;     // game s
// Seven volleys are in the air at most (2 s ÷ 0.3 s); one more of slack.
constexpr int kPoolVolleys = 8;

// How big the fight is; every other rule stays. The defaults are the figures bench/README.md
// compares.
struct Scale {
  int agents = kAgents;
  int pellets = kVolley;  // spheres a volley

  int bulletPool() const { return pellets * kPoolVolleys; }
};

struct Counts {
  long physicsSteps = 0;
  long volleys = 0;
  long bulletsAlive = 0;  // in play at the end
  long hits = 0;          // spheres that touched an agent
  long respawns = 0;
  long rayHits = 0;
  long recycled = 0;       // spheres taken out of play early because the pool was empty
  int nearTargetPeak = 0;  // the most agents within kNear of the target in one frame
};

class ArenaDriver;

// What the scenario asks of the physics and navigation libraries, in the order it asks, for
// bench/ArenaLibraries.cpp to replay on the libraries alone. Only a run given one keeps it: the
// timed runs and the allocation test keep none.
struct LibraryLog {
  struct Event {
    enum Kind : std::uint8_t { Fire, Retire, Respawn, Destination, Ray } kind;
    bool inPhysics;     // during a physics step's contact reports
    long physicsSteps;  // steps completed when it happened
    int index;          // the agent or the pooled sphere
    glm::vec3 a{0.0f};  // fire: the muzzle; respawn, destination: the point; ray: the origin
    glm::vec3 b{0.0f};  // fire: the push (N); ray: the direction
  };
  struct Pose {
    glm::vec3 position;
    glm::quat rotation;
  };
  std::vector<Event> events;
  // Each frame's poses of the target, then the agents, as the frame's physics steps saw them.
  std::vector<Pose> poses;
  long frame = 0;
  std::vector<std::size_t> frameStarts;  // first event of each frame, in `events`
};

// One walking agent: its health and the routine that picks its destination.
class ArenaAgent : public host::Component {
 public:
  ArenaDriver* driver = nullptr;
  host::NavMeshAgent* nav = nullptr;
  int health = kAgentHealth;
  int id = 0;  // its place in the driver's list

  void onFirstFrame() override { startRoutine(decide()); }

 private:
  host::Routine decide();
};

// One sphere of the pool.
class ArenaBullet : public host::Component {
 public:
  ArenaDriver* driver = nullptr;
  host::Rigidbody* body = nullptr;
  int id = 0;         // its place in the pool
  double madeAt = 0;  // game s
  bool flying = false;

  void onContact(const host::Contact& contact) override;
};

// The scenario's logic, once per frame: the target's move, respawns, the spheres' lifetime, the
// volleys and the agents' rays.
class ArenaDriver : public host::Component {
 public:
  host::Object target;
  std::vector<ArenaAgent*> agents;
  std::vector<ArenaBullet*> bullets;
  int volley = kVolley;
  Counts counts;
  LibraryLog* log = nullptr;
  std::int64_t* raysNanoseconds = nullptr;  // when set, the agents' rays are timed into it

  glm::vec3 targetPosition() const { return target.position(); }

  void note(LibraryLog::Event::Kind kind, int index, glm::vec3 a, glm::vec3 b = glm::vec3(0.0f)) {
    if (!log) return;
    const engine::Clock& clock = engine::Engine::get().clock();
    log->events.push_back({kind, clock.inPhysics, clock.physicsSteps, index, a, b});
  }

  void onFrame() override {
    if (log) {
      // The poses this frame's steps took, before anything of this frame moves them.
      log->frameStarts.push_back(log->events.size());
      log->poses.push_back({target.position(), target.rotation()});
      for (ArenaAgent* agent : agents)
        log->poses.push_back({agent->object().position(), agent->object().rotation()});
    }
    const double now = host::time::gameTime();
    const float angle = static_cast<float>(now) * (kTargetSpeed / kTargetRing);
    target.setPosition(
        {kTargetRing * std::cos(angle), kTargetCentre, kTargetRing * std::sin(angle)});

    for (ArenaAgent* agent : agents)
      if (agent->health <= 0) {
        const glm::vec3 at = ringPoint(kSpawnRing);
        agent->object().setPosition(at);
        note(LibraryLog::Event::Respawn, agent->id, at);
        agent->health = kAgentHealth;
        ++counts.respawns;
      }

    for (ArenaBullet* bullet : bullets)
      if (bullet->flying && now - bullet->madeAt >= kBulletLife - 1e-9) retire(*bullet);

    // Volley k is due at k × 0.3 s, the first at once.
    while (now + 1e-9 >= static_cast<double>(counts.volleys) * kVolleyEvery) {
      fire(now);
      ++counts.volleys;
    }

    const glm::vec3 at = targetPosition();
    int near = 0;
    const auto raysStart = raysNanoseconds ? std::chrono::steady_clock::now()
                                           : std::chrono::steady_clock::time_point();
    for (ArenaAgent* agent : agents) {
      const host::Object object = agent->object();
      const glm::vec3 forward = object.forward();
      const glm::vec3 origin = centreOf(object) + forward * kRayStart;
      host::RaycastHit hit;
      note(LibraryLog::Event::Ray, agent->id, origin, forward);
      if (host::physics::raycast(origin, forward, kRayLength, hit)) ++counts.rayHits;
      if (flatDistance(object.position(), at) <= kNear) ++near;
    }
    if (raysNanoseconds)
      *raysNanoseconds += std::chrono::duration_cast<std::chrono::nanoseconds>(
                              std::chrono::steady_clock::now() - raysStart)
                              .count();
    counts.nearTargetPeak = std::max(counts.nearTargetPeak, near);
  }

  void retire(ArenaBullet& bullet) {
    if (!bullet.flying) return;
    bullet.flying = false;
    note(LibraryLog::Event::Retire, bullet.id, glm::vec3(0.0f));
    bullet.object().setActive(false);
    --counts.bulletsAlive;
  }

  static float flatDistance(glm::vec3 a, glm::vec3 b) {
    return glm::distance(glm::vec2(a.x, a.z), glm::vec2(b.x, b.z));
  }
  static glm::vec3 centreOf(host::Object agent) {
    return agent.position() + glm::vec3(0.0f, kAgentHeight * 0.5f, 0.0f);
  }
  static glm::vec3 ringPoint(float radius) {
    const float angle = host::random::range(0.0f, glm::two_pi<float>());
    return {radius * std::cos(angle), 0.0f, radius * std::sin(angle)};
  }

 private:
  void fire(double now) {
    const glm::vec3 from = targetPosition();
    ArenaAgent* nearest = nullptr;
    float best = 0.0f;
    for (ArenaAgent* agent : agents) {
      const float d = glm::distance(centreOf(agent->object()), from);
      if (!nearest || d < best) nearest = agent, best = d;
    }
    if (!nearest || best < 1e-3f) return;
    const glm::vec3 aim = (centreOf(nearest->object()) - from) / best;
    const glm::vec3 muzzle = from + aim * kMuzzle;
    for (int i = 0; i < volley; ++i) {
      ArenaBullet& bullet = take();
      const float yaw = glm::radians(host::random::range(-kSpreadDegrees, kSpreadDegrees));
      const float c = std::cos(yaw), s = std::sin(yaw);
      const glm::vec3 direction(aim.x * c + aim.z * s, aim.y, -aim.x * s + aim.z * c);
      host::Object object = bullet.object();
      object.setPosition(muzzle);
      object.setActive(true);
      bullet.body->setVelocity(glm::vec3(0.0f));
      bullet.body->setAngularVelocity(glm::vec3(0.0f));
      // Δv = F × step ÷ m in the next step only.
      const glm::vec3 push = direction * (kBulletSpeed * kBulletMass / host::time::physicsStep());
      bullet.body->addForce(push);
      note(LibraryLog::Event::Fire, bullet.id, muzzle, push);
      bullet.madeAt = now;
      bullet.flying = true;
      ++counts.bulletsAlive;
    }
  }

  // A sphere out of play, or the oldest one in play when there is none.
  ArenaBullet& take() {
    ArenaBullet* oldest = nullptr;
    for (ArenaBullet* bullet : bullets) {
      if (!bullet->flying) return *bullet;
      if (!oldest || bullet->madeAt < oldest->madeAt) oldest = bullet;
    }
    retire(*oldest);
    ++counts.recycled;
    return *oldest;
  }
};

// Decides, then waits: near the target every frame, further away 0.03 s per metre.
inline host::Routine ArenaAgent::decide() {
  while (true) {
    const glm::vec3 goal = driver->targetPosition();
    nav->setDestination(goal);
    driver->note(LibraryLog::Event::Destination, id, goal);
    const float distance = ArenaDriver::flatDistance(object().position(), goal);
    if (distance <= kNear)
      co_await host::waitNextFrame();
    else
      co_await host::waitGameSeconds(kWaitPerMetre * distance);
  }
}

inline void ArenaBullet::onContact(const host::Contact& contact) {
  if (!flying) return;
  if (auto* agent = contact.other.findComponent<ArenaAgent>()) {
    --agent->health;
    ++driver->counts.hits;
    driver->retire(*this);
  } else if (!contact.otherBody) {
    driver->retire(*this);  // floor, wall or pillar
  }
}

// An engine with the standard services, the arena loaded and every object made. The scene file
// only sets the physics step, gravity and the agent size the mesh is built for; the level is
// made with host calls and its mesh built (timed) before the first frame.
class Arena {
 public:
  explicit Arena(float timeScale, Scale scale = {}, std::uint32_t seed = 1)
      : scale_(scale), folder_("arena") {
    engine::registerEngineKinds(host::registry());
    host::registry()
        .component<ArenaAgent>("ArenaAgent")
        .component<ArenaBullet>("ArenaBullet")
        .component<ArenaDriver>("ArenaDriver");
    const std::filesystem::path assets = folder_.path() / "assets";
    std::filesystem::create_directories(assets / "scenes");
    std::ofstream(assets / "scenes" / "arena.json")
        << R"({ "settings": { "physicsStep": 0.02, "gravity": [0, -9.81, 0],)"
        << R"( "agentRadius": 0.4, "agentHeight": 1.8 }, "objects": [] })";
    engine_ = std::make_unique<engine::Engine>(engine::EngineOptions{
        .assets = assets, .storeFile = folder_.path() / "settings.db", .seed = seed});
    engine::startStandardServices(*engine_, folder_.path() / "navmesh");
    std::string error;
    if (!engine_->loadScene("arena", &error)) throw std::runtime_error("arena scene: " + error);
    host::time::setTimeScale(timeScale);
    buildLevel();
    buildActors();
  }

  void runFrame() { engine_->runFrame(kFrameSeconds); }
  engine::Engine& engine() { return *engine_; }
  double navmeshBuildMs() const { return navmeshBuildMs_; }
  Counts counts() const {
    Counts c = driver_->counts;
    c.physicsSteps = engine_->clock().physicsSteps;
    return c;
  }
  const ArenaDriver& driver() const { return *driver_; }
  // Keeps what the frames from now on ask of the libraries in `log` (nullptr: stops).
  void keepLog(LibraryLog* log) { driver_->log = log; }
  // Adds the time of the agents' rays (the loop that casts them) to `*nanoseconds` from now on.
  void timeRays(std::int64_t* nanoseconds) { driver_->raysNanoseconds = nanoseconds; }
  // The folder the navigation mesh was written to: the replay loads the same mesh from it.
  std::filesystem::path navmeshFolder() const { return folder_.path() / "navmesh"; }
  Scale scale() const { return scale_; }

 private:
  static void box(const char* name, glm::vec3 centre, glm::vec3 size) {
    host::Object object = host::scene::create(name);
    object.setPosition(centre);
    object.addComponent<host::BoxCollider>().size = size;
  }

  void buildLevel() {
    const float half = kFloorSize * 0.5f;
    box("Floor", {0.0f, -0.5f, 0.0f}, {kFloorSize, 1.0f, kFloorSize});
    const float wallY = kWallHeight * 0.5f;
    box("Wall N", {0.0f, wallY, half}, {kFloorSize, kWallHeight, kWallThickness});
    box("Wall S", {0.0f, wallY, -half}, {kFloorSize, kWallHeight, kWallThickness});
    box("Wall E", {half, wallY, 0.0f}, {kWallThickness, kWallHeight, kFloorSize});
    box("Wall W", {-half, wallY, 0.0f}, {kWallThickness, kWallHeight, kFloorSize});
    for (int i = 0; i < kPillars; ++i) {
      const float angle = glm::radians(30.0f * static_cast<float>(i));
      box("Pillar",
          {kPillarRing * std::cos(angle), kPillarSize.y * 0.5f, kPillarRing * std::sin(angle)},
          kPillarSize);
    }
    auto* navigation = engine::Engine::get().service<engine::NavigationWorld>();
    const auto start = std::chrono::steady_clock::now();
    navigation->rebuild();
    navmeshBuildMs_ =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    if (!navigation->hasMesh()) throw std::runtime_error("the arena built no navigation mesh");
  }

  void buildActors() {
    host::Object driverObject = host::scene::create("Arena");
    driver_ = &driverObject.addComponent<ArenaDriver>();
    driver_->volley = scale_.pellets;

    host::Object target = host::scene::create("Target");
    target.setPosition({kTargetRing, kTargetCentre, 0.0f});
    auto& targetBody = target.addComponent<host::Rigidbody>();
    targetBody.isKinematic = true;
    targetBody.useGravity = false;
    auto& targetShape = target.addComponent<host::CapsuleCollider>();
    targetShape.radius = kTargetRadius;
    targetShape.height = kTargetHeight;
    driver_->target = target;

    for (int i = 0; i < scale_.agents; ++i) {
      host::Object object = host::scene::create("Agent");
      object.setPosition(ArenaDriver::ringPoint(kSpawnRing));
      // Kinematic: the crowd moves it, and a body is what makes the spheres' touches report.
      auto& body = object.addComponent<host::Rigidbody>();
      body.isKinematic = true;
      body.useGravity = false;
      auto& shape = object.addComponent<host::CapsuleCollider>();
      shape.radius = kAgentRadius;
      shape.height = kAgentHeight;
      shape.center = {0.0f, kAgentHeight * 0.5f, 0.0f};
      auto& nav = object.addComponent<host::NavMeshAgent>();
      nav.speed = kAgentSpeed;
      nav.radius = kAgentRadius;
      nav.height = kAgentHeight;
      auto& agent = object.addComponent<ArenaAgent>();
      agent.driver = driver_;
      agent.nav = &nav;
      agent.id = i;
      driver_->agents.push_back(&agent);
    }

    std::vector<host::SphereCollider*> shapes;
    for (int i = 0; i < scale_.bulletPool(); ++i) {
      host::Object object = host::scene::create("Bullet");
      auto& body = object.addComponent<host::Rigidbody>();
      body.mass = kBulletMass;
      auto& shape = object.addComponent<host::SphereCollider>();
      shape.radius = kBulletRadius;
      auto& bullet = object.addComponent<ArenaBullet>();
      bullet.driver = driver_;
      bullet.body = &body;
      bullet.id = i;
      driver_->bullets.push_back(&bullet);
      shapes.push_back(&shape);
    }
    // A volley leaves from one point: its spheres pass through each other.
    for (std::size_t i = 0; i < shapes.size(); ++i)
      for (std::size_t j = i + 1; j < shapes.size(); ++j)
        host::physics::ignoreCollision(*shapes[i], *shapes[j]);
    for (ArenaBullet* bullet : driver_->bullets) bullet->object().setActive(false);
  }

  Scale scale_;
  testsupport::TempFolder folder_;
  std::unique_ptr<engine::Engine> engine_;
  ArenaDriver* driver_ = nullptr;
  double navmeshBuildMs_ = 0;
};

}  // namespace arena
