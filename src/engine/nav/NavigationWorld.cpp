#include "engine/nav/NavigationWorld.h"

#include <DetourCommon.h>
#include <DetourCrowd.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshBuilder.h>
#include <DetourNavMeshQuery.h>
#include <Recast.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <system_error>
#include <vector>

#include "engine/core/ObjectTable.h"
#include "engine/core/Slots.h"
#include "engine/nav/CrowdAvoidance.h"
#include "engine/nav/CrowdSchedule.h"
#include "engine/nav/NavigationAccess.h"
#include "engine/physics/ObjMesh.h"
#include "engine/platform/FileBytes.h"
#include "host/Log.h"
#include "host/Physics.h"

namespace engine {

namespace {

// Voxel sizes of the mesh build (m): fine enough for doorways of one metre.
constexpr float kCellSize = 0.2f;
constexpr float kCellHeight = 0.1f;
// The world the mesh covers. Level geometry lies within 100 km of the origin: out there a float
// still resolves a centimetre, and the build's sums in cells (5 a metre) stay far inside an int.
// A collider with a corner farther out, or not a number at all (an infinite size, a size of 1e29,
// a scale of 1e30), is no level geometry: it is left out of the mesh and its object named.
constexpr float kFarthest = 1e5f;  // m from the origin, on each axis
// Cells of the height field along each horizontal side, at most. Recast keeps a column per cell
// and several arrays of one entry per cell, so 1024 by 1024 keeps the build within a few tens of
// MB; that is 204.8 m, over twice the width of our largest level. A wider level is meshed in its
// middle 204.8 m (and says so); the triangles beyond are cut off at the edge by the rasterizer.
constexpr int kMaxGridCells = 1024;
// Bumped whenever the build or the cache file changes, so old cache files are not used.
constexpr std::uint32_t kCacheVersion = 2;
constexpr char kCacheMagic[4] = {'T', 'Q', 'N', 'V'};
// A cache file's name: the prefix, the hash of the level's geometry and settings, the suffix.
constexpr char kCachePrefix[] = "navmesh-";
constexpr char kCacheSuffix[] = ".bin";
// An agent within this distance (m) of its destination, or of its stopping distance, has arrived.
constexpr float kArrival = 0.05f;

std::uint64_t fnv(const void* data, std::size_t size, std::uint64_t hash = 1469598103934665603ull) {
  const auto* bytes = static_cast<const unsigned char*>(data);
  for (std::size_t i = 0; i < size; ++i) hash = (hash ^ bytes[i]) * 1099511628211ull;
  return hash;
}

std::filesystem::path defaultCacheFolder() {
  if (const char* xdg = std::getenv("XDG_CACHE_HOME"); xdg && xdg[0] == '/')
    return std::filesystem::path(xdg) / "tarnquil" / "navmesh";
  if (const char* home = std::getenv("HOME"); home && *home)
    return std::filesystem::path(home) / ".cache" / "tarnquil" / "navmesh";
  return std::filesystem::temp_directory_path() / "tarnquil-navmesh";
}

bool hasBody(const ObjectTable& objects, std::uint32_t index) {
  for (std::uint32_t at = index; at != kNoSlot; at = objects.slot(at).parent)
    for (host::Component* c : objects.slot(at).components)
      if (dynamic_cast<host::Rigidbody*>(c) && c->alive()) return true;
  return false;
}

// The level's walkable geometry: triangles wound so that floors face up.
struct Geometry {
  std::vector<float> vertices;  // x, y, z
  std::vector<int> triangles;

  int add(glm::vec3 v) {
    vertices.insert(vertices.end(), {v.x, v.y, v.z});
    return static_cast<int>(vertices.size() / 3 - 1);
  }
  // Whether the vertices from `first` on (a float index) all lie in the world the mesh covers;
  // written so that a NaN fails it too.
  bool within(std::size_t first) const {
    for (std::size_t i = first; i < vertices.size(); ++i)
      if (!(std::abs(vertices[i]) <= kFarthest)) return false;
    return true;
  }
  // A triangle facing `outward` (its winding is flipped to match).
  void triangle(int a, int b, int c, glm::vec3 outward) {
    const glm::vec3 va(vertices[a * 3], vertices[a * 3 + 1], vertices[a * 3 + 2]);
    const glm::vec3 vb(vertices[b * 3], vertices[b * 3 + 1], vertices[b * 3 + 2]);
    const glm::vec3 vc(vertices[c * 3], vertices[c * 3 + 1], vertices[c * 3 + 2]);
    if (glm::dot(glm::cross(vb - va, vc - va), outward) < 0) std::swap(b, c);
    triangles.insert(triangles.end(), {a, b, c});
  }
  void box(const glm::mat4& world, glm::vec3 center, glm::vec3 size) {
    const glm::vec3 h = glm::abs(size) * 0.5f;
    int corner[8];
    for (int i = 0; i < 8; ++i) {
      const glm::vec3 local =
          center + glm::vec3(i & 1 ? h.x : -h.x, i & 2 ? h.y : -h.y, i & 4 ? h.z : -h.z);
      corner[i] = add(glm::vec3(world * glm::vec4(local, 1.0f)));
    }
    const glm::vec3 middle(world * glm::vec4(center, 1.0f));
    // Each face by its corner bits: the axis it faces and which side.
    static constexpr int kFaces[6][4] = {{0, 2, 6, 4}, {1, 3, 7, 5}, {0, 1, 5, 4},
                                         {2, 3, 7, 6}, {0, 1, 3, 2}, {4, 5, 7, 6}};
    for (const auto& f : kFaces) {
      glm::vec3 faceMiddle(0.0f);
      for (int k : f)
        faceMiddle += glm::vec3(vertices[corner[k] * 3], vertices[corner[k] * 3 + 1],
                                vertices[corner[k] * 3 + 2]);
      const glm::vec3 outward = faceMiddle * 0.25f - middle;
      triangle(corner[f[0]], corner[f[1]], corner[f[2]], outward);
      triangle(corner[f[0]], corner[f[2]], corner[f[3]], outward);
    }
  }
};

}  // namespace

struct NavigationWorld::Impl {
  struct AgentRec {
    host::NavMeshAgent* agent = nullptr;
    host::Object object;
    int index = -1;  // in the crowd; -1 while not placed
    bool stopped = false;
    bool hasTarget = false;
    bool everTargeted = false;  // destination() keeps the last point after arrival
    glm::vec3 target{0.0f};
    dtPolyRef targetRef = 0;  // the polygon the last destination was found in; 0 for none
    glm::vec3 lastPosition{0.0f};
    // The flat velocity the agent last turned toward and its heading (degrees): between the
    // crowd's steps the velocity stays the same, and so does where the agent turns to.
    glm::vec2 headingFor{0.0f};
    float heading = 0.0f;
    float speed = -1, acceleration = -1, radius = -1, height = -1;
  };

