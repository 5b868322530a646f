// How well the crowd's agents steer round each other, for comparing the crowd's settings side by
// side: two scenes on an open 60 m floor, run through the real engine (standard services, the
// real crowd) at a fixed frame rate, every agent's flat position taken after every frame.
//
//   converge  40 agents on a 12 m ring all walk to its middle and crowd round it;
//   crossing  two groups of 20 (4 by 5, 1.2 m apart) start 25 m apart and walk through each
//             other to where the other group started.
//
// Each scene writes DIR/SCENE-LABEL.png (seen from above, 24 px a metre: one colour a track, a
// dot every half second, a ring where each agent ended, red where two agents overlapped by more
// than 10 cm) and prints one JSON line: the closest approach of any two agents (m; they touch at
// 0.8; the mean over the variations and the closest in any), the overlapping pairs per frame
// (all, and those deeper than 10 cm), and how soon they got there (converge: when half and when all
// of them were within 3 m of the middle; crossing: the mean and the last arrival within half a
// metre of the destination), means over the variations.
//
//   tarnquil-crowd-tracks DIR [LABEL] [--fps N] [--runs N]   ("now", 60 frames a second and 8
//   variations of each scene by default; the pictures show the first)
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <exception>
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
#include "engine/render/Image.h"
#include "engine/services/StandardServices.h"
#include "host/Navigation.h"
#include "host/Physics.h"
#include "host/Registry.h"
#include "host/Scene.h"

#include "TempFolder.h"

namespace {

// The arena's agents (tests/support/ArenaScenario.h).
constexpr float kRadius = 0.4f;       // m
constexpr float kHeight = 1.8f;       // m
constexpr float kSpeed = 6.0f;        // m/s
constexpr float kFloor = 60.0f;       // m, square
constexpr float kNearMiddle = 3.0f;   // m: "there" for the converging agents
constexpr float kDeepOverlap = 0.1f;  // m of overlap drawn in red
constexpr float kArrived = 0.5f;      // m from its destination: a crossing agent is there
constexpr float kPixelsPerMetre = 24.0f;

struct Start {
  glm::vec3 position;
  glm::vec3 destination;
};

struct Scene {
  const char* name;
  std::vector<Start> agents;
  float seconds;               // game s run
  glm::vec2 viewMin, viewMax;  // m, the picture's corners
};

// Variation `k` of a scene turns the ring or shifts the groups a little: the crowd's outcome
// hangs on small differences, so the figures are means over several variations.
Scene converge(int k) {
  Scene scene{"converge", {}, 12.0f, {-14, -14}, {14, 14}};
  constexpr int kCount = 40;
  for (int i = 0; i < kCount; ++i) {
    const float angle =
        glm::two_pi<float>() * (static_cast<float>(i) + 0.13f * static_cast<float>(k)) / kCount;
    scene.agents.push_back({{12.0f * std::cos(angle), 0.0f, 12.0f * std::sin(angle)}, {0, 0, 0}});
  }
  return scene;
}

Scene crossing(int k) {
  Scene scene{"crossing", {}, 20.0f, {-17, -6}, {17, 6}};
  for (int side = 0; side < 2; ++side) {
    const float toward = side == 0 ? 1.0f : -1.0f;
    for (int column = 0; column < 4; ++column)
      for (int row = 0; row < 5; ++row) {
        // Rows staggered by half a spacing between the groups, so no two agents meet head-on.
        const float z = -2.4f + 1.2f * static_cast<float>(row) + (side == 0 ? 0.0f : 0.6f) - 0.3f +
                        0.07f * static_cast<float>(k);
        const float x = -toward * (12.5f + 1.2f * static_cast<float>(column));
        scene.agents.push_back({{x, 0.0f, z}, {x + toward * 25.0f, 0.0f, z}});
      }
  }
  return scene;
}

struct Figures {
  float closest = 1e9f;  // m between centres
  double overlapPairFrames = 0;
  double deepPairFrames = 0;  // overlapping by more than kDeepOverlap
  int frames = 0;
  std::vector<float> arrived;  // game s, one per agent; negative while not arrived
  float halfNear = -1, allNear = -1;
};

class Run {
 public:
  Run(const Scene& scene, double frameSeconds) : scene_(scene), folder_("crowd-tracks") {
    engine::registerEngineKinds(host::registry());
    const std::filesystem::path assets = folder_.path() / "assets";
    std::filesystem::create_directories(assets / "scenes");
    std::ofstream(assets / "scenes" / "open.json")
        << R"({ "settings": { "gravity": [0, -9.81, 0], "agentRadius": 0.4, "agentHeight": 1.8 },)"
        << R"( "objects": [] })";
    engine_ = std::make_unique<engine::Engine>(
        engine::EngineOptions{.assets = assets, .storeFile = folder_.path() / "settings.db"});
    engine::startStandardServices(*engine_, folder_.path() / "navmesh");
    std::string error;
    if (!engine_->loadScene("open", &error)) throw std::runtime_error("scene: " + error);
    host::Object floor = host::scene::create("Floor");
    floor.setPosition({0.0f, -0.5f, 0.0f});
    floor.addComponent<host::BoxCollider>().size = {kFloor, 1.0f, kFloor};
    auto* navigation = engine_->service<engine::NavigationWorld>();
    navigation->rebuild();
    if (!navigation->hasMesh()) throw std::runtime_error("no navigation mesh");
    for (const Start& start : scene.agents) {
      host::Object object = host::scene::create("Agent");
      object.setPosition(start.position);
      auto& agent = object.addComponent<host::NavMeshAgent>();
      agent.speed = kSpeed;
      agent.radius = kRadius;
      agent.height = kHeight;
      agents_.push_back(&agent);
    }
    for (std::size_t i = 0; i < agents_.size(); ++i)
      if (!agents_[i]->setDestination(scene.agents[i].destination))
        throw std::runtime_error("an agent has no way to its destination");
    frameSeconds_ = frameSeconds;
  }