  Engine& engine;
  std::filesystem::path cacheFolder;
  dtNavMesh* mesh = nullptr;
  dtNavMeshQuery* query = nullptr;
  dtCrowd* crowd = nullptr;
  int crowdPlaces = 0;    // agents the crowd has room for
  bool saidFull = false;  // the crowd's limit has been logged since the scene loaded
  bool fromCache = false;
  float sinceCrowdStep = 0.0f;  // game s the agents have been carried along since the last step
  long crowdSteps = 0;
  long physicsStepsSeen = 0;  // the engine's count at the last frame
  long builtFor = -1;         // the engine's scene load the mesh was built for
  // Why the scene has no mesh, said once when the first agent needs one.
  std::string noMesh;
  bool saidNoMesh = false;
  long nearestSearches = 0;
  // The last answers of nearest() and withinPolygon(), for the same question asked again: game
  // code that sends a crowd after one target gives every agent the same point in a frame, and
  // the answers depend on nothing else but the mesh. Forgotten whenever the mesh or the crowd
  // (whose filter the look-ups use) is made anew.
  struct LastNearest {
    bool valid = false;
    glm::vec3 point{0.0f};
    float reach = 0;
    bool found = false;
    dtPolyRef ref = 0;
    glm::vec3 onMesh{0.0f};
  } lastNearest;
  struct LastWithin {
    bool valid = false;
    dtPolyRef ref = 0;
    glm::vec3 point{0.0f};
    bool inside = false;
    glm::vec3 onMesh{0.0f};
  };
  mutable LastWithin lastWithin;
  std::vector<std::unique_ptr<AgentRec>> agents{1};  // slot 0 stays empty
  std::vector<std::uint32_t> freeSlots;

  Impl(Engine& engine, std::filesystem::path folder)
      : engine(engine), cacheFolder(std::move(folder)) {}
  ~Impl() { clearMesh(); }

  AgentRec* agent(std::uint32_t slot) const {
    return slot < agents.size() ? agents[slot].get() : nullptr;
  }

  // The same bits: -0 and 0 are told apart, as a look-up might.
  static bool samePoint(glm::vec3 a, glm::vec3 b) { return std::memcmp(&a, &b, sizeof a) == 0; }
  void forgetLookUps() {
    lastNearest.valid = false;
    lastWithin.valid = false;
  }

  void clearMesh() {
    forgetLookUps();
    for (auto& rec : agents)
      if (rec) rec->index = -1, rec->targetRef = 0;
    if (crowd) dtFreeCrowd(crowd);
    if (query) dtFreeNavMeshQuery(query);
    if (mesh) dtFreeNavMesh(mesh);
    crowd = nullptr;
    crowdPlaces = 0;
    query = nullptr;
    mesh = nullptr;
    fromCache = false;
    sinceCrowdStep = 0.0f;
  }

  // The objects are taken in scene order (roots as created, each tree depth first), not in the
  // order of the slots they happen to occupy: slots are reused, so the same level loaded again
  // would otherwise list the same triangles another way round and miss its cache file.
  Geometry gather() const {
    Geometry geometry;
    const ObjectTable& objects = engine.objects();
    std::vector<std::uint32_t> tree;
    for (std::uint32_t root : objects.roots()) {
      tree.clear();
      objects.collectTree(root, tree);
      for (std::uint32_t i : tree) gatherObject(objects, i, geometry);
    }
    return geometry;
  }

  // The walkable triangles of one object's static colliders; an object with a collider that
  // cannot be meshed is left out whole, with a warning naming it.
  void gatherObject(const ObjectTable& objects, std::uint32_t i, Geometry& geometry) const {
    const ObjectData& data = objects.slot(i);
    if (!data.inPlay()) return;
    const std::size_t firstVertex = geometry.vertices.size();
    const std::size_t firstTriangle = geometry.triangles.size();
    for (host::Component* c : data.components) {
      auto* collider = dynamic_cast<host::Collider*>(c);
      if (!collider || !collider->alive() || !collider->enabled() || collider->isTrigger) continue;
      if (auto* box = dynamic_cast<host::BoxCollider*>(collider)) {
        if (hasBody(objects, i)) continue;  // it moves: not level geometry
        geometry.box(objects.worldMatrix(i), box->center, box->size);
      } else if (auto* meshCollider = dynamic_cast<host::MeshCollider*>(collider)) {
        TriangleMesh triangles;
        std::string error;
        if (meshCollider->mesh.empty() ||
            !loadObjMesh(engine.assetSearch().find(meshCollider->mesh.path()), triangles, error))
          continue;  // the physics world has already said why
        const glm::mat4 world = objects.worldMatrix(i);
        const int first = static_cast<int>(geometry.vertices.size() / 3);
        for (const glm::vec3& v : triangles.vertices)
          geometry.add(glm::vec3(world * glm::vec4(v, 1.0f)));
        for (unsigned index : triangles.indices)
          geometry.triangles.push_back(first + static_cast<int>(index));
      }
    }
    if (geometry.within(firstVertex)) return;
    geometry.vertices.resize(firstVertex);
    geometry.triangles.resize(firstTriangle);
    host::log::warning("navigation mesh: \"" + data.name +
                       "\" is left out: its collider is not finite or reaches past " +
                       std::to_string(static_cast<int>(kFarthest / 1000)) + " km");
  }

  // The finished mesh's bytes (dtAlloc'd), or nullptr with a logged reason.
  unsigned char* build(const Geometry& geometry, const SceneSettings& s, int& size) {
    rcConfig config{};
    config.cs = kCellSize;
    config.ch = kCellHeight;
    config.walkableSlopeAngle = s.agentSlope;
    config.walkableHeight = static_cast<int>(std::ceil(s.agentHeight / kCellHeight));
    config.walkableClimb = static_cast<int>(std::floor(s.agentClimb / kCellHeight));
    config.walkableRadius = static_cast<int>(std::ceil(s.agentRadius / kCellSize));
    config.maxEdgeLen = static_cast<int>(12.0f / kCellSize);
    config.maxSimplificationError = 1.3f;
    config.minRegionArea = 8 * 8;
    config.mergeRegionArea = 20 * 20;
    config.maxVertsPerPoly = 6;
    config.detailSampleDist = kCellSize * 6;
    config.detailSampleMaxError = kCellHeight;
    const int vertexCount = static_cast<int>(geometry.vertices.size() / 3);
    const int triangleCount = static_cast<int>(geometry.triangles.size() / 3);
    rcCalcBounds(geometry.vertices.data(), vertexCount, config.bmin, config.bmax);
    coverTheMiddle(config);
    rcCalcGridSize(config.bmin, config.bmax, config.cs, &config.width, &config.height);
    // Geometry of no width or depth (a box of no size) covers no cell: nothing to walk on.
    if (config.width < 1 || config.height < 1) return nullptr;

    rcContext context(false);
    struct Parts {
      rcHeightfield* solid = rcAllocHeightfield();
      rcCompactHeightfield* compact = rcAllocCompactHeightfield();
      rcContourSet* contours = rcAllocContourSet();
      rcPolyMesh* polys = rcAllocPolyMesh();
      rcPolyMeshDetail* detail = rcAllocPolyMeshDetail();
      ~Parts() {
        rcFreeHeightField(solid);
        rcFreeCompactHeightfield(compact);
        rcFreeContourSet(contours);
        rcFreePolyMesh(polys);
        rcFreePolyMeshDetail(detail);
      }
    } parts;
    std::vector<unsigned char> areas(static_cast<std::size_t>(triangleCount), 0);
    auto fail = [](const char* step) {
      host::log::warning(std::string("navigation mesh: ") + step + " failed; agents stay put");
      return nullptr;
    };
    if (!parts.solid || !parts.compact || !parts.contours || !parts.polys || !parts.detail)
      return fail("allocation");
    if (!rcCreateHeightfield(&context, *parts.solid, config.width, config.height, config.bmin,
                             config.bmax, config.cs, config.ch))
      return fail("the height field");
    rcMarkWalkableTriangles(&context, config.walkableSlopeAngle, geometry.vertices.data(),
                            vertexCount, geometry.triangles.data(), triangleCount, areas.data());
    if (!rcRasterizeTriangles(&context, geometry.vertices.data(), vertexCount,
                              geometry.triangles.data(), areas.data(), triangleCount, *parts.solid,
                              config.walkableClimb))
      return fail("rasterizing");
    rcFilterLowHangingWalkableObstacles(&context, config.walkableClimb, *parts.solid);
    rcFilterLedgeSpans(&context, config.walkableHeight, config.walkableClimb, *parts.solid);
    rcFilterWalkableLowHeightSpans(&context, config.walkableHeight, *parts.solid);
    if (!rcBuildCompactHeightfield(&context, config.walkableHeight, config.walkableClimb,
                                   *parts.solid, *parts.compact) ||
        !rcErodeWalkableArea(&context, config.walkableRadius, *parts.compact) ||
        !rcBuildDistanceField(&context, *parts.compact) ||
        !rcBuildRegions(&context, *parts.compact, 0, config.minRegionArea, config.mergeRegionArea))
      return fail("the regions");
    if (!rcBuildContours(&context, *parts.compact, config.maxSimplificationError, config.maxEdgeLen,
                         *parts.contours) ||
        !rcBuildPolyMesh(&context, *parts.contours, config.maxVertsPerPoly, *parts.polys) ||
        !rcBuildPolyMeshDetail(&context, *parts.polys, *parts.compact, config.detailSampleDist,
                               config.detailSampleMaxError, *parts.detail))
      return fail("the polygons");
    if (parts.polys->npolys == 0) return nullptr;
    for (int i = 0; i < parts.polys->npolys; ++i) parts.polys->flags[i] = 1;

    dtNavMeshCreateParams params{};
    params.verts = parts.polys->verts;
    params.vertCount = parts.polys->nverts;
    params.polys = parts.polys->polys;
    params.polyAreas = parts.polys->areas;
    params.polyFlags = parts.polys->flags;
    params.polyCount = parts.polys->npolys;
    params.nvp = parts.polys->nvp;
    params.detailMeshes = parts.detail->meshes;
    params.detailVerts = parts.detail->verts;
    params.detailVertsCount = parts.detail->nverts;
    params.detailTris = parts.detail->tris;
    params.detailTriCount = parts.detail->ntris;
    params.walkableHeight = s.agentHeight;
    params.walkableRadius = s.agentRadius;
    params.walkableClimb = s.agentClimb;
    rcVcopy(params.bmin, parts.polys->bmin);
    rcVcopy(params.bmax, parts.polys->bmax);
    params.cs = config.cs;
    params.ch = config.ch;
    params.buildBvTree = true;
    unsigned char* data = nullptr;
    if (!dtCreateNavMeshData(&params, &data, &size)) return fail("the mesh data");
    return data;
  }