  // Runs the scene, keeping every agent's flat position after every frame.
  Figures run() {
    Figures figures;
    figures.arrived.assign(agents_.size(), -1.0f);
    record();
    const int frames = static_cast<int>(std::lround(scene_.seconds / frameSeconds_));
    for (int frame = 1; frame <= frames; ++frame) {
      engine_->runFrame(frameSeconds_);
      record();
      const float now = static_cast<float>(frame * frameSeconds_);
      int near = 0;
      for (std::size_t i = 0; i < agents_.size(); ++i) {
        const glm::vec3 goal = scene_.agents[i].destination;
        if (figures.arrived[i] < 0 &&
            glm::distance(tracks_[i].back(), glm::vec2(goal.x, goal.z)) <= kArrived)
          figures.arrived[i] = now;
        if (glm::length(tracks_[i].back()) <= kNearMiddle) ++near;
      }
      if (figures.halfNear < 0 && near * 2 >= static_cast<int>(agents_.size()))
        figures.halfNear = now;
      if (figures.allNear < 0 && near == static_cast<int>(agents_.size())) figures.allNear = now;
    }
    // Pairs, frame by frame.
    for (std::size_t f = 0; f < tracks_[0].size(); ++f)
      for (std::size_t i = 0; i < tracks_.size(); ++i)
        for (std::size_t j = i + 1; j < tracks_.size(); ++j) {
          const float d = glm::distance(tracks_[i][f], tracks_[j][f]);
          figures.closest = std::min(figures.closest, d);
          if (d < 2.0f * kRadius) figures.overlapPairFrames += 1;
          if (d >= 2.0f * kRadius - kDeepOverlap) continue;
          figures.deepPairFrames += 1;
          overlaps_.push_back((tracks_[i][f] + tracks_[j][f]) * 0.5f);
        }
    figures.frames = static_cast<int>(tracks_[0].size());
    return figures;
  }