  // Narrows the build's bounds to at most kMaxGridCells cells a side, about their middle.
  void coverTheMiddle(rcConfig& config) const {
    const float widest = kMaxGridCells * config.cs;
    bool cut = false;
    for (int axis : {0, 2}) {
      if (config.bmax[axis] - config.bmin[axis] <= widest) continue;
      const float middle = (config.bmin[axis] + config.bmax[axis]) * 0.5f;
      config.bmin[axis] = middle - widest * 0.5f;
      config.bmax[axis] = middle + widest * 0.5f;
      cut = true;
    }
    if (!cut) return;
    char wide[16];
    std::snprintf(wide, sizeof wide, "%.1f m", widest);
    host::log::warning("navigation mesh: scene \"" + engine.sceneName() + "\" is wider than " +
                       wide + "; the mesh covers its middle " + wide);
  }

  // The cache file: our own header (magic, version, size, hash of the bytes) and Detour's bytes.
  // Detour trusts its input; the hash makes sure a damaged file never reaches it. Read and
  // written whole through the engine's file functions, so that a pipe or device planted in the
  // cache folder cannot stall the load and a crash mid-write leaves no half file.
  static constexpr std::size_t kCacheHeaderBytes =
      4 + sizeof(std::uint32_t) * 2 + sizeof(std::uint64_t);

  unsigned char* loadCache(const std::filesystem::path& file, int& size) {
    std::vector<std::uint8_t> bytes;
    std::string error;
    if (!readFileBytes(file, files::kNavigationCache, bytes, error)) return nullptr;
    if (bytes.size() <= kCacheHeaderBytes || std::memcmp(bytes.data(), kCacheMagic, 4) != 0)
      return nullptr;
    std::uint32_t version = 0, length = 0;
    std::uint64_t hash = 0;
    std::memcpy(&version, bytes.data() + 4, sizeof version);
    std::memcpy(&length, bytes.data() + 8, sizeof length);
    std::memcpy(&hash, bytes.data() + 12, sizeof hash);
    const std::uint8_t* body = bytes.data() + kCacheHeaderBytes;
    if (version != kCacheVersion || length != bytes.size() - kCacheHeaderBytes ||
        fnv(body, length) != hash)
      return nullptr;
    auto* data = static_cast<unsigned char*>(dtAlloc(length, DT_ALLOC_PERM));
    if (!data) return nullptr;
    std::memcpy(data, body, length);
    size = static_cast<int>(length);
    // A file in use is the newest: the folder's bound removes the longest unused first.
    std::error_code ec;
    std::filesystem::last_write_time(file, std::filesystem::file_time_type::clock::now(), ec);
    return data;
  }

  void saveCache(const std::filesystem::path& file, const unsigned char* data, int size) {
    const std::uint32_t version = kCacheVersion, length = static_cast<std::uint32_t>(size);
    const std::uint64_t hash = fnv(data, static_cast<std::size_t>(size));
    std::vector<std::uint8_t> bytes(kCacheHeaderBytes + length);
    std::memcpy(bytes.data(), kCacheMagic, 4);
    std::memcpy(bytes.data() + 4, &version, sizeof version);
    std::memcpy(bytes.data() + 8, &length, sizeof length);
    std::memcpy(bytes.data() + 12, &hash, sizeof hash);
    std::memcpy(bytes.data() + kCacheHeaderBytes, data, length);
    std::string error;
    if (!writeFileBytes(file, bytes, error)) {
      host::log::warning("navigation mesh: cannot write the cache file: " + error);
      return;
    }
    pruneCache();
  }

  // Keeps at most kCacheFiles of our mesh files in the folder, removing the longest unused
  // (oldest written or read) first. Other files in the folder are left alone.
  void pruneCache() {
    struct Entry {
      std::filesystem::file_time_type used;
      std::filesystem::path path;
    };
    std::vector<Entry> files;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(cacheFolder, ec)) {
      const std::string name = entry.path().filename().string();
      if (!entry.is_regular_file(ec) || !name.starts_with(kCachePrefix) ||
          !name.ends_with(kCacheSuffix))
        continue;
      files.push_back({entry.last_write_time(ec), entry.path()});
    }
    if (files.size() <= static_cast<std::size_t>(kCacheFiles)) return;
    std::sort(files.begin(), files.end(),
              [](const Entry& a, const Entry& b) { return a.used < b.used; });
    for (std::size_t i = 0; i + kCacheFiles < files.size(); ++i)
      std::filesystem::remove(files[i].path, ec);
  }

  void tellNoMesh() {
    if (noMesh.empty() || saidNoMesh) return;
    host::log::info(noMesh);
    saidNoMesh = true;
  }

  void rebuild() {
    clearMesh();
    builtFor = engine.sceneLoads();
    noMesh.clear();
    saidNoMesh = false;
    saidFull = false;
    const SceneSettings& settings = engine.sceneSettings();
    const Geometry geometry = gather();
    if (geometry.triangles.empty()) {
      noMesh = "scene \"" + engine.sceneName() +
               "\" has no static colliders: there is no navigation mesh and agents stay put";
      for (const auto& rec : agents)
        if (rec) tellNoMesh();
      return;
    }
    std::uint64_t hash = fnv(geometry.vertices.data(), geometry.vertices.size() * sizeof(float));
    hash = fnv(geometry.triangles.data(), geometry.triangles.size() * sizeof(int), hash);
    const float keys[] = {settings.agentRadius,
                          settings.agentHeight,
                          settings.agentClimb,
                          settings.agentSlope,
                          kCellSize,
                          kCellHeight};
    hash = fnv(keys, sizeof keys, hash);
    hash = fnv(&kCacheVersion, sizeof kCacheVersion, hash);
    char name[40];
    std::snprintf(name, sizeof name, "%s%016llx%s", kCachePrefix,
                  static_cast<unsigned long long>(hash), kCacheSuffix);
    const std::filesystem::path file = cacheFolder / name;

    int size = 0;
    unsigned char* data = loadCache(file, size);
    fromCache = data != nullptr;
    if (!fromCache || !initMesh(data, size)) {
      // No cache, or one the mesh library refuses although its checksum holds: build afresh.
      fromCache = false;
      data = build(geometry, settings, size);
      if (!data) {
        noMesh = "scene \"" + engine.sceneName() +
                 "\" has no walkable floor: there is no navigation mesh and agents stay put";
        for (const auto& rec : agents)
          if (rec) tellNoMesh();
        return;
      }
      saveCache(file, data, size);
      if (!initMesh(data, size)) {
        host::log::warning("navigation mesh: its data was refused; agents stay put");
        return;
      }
    }
    query = dtAllocNavMeshQuery();
    crowdPlaces = placesFor(agentCount());
    crowd = newCrowd(crowdPlaces);
    if (!query || dtStatusFailed(query->init(mesh, 2048)) || !crowd) {
      host::log::warning("navigation mesh: the agents' planner did not start; agents stay put");
      clearMesh();
      return;
    }
    for (std::uint32_t slot = 1; slot < agents.size(); ++slot)
      if (agents[slot]) place(*agents[slot]);
  }

  std::size_t agentCount() const { return agents.size() - 1 - freeSlots.size(); }

  // The crowd's room for `count` agents: the next power of two, from 32 up to kMaxAgents, so
  // that a crowd that keeps growing is remade only a few times.
  static int placesFor(std::size_t count) {
    return static_cast<int>(
        std::clamp<std::size_t>(std::bit_ceil(std::max<std::size_t>(count, 32)), 32, kMaxAgents));
  }

  dtCrowd* newCrowd(int places) const {
    dtCrowd* made = dtAllocCrowd();
    if (made && made->init(places, std::max(engine.sceneSettings().agentRadius, 2.0f), mesh)) {
      setUpAvoidance(*made);
      return made;
    }
    dtFreeCrowd(made);
    return nullptr;
  }

  // When an agent joins a crowd with no place left for it, the crowd is made again, larger, and
  // the agents on it move over where they stand, at their velocity, and go on to where they were
  // going. This allocates, which is why it happens only as an agent joins, never in a frame's
  // own work.
  void makeRoom() {
    // While a new scene starts, the crowd is still the old scene's: the new one is sized anew.
    if (!crowd || builtFor != engine.sceneLoads() ||
        agentCount() <= static_cast<std::size_t>(crowdPlaces) || crowdPlaces >= kMaxAgents)
      return;
    const int places = placesFor(agentCount());
    dtCrowd* larger = newCrowd(places);
    if (!larger) return;  // the agents past the old room wait, as they do at the limit
    for (auto& owned : agents) {
      AgentRec* rec = owned.get();
      if (!rec || rec->index < 0) continue;
      const dtCrowdAgent* old = crowd->getAgent(rec->index);
      rec->index = larger->addAgent(old->npos, &old->params);
      if (rec->index < 0) continue;
      dtCrowdAgent* moved = larger->getEditableAgent(rec->index);
      dtVcopy(moved->vel, old->vel);
      dtVcopy(moved->dvel, old->dvel);
      dtVcopy(moved->nvel, old->nvel);
    }
    dtFreeCrowd(crowd);
    crowd = larger;
    crowdPlaces = places;
    forgetLookUps();
    for (auto& owned : agents)
      if (owned && owned->index >= 0 && owned->hasTarget && !owned->stopped) requestTarget(*owned);
  }

  // Takes the bytes (they are freed with the mesh, or here on failure).
  bool initMesh(unsigned char* data, int size) {
    mesh = dtAllocNavMesh();
    if (mesh && dtStatusSucceed(mesh->init(data, size, DT_TILE_FREE_DATA))) return true;
    // A refused tile was never taken: the bytes are still ours.
    if (mesh) dtFreeNavMesh(mesh);
    dtFree(data);
    mesh = nullptr;
    return false;
  }

  dtCrowdAgentParams paramsFor(const host::NavMeshAgent& a) const {
    dtCrowdAgentParams p{};
    p.radius = std::max(0.05f, a.radius);
    p.height = std::max(0.1f, a.height);
    p.maxAcceleration = std::max(0.0f, a.acceleration);
    p.maxSpeed = std::max(0.0f, a.speed);
    p.collisionQueryRange = p.radius * 12.0f;
    p.pathOptimizationRange = p.radius * 30.0f;
    p.updateFlags = DT_CROWD_ANTICIPATE_TURNS | DT_CROWD_OPTIMIZE_VIS | DT_CROWD_OPTIMIZE_TOPO |
                    DT_CROWD_OBSTACLE_AVOIDANCE | DT_CROWD_SEPARATION;
    p.separationWeight = 2.0f;
    p.obstacleAvoidanceType = kCloseAvoidance;
    p.queryFilterType = 0;
    return p;
  }

  bool nearest(glm::vec3 point, float reach, dtPolyRef& ref, glm::vec3& onMesh) {
    if (!query) return false;
    ++nearestSearches;
    LastNearest& last = lastNearest;
    if (!(last.valid && samePoint(last.point, point) && last.reach == reach)) {
      const float extents[3] = {reach, reach * 2.0f, reach};
      float found[3];
      last = {true, point, reach, false, 0, glm::vec3(0.0f)};
      if (dtStatusSucceed(
              query->findNearestPoly(&point.x, extents, crowd->getFilter(0), &last.ref, found)) &&
          last.ref != 0) {
        last.found = true;
        last.onMesh = {found[0], found[1], found[2]};
      }
    }
    ref = last.ref;
    if (!last.found) return false;
    onMesh = last.onMesh;
    return true;
  }