  engine::Image picture() const {
    engine::Image image;
    image.width = static_cast<int>((scene_.viewMax.x - scene_.viewMin.x) * kPixelsPerMetre);
    image.height = static_cast<int>((scene_.viewMax.y - scene_.viewMin.y) * kPixelsPerMetre);
    image.rgba.assign(static_cast<std::size_t>(image.width) * image.height * 4, 0);
    for (int y = 0; y < image.height; ++y)
      for (int x = 0; x < image.width; ++x) {
        const bool grid = x % static_cast<int>(kPixelsPerMetre) == 0 ||
                          y % static_cast<int>(kPixelsPerMetre) == 0;
        put(image, x, y, grid ? glm::vec3(0.22f) : glm::vec3(0.12f));
      }
    const int dotEvery = std::max(1, static_cast<int>(std::lround(0.5 / frameSeconds_)));
    for (std::size_t i = 0; i < tracks_.size(); ++i) {
      const glm::vec3 colour = hue(static_cast<float>(i) / static_cast<float>(tracks_.size()));
      const std::vector<glm::vec2>& track = tracks_[i];
      for (std::size_t f = 1; f < track.size(); ++f) line(image, track[f - 1], track[f], colour);
      for (std::size_t f = 0; f < track.size(); f += dotEvery) disc(image, track[f], 0.06f, colour);
      ring(image, track.back(), kRadius, glm::vec3(1.0f));
    }
    for (const glm::vec2& at : overlaps_) disc(image, at, 0.08f, {1.0f, 0.1f, 0.1f});
    return image;
  }

 private:
  void record() {
    if (tracks_.empty()) tracks_.resize(agents_.size());
    for (std::size_t i = 0; i < agents_.size(); ++i) {
      const glm::vec3 p = agents_[i]->object().position();
      tracks_[i].push_back({p.x, p.z});
    }
  }

  glm::vec2 pixel(glm::vec2 metres) const { return (metres - scene_.viewMin) * kPixelsPerMetre; }

  static void put(engine::Image& image, int x, int y, glm::vec3 colour) {
    if (x < 0 || y < 0 || x >= image.width || y >= image.height) return;
    std::uint8_t* p = &image.rgba[(static_cast<std::size_t>(y) * image.width + x) * 4];
    p[0] = static_cast<std::uint8_t>(std::clamp(colour.r, 0.0f, 1.0f) * 255);
    p[1] = static_cast<std::uint8_t>(std::clamp(colour.g, 0.0f, 1.0f) * 255);
    p[2] = static_cast<std::uint8_t>(std::clamp(colour.b, 0.0f, 1.0f) * 255);
    p[3] = 255;
  }
  void line(engine::Image& image, glm::vec2 a, glm::vec2 b, glm::vec3 colour) const {
    const glm::vec2 pa = pixel(a), pb = pixel(b);
    const int steps = 1 + static_cast<int>(glm::distance(pa, pb));
    for (int s = 0; s <= steps; ++s) {
      const glm::vec2 p = glm::mix(pa, pb, static_cast<float>(s) / static_cast<float>(steps));
      put(image, static_cast<int>(p.x), static_cast<int>(p.y), colour * 0.8f);
    }
  }
  void disc(engine::Image& image, glm::vec2 centre, float radius, glm::vec3 colour) const {
    const glm::vec2 c = pixel(centre);
    const int r = std::max(1, static_cast<int>(radius * kPixelsPerMetre));
    for (int dy = -r; dy <= r; ++dy)
      for (int dx = -r; dx <= r; ++dx)
        if (dx * dx + dy * dy <= r * r)
          put(image, static_cast<int>(c.x) + dx, static_cast<int>(c.y) + dy, colour);
  }
  void ring(engine::Image& image, glm::vec2 centre, float radius, glm::vec3 colour) const {
    const glm::vec2 c = pixel(centre);
    const float r = radius * kPixelsPerMetre;
    for (int k = 0; k < 96; ++k) {
      const float angle = glm::two_pi<float>() * static_cast<float>(k) / 96.0f;
      put(image, static_cast<int>(c.x + r * std::cos(angle)),
          static_cast<int>(c.y + r * std::sin(angle)), colour);
    }
  }
  static glm::vec3 hue(float h) {
    const glm::vec3 k =
        glm::abs(glm::fract(glm::vec3(h) + glm::vec3(0, 2, 1) / 3.0f) * 6.0f - 3.0f);
    return glm::clamp(k - 1.0f, 0.0f, 1.0f) * 0.7f + 0.3f;
  }