  // Puts an agent on the mesh near its object (moving the object there).
  void place(AgentRec& rec) {
    if (!crowd || rec.index >= 0 || !rec.agent->alive()) return;
    // While a new scene starts, the mesh is still the old scene's: wait for the new one.
    if (builtFor != engine.sceneLoads()) return;
    ObjectTable& objects = engine.objects();
    if (!objects.find(rec.object)) return;
    const glm::vec3 lift(0.0f, rec.agent->baseOffset, 0.0f);
    const glm::vec3 position = objects.worldPosition(rec.object.index()) - lift;
    dtPolyRef ref;
    glm::vec3 onMesh;
    if (!nearest(position, 4.0f, ref, onMesh)) return;
    const dtCrowdAgentParams params = paramsFor(*rec.agent);
    rec.index = crowd->addAgent(&onMesh.x, &params);
    if (rec.index < 0) {
      // It tries again every frame, and walks once another agent has gone.
      if (!saidFull)
        host::log::warning("navigation: the crowd is full at " + std::to_string(kMaxAgents) +
                           " agents; \"" + rec.object.name() +
                           "\" and any after it stay put until a place is free");
      saidFull = true;
      return;
    }
    rec.speed = rec.agent->speed;
    rec.acceleration = rec.agent->acceleration;
    rec.radius = rec.agent->radius;
    rec.height = rec.agent->height;
    objects.setWorldPosition(rec.object.index(), onMesh + lift);
    rec.lastPosition = objects.worldPosition(rec.object.index());
    if (rec.hasTarget && !rec.stopped) requestTarget(rec);
  }

  void unplace(AgentRec& rec) {
    if (crowd && rec.index >= 0) crowd->removeAgent(rec.index);
    rec.index = -1;
  }

  // Whether `point` lies inside polygon `ref`, clear of its edges, and no more than a climb
  // above or below it; `onMesh` is then the point on it. nearest() would pick that polygon and
  // that point: a point over a polygon within a climb counts as no distance from it, and no
  // other polygon has one so (a neighbour only shares the edges, and one above or below is an
  // agent's height away, more than a climb).
  bool withinPolygon(dtPolyRef ref, glm::vec3 point, glm::vec3& onMesh) const {
    LastWithin& last = lastWithin;
    if (!(last.valid && last.ref == ref && samePoint(last.point, point))) {
      last = {true, ref, point, false, glm::vec3(0.0f)};
      last.inside = lookWithinPolygon(ref, point, last.onMesh);
    }
    if (last.inside) onMesh = last.onMesh;
    return last.inside;
  }

  bool lookWithinPolygon(dtPolyRef ref, glm::vec3 point, glm::vec3& onMesh) const {
    const dtMeshTile* tile = nullptr;
    const dtPoly* poly = nullptr;
    if (!ref || !query || dtStatusFailed(mesh->getTileAndPolyByRef(ref, &tile, &poly)) ||
        poly->getType() != DT_POLYTYPE_GROUND || !query->isValidPolyRef(ref, crowd->getFilter(0)))
      return false;
    float corners[DT_VERTS_PER_POLYGON * 3];
    for (int i = 0; i < poly->vertCount; ++i)
      dtVcopy(&corners[i * 3], &tile->verts[poly->verts[i] * 3]);
    float edgeDistance[DT_VERTS_PER_POLYGON];
    float along[DT_VERTS_PER_POLYGON];
    if (!dtDistancePtPolyEdgesSqr(&point.x, corners, poly->vertCount, edgeDistance, along))
      return false;
    // Squared, in m²: a millimetre from an edge is already inside one polygon only.
    for (int i = 0; i < poly->vertCount; ++i)
      if (edgeDistance[i] < 1e-6f) return false;
    float found[3];
    if (dtStatusFailed(query->closestPointOnPoly(ref, &point.x, found, nullptr)) ||
        !(std::abs(point.y - found[1]) <= tile->header->walkableClimb))
      return false;
    onMesh = {found[0], found[1], found[2]};
    return true;
  }

  // A destination moves a little at a time (game code following a target sets one every frame),
  // so the polygon the last one lay in is tried before a search of the mesh around the point.
  bool destinationOnMesh(const AgentRec& rec, glm::vec3 point, dtPolyRef& ref, glm::vec3& onMesh) {
    if (withinPolygon(rec.targetRef, point, onMesh)) {
      ref = rec.targetRef;
      return true;
    }
    return nearest(point, 4.0f, ref, onMesh);
  }

  bool requestTarget(AgentRec& rec) {
    dtPolyRef ref;
    glm::vec3 onMesh;
    if (rec.index < 0 || !destinationOnMesh(rec, rec.target, ref, onMesh)) return false;
    rec.target = onMesh;
    rec.targetRef = ref;
    if (moveTargetWithinPolygon(rec, ref, onMesh)) return true;
    return crowd->requestMoveTarget(rec.index, ref, &onMesh.x);
  }

  // A walking agent whose new destination lies in the polygon its path already ends in keeps
  // its path and only moves the end point. Game code that follows a moving target sets a new
  // destination every frame; a full request each time plans the path again and throws away the
  // agent's view of the walls around it, which the crowd then rebuilds — most of an agent's
  // cost while it chases. False when a full request is needed.
  bool moveTargetWithinPolygon(AgentRec& rec, dtPolyRef ref, const glm::vec3& onMesh) {
    if (!rec.hasTarget || rec.stopped) return false;
    dtCrowdAgent* a = crowd->getEditableAgent(rec.index);
    if (!a || a->targetState != DT_CROWDAGENT_TARGET_VALID || a->partial || a->targetRef != ref ||
        a->corridor.getPathCount() == 0 || a->corridor.getLastPoly() != ref)
      return false;
    if (!a->corridor.moveTargetPosition(&onMesh.x, query, crowd->getFilter(0))) return false;
    dtVcopy(a->targetPos, a->corridor.getTarget());
    return true;
  }

  void halt(AgentRec& rec) {
    if (rec.index < 0) return;
    crowd->resetMoveTarget(rec.index);
    dtCrowdAgent* a = crowd->getEditableAgent(rec.index);
    const float zero[3] = {0, 0, 0};
    dtVcopy(a->vel, zero);
    dtVcopy(a->dvel, zero);
    dtVcopy(a->nvel, zero);
  }

  float remaining(const AgentRec& rec) const {
    if (rec.index < 0 || !rec.hasTarget) return 0.0f;
    const dtCrowdAgent* a = crowd->getAgent(rec.index);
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
    // Past the corners the crowd looks ahead to, the rest is taken as a straight line.
    if (!reachedEnd) distance += glm::distance(at, rec.target);
    return distance;
  }
};

NavigationWorld::NavigationWorld(Engine& engine, std::filesystem::path cacheFolder)
    : engine_(engine),
      impl_(std::make_unique<Impl>(
          engine, cacheFolder.empty() ? defaultCacheFolder() : std::move(cacheFolder))) {}

NavigationWorld::~NavigationWorld() {
  for (auto& rec : impl_->agents)
    if (rec) host::NavigationAccess::slot(*rec->agent) = 0;
}

void NavigationWorld::addAgent(host::NavMeshAgent& agent) {
  if (host::NavigationAccess::slot(agent)) return;
  const std::uint32_t slot = takeSlot(impl_->agents, impl_->freeSlots);
  impl_->agents[slot] = std::make_unique<Impl::AgentRec>();
  Impl::AgentRec& rec = *impl_->agents[slot];
  rec.agent = &agent;
  rec.object = agent.object();
  host::NavigationAccess::slot(agent) = slot;
  impl_->makeRoom();
  impl_->place(rec);  // waits for the mesh when the scene is still loading
}

bool NavigationWorld::setDestination(host::NavMeshAgent& agent, glm::vec3 point) {
  Impl::AgentRec* rec = impl_->agent(host::NavigationAccess::slot(agent));
  if (!rec || rec->index < 0) return false;
  const glm::vec3 before = rec->target;
  rec->target = point;
  if (!impl_->requestTarget(*rec)) {
    rec->target = before;
    return false;
  }
  rec->hasTarget = true;
  rec->everTargeted = true;
  rec->stopped = false;  // a new destination resumes a stopped agent
  return true;
}

void NavigationWorld::setStopped(host::NavMeshAgent& agent, bool stopped) {
  Impl::AgentRec* rec = impl_->agent(host::NavigationAccess::slot(agent));
  if (!rec || rec->stopped == stopped) return;
  rec->stopped = stopped;
  if (stopped)
    impl_->halt(*rec);
  else if (rec->hasTarget)
    impl_->requestTarget(*rec);
}

bool NavigationWorld::isStopped(const host::NavMeshAgent& agent) const {
  const Impl::AgentRec* rec = impl_->agent(host::NavigationAccess::slot(agent));
  return rec && rec->stopped;
}

void NavigationWorld::resetPath(host::NavMeshAgent& agent) {
  Impl::AgentRec* rec = impl_->agent(host::NavigationAccess::slot(agent));
  if (!rec) return;
  rec->hasTarget = false;
  rec->everTargeted = false;  // a forgotten destination is no destination
  if (rec->index >= 0) impl_->crowd->resetMoveTarget(rec->index);
}

bool NavigationWorld::hasPath(const host::NavMeshAgent& agent) const {
  const Impl::AgentRec* rec = impl_->agent(host::NavigationAccess::slot(agent));
  return rec && rec->index >= 0 && rec->hasTarget;
}

float NavigationWorld::remainingDistance(const host::NavMeshAgent& agent) const {
  const Impl::AgentRec* rec = impl_->agent(host::NavigationAccess::slot(agent));
  return rec ? impl_->remaining(*rec) : 0.0f;
}

glm::vec3 NavigationWorld::velocity(const host::NavMeshAgent& agent) const {
  const Impl::AgentRec* rec = impl_->agent(host::NavigationAccess::slot(agent));
  if (!rec || rec->index < 0) return glm::vec3(0.0f);
  const dtCrowdAgent* a = impl_->crowd->getAgent(rec->index);
  return {a->vel[0], a->vel[1], a->vel[2]};
}

glm::vec3 NavigationWorld::destination(const host::NavMeshAgent& agent) const {
  const Impl::AgentRec* rec = impl_->agent(host::NavigationAccess::slot(agent));
  if (rec && rec->everTargeted) return rec->target;
  return agent.object().position();
}

bool NavigationWorld::isOnMesh(const host::NavMeshAgent& agent) const {
  const Impl::AgentRec* rec = impl_->agent(host::NavigationAccess::slot(agent));
  return rec && rec->index >= 0;
}

bool NavigationWorld::hasMesh() const { return impl_->mesh != nullptr; }
bool NavigationWorld::meshFromCache() const { return impl_->fromCache; }
long NavigationWorld::nearestSearches() const { return impl_->nearestSearches; }
long NavigationWorld::crowdSteps() const { return impl_->crowdSteps; }
void NavigationWorld::rebuild() { impl_->rebuild(); }

void NavigationWorld::sceneLoaded() { impl_->rebuild(); }

void NavigationWorld::objectRemoved(host::Object object) {
  for (std::uint32_t slot = 1; slot < impl_->agents.size(); ++slot) {
    Impl::AgentRec* rec = impl_->agents[slot].get();
    if (!rec || !(rec->object == object)) continue;
    impl_->unplace(*rec);
    host::NavigationAccess::slot(*rec->agent) = 0;
    impl_->agents[slot].reset();
    impl_->freeSlots.push_back(slot);
  }
}