  const Scene& scene_;
  testsupport::TempFolder folder_;
  std::unique_ptr<engine::Engine> engine_;
  std::vector<host::NavMeshAgent*> agents_;
  std::vector<std::vector<glm::vec2>> tracks_;
  std::vector<glm::vec2> overlaps_;
  double frameSeconds_ = 1.0 / 60;
};

// The means over the variations, as one JSON line.
void report(const Scene& scene, const std::string& label, const std::vector<Figures>& runs) {
  double closest = 0, worstClosest = 1e9, pairs = 0, deep = 0, half = 0, all = 0, mean = 0;
  double last = 0;
  int arrived = 0, agents = 0, allCount = 0;
  for (const Figures& f : runs) {
    closest += f.closest;
    worstClosest = std::min<double>(worstClosest, f.closest);
    pairs += f.overlapPairFrames / f.frames;
    deep += f.deepPairFrames / f.frames;
    half += f.halfNear;
    if (f.allNear >= 0) all += f.allNear, ++allCount;
    float runLast = 0;
    double runSum = 0;
    int runArrived = 0;
    for (float t : f.arrived)
      if (t >= 0) runSum += t, runLast = std::max(runLast, t), ++runArrived;
    arrived += runArrived;
    agents += static_cast<int>(f.arrived.size());
    mean += runArrived ? runSum / runArrived : 0;
    last += runLast;
  }
  const double n = static_cast<double>(runs.size());
  std::printf(
      "{\"scene\": \"%s\", \"label\": \"%s\", \"runs\": %zu, \"closest_m\": %.3f,"
      " \"closest_any_run_m\": %.3f, \"overlapping_pairs_per_frame\": %.2f,"
      " \"deep_overlapping_pairs_per_frame\": %.2f",
      scene.name, label.c_str(), runs.size(), closest / n, worstClosest, pairs / n, deep / n);
  if (std::string(scene.name) == "converge")
    std::printf(
        ", \"half_within_3m_s\": %.2f, \"all_within_3m_s\": %.2f, \"runs_all_within_3m\": %d",
        half / n, allCount ? all / allCount : -1.0, allCount);
  else
    std::printf(", \"arrived\": %d, \"of\": %d, \"mean_arrival_s\": %.2f, \"last_arrival_s\": %.2f",
                arrived, agents, mean / n, last / n);
  std::printf("}\n");
  std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: tarnquil-crowd-tracks DIR [LABEL] [--fps N] [--runs N]\n");
    return 2;
  }
  const std::filesystem::path folder = argv[1];
  std::string label = "now";
  double fps = 60;
  int runCount = 8;
  for (int i = 2; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--fps" && i + 1 < argc) {
      fps = std::atof(argv[++i]);
      if (!(fps >= 10 && fps <= 1000)) {
        std::fprintf(stderr, "tarnquil-crowd-tracks: --fps wants 10 to 1000, not %s\n", argv[i]);
        return 2;
      }
    } else if (arg == "--runs" && i + 1 < argc) {
      runCount = std::atoi(argv[++i]);
      if (runCount < 1 || runCount > 100) {
        std::fprintf(stderr, "tarnquil-crowd-tracks: --runs wants 1 to 100, not %s\n", argv[i]);
        return 2;
      }
    } else {
      label = arg;
    }
  }
  try {
    for (Scene (*make)(int) : {converge, crossing}) {
      std::vector<Figures> runs;
      for (int k = 0; k < runCount; ++k) {
        const Scene scene = make(k);
        Run run(scene, 1.0 / fps);
        runs.push_back(run.run());
        if (k > 0) continue;
        std::string error;
        const std::filesystem::path file =
            folder / (std::string(scene.name) + "-" + label + ".png");
        if (!engine::writePng(file, run.picture(), error)) {
          std::fprintf(stderr, "tarnquil-crowd-tracks: %s: %s\n", file.c_str(), error.c_str());
          return 1;
        }
      }
      report(make(0), label, runs);
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "tarnquil-crowd-tracks: %s\n", e.what());
    return 1;
  }
  return 0;
}