void NavigationWorld::lateFrame() {
  if (!impl_->crowd) {
    for (const auto& rec : impl_->agents)
      if (rec) impl_->tellNoMesh();
    return;
  }
  ObjectTable& objects = engine_.objects();
  const float dt = static_cast<float>(engine_.clock().frameTime);
  for (auto& owned : impl_->agents) {
    Impl::AgentRec* rec = owned.get();
    if (!rec) continue;
    if (rec->index < 0) {
      impl_->place(*rec);
      continue;
    }
    const host::NavMeshAgent& a = *rec->agent;
    // An object moved by game code takes its agent along.
    if (objects.find(rec->object) &&
        glm::distance(objects.worldPosition(rec->object.index()), rec->lastPosition) > 1e-4f) {
      impl_->unplace(*rec);
      impl_->place(*rec);
      if (rec->index < 0) continue;
    }
    if (a.speed != rec->speed || a.acceleration != rec->acceleration || a.radius != rec->radius ||
        a.height != rec->height) {
      const dtCrowdAgentParams params = impl_->paramsFor(a);
      impl_->crowd->updateAgentParameters(rec->index, &params);
      rec->speed = a.speed;
      rec->acceleration = a.acceleration;
      rec->radius = a.radius;
      rec->height = a.height;
    }
  }
  const bool worldStepped = engine_.clock().physicsSteps != impl_->physicsStepsSeen;
  impl_->physicsStepsSeen = engine_.clock().physicsSteps;
  if (dt > 0.0f) impl_->sinceCrowdStep += dt;
  if (crowdStepsNow(impl_->sinceCrowdStep, dt, worldStepped)) {
    impl_->crowd->update(impl_->sinceCrowdStep, nullptr);
    chooseAvoidance(*impl_->crowd);
    impl_->sinceCrowdStep = 0.0f;
    ++impl_->crowdSteps;
  }
  const float ahead = impl_->sinceCrowdStep;

  for (auto& owned : impl_->agents) {
    Impl::AgentRec* rec = owned.get();
    if (!rec || rec->index < 0 || !objects.find(rec->object)) continue;
    if (rec->stopped) impl_->halt(*rec);
    const dtCrowdAgent* agent = impl_->crowd->getAgent(rec->index);
    const glm::vec3 position = glm::vec3(agent->npos[0], agent->npos[1], agent->npos[2]) +
                               glm::vec3(agent->vel[0], agent->vel[1], agent->vel[2]) * ahead +
                               glm::vec3(0.0f, rec->agent->baseOffset, 0.0f);
    objects.setWorldPosition(rec->object.index(), position);
    rec->lastPosition = objects.worldPosition(rec->object.index());
    // Turn toward the motion, about the vertical axis only, at the agent's angular speed.
    const glm::vec2 flat(agent->vel[0], agent->vel[2]);
    if (glm::length(flat) > 0.1f && dt > 0.0f) {
      if (std::memcmp(&flat, &rec->headingFor, sizeof flat) != 0) {
        rec->headingFor = flat;
        rec->heading = glm::degrees(std::atan2(flat.x, flat.y));
      }
      const float want = rec->heading;
      const float have = yawFromQuat(objects.worldRotation(rec->object.index()));
      float delta = std::remainder(want - have, 360.0f);
      const float most = rec->agent->angularSpeed * dt;
      delta = std::clamp(delta, -most, most);
      objects.setWorldRotation(rec->object.index(), quatFromYaw(have + delta));
    }
    // Arrived: within the stopping distance (or next to the point) the walk ends.
    if (rec->hasTarget && !rec->stopped &&
        impl_->remaining(*rec) <= std::max(rec->agent->stoppingDistance, kArrival)) {
      impl_->halt(*rec);
      rec->hasTarget = false;
    }
  }
}

}  // namespace engine

namespace host {

void NavMeshAgent::fields(Fields<NavMeshAgent>& f) {
  f("speed", &NavMeshAgent::speed)("acceleration", &NavMeshAgent::acceleration);
  f("angularSpeed", &NavMeshAgent::angularSpeed)("stoppingDistance",
                                                 &NavMeshAgent::stoppingDistance);
  f("radius", &NavMeshAgent::radius)("height", &NavMeshAgent::height);
  f("baseOffset", &NavMeshAgent::baseOffset);
}

void NavMeshAgent::onCreate() {
  if (auto* world = engine::runningService<engine::NavigationWorld>()) world->addAgent(*this);
}

namespace {
engine::NavigationWorld* world() { return engine::runningService<engine::NavigationWorld>(); }
}  // namespace

bool NavMeshAgent::setDestination(glm::vec3 point) {
  return world() && world()->setDestination(*this, point);
}
void NavMeshAgent::setStopped(bool stopped) {
  if (world()) world()->setStopped(*this, stopped);
}
bool NavMeshAgent::isStopped() const { return world() && world()->isStopped(*this); }
void NavMeshAgent::resetPath() {
  if (world()) world()->resetPath(*this);
}
bool NavMeshAgent::hasPath() const { return world() && world()->hasPath(*this); }
float NavMeshAgent::remainingDistance() const {
  return world() ? world()->remainingDistance(*this) : 0.0f;
}
glm::vec3 NavMeshAgent::velocity() const {
  return world() ? world()->velocity(*this) : glm::vec3(0.0f);
}
glm::vec3 NavMeshAgent::destination() const {
  return world() ? world()->destination(*this) : object().position();
}
bool NavMeshAgent::isOnMesh() const { return world() && world()->isOnMesh(*this); }

}  // namespace host

namespace engine {

void registerNavigationKinds(host::Registry& registry) {
  registry.component<host::NavMeshAgent>("NavMeshAgent");
}

}  // namespace engine
