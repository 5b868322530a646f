// The mesh cache on disk. The first load of a level builds its mesh and keeps it; the next run
// of the game (a new engine on the same cache folder) takes it from there and its agents walk
// exactly as before. A cache file that is damaged, or that the mesh library no longer accepts,
// (or not a file at all) is built again and rewritten; a cache folder that cannot be written costs
// only the saving. Changing the geometry (and calling rebuild) gives a new mesh, not the old one. A
// file is named after the level's content, so loading the level again reuses it however the engine
// happened to lay out its objects, and the folder keeps a bounded number of files, the longest
// unused going first.
#include <sys/stat.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "NavTestSupport.h"

namespace navtest {
namespace {

using Bytes = std::vector<char>;

Bytes readFile(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), {});
}
void writeFile(const std::filesystem::path& file, const Bytes& bytes) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

class MeshCacheTest : public NavTest {
 protected:
  // Loads the wall level and walks its agent round the wall; where it was after each frame.
  std::vector<glm::vec3> walkTheWallLevel() {
    if (!load("wall")) return {};
    host::NavMeshAgent& agent = agentOf("Walker");
    EXPECT_TRUE(agent.setDestination({0, 0, 8}));
    std::vector<glm::vec3> path = walk(agent);
    EXPECT_FALSE(agent.hasPath());
    EXPECT_LE(flatDistance(agent.object().position(), {0, 0, 8}), 0.55f);
    return path;
  }
};

TEST_F(MeshCacheTest, TheNextRunTakesTheMeshFromTheCacheAndWalksTheSame) {
  const std::vector<glm::vec3> built = walkTheWallLevel();
  EXPECT_TRUE(navigation().hasMesh());
  EXPECT_FALSE(navigation().meshFromCache());
  ASSERT_EQ(cacheFiles().size(), 1u);

  startEngine();
  const std::vector<glm::vec3> cached = walkTheWallLevel();
  EXPECT_TRUE(navigation().meshFromCache());
  EXPECT_EQ(cacheFiles().size(), 1u);
  ASSERT_EQ(cached.size(), built.size()) << "as many frames to get there";
  for (std::size_t i = 0; i < built.size(); ++i)
    ASSERT_LT(glm::distance(cached[i], built[i]), 1e-4f) << "frame " << i;
}

TEST_F(MeshCacheTest, ADamagedCacheFileIsBuiltAgainAndRewritten) {
  struct Damage {
    const char* what;
    std::function<void(Bytes&)> apply;
  };
  const Damage damages[] = {
      {"a byte flipped in the middle", [](Bytes& b) { b[b.size() / 2] ^= 0x5a; }},
      {"a byte flipped near the start", [](Bytes& b) { b[5] ^= 0x01; }},
      {"cut to half its length", [](Bytes& b) { b.resize(b.size() / 2); }},
      {"empty", [](Bytes& b) { b.clear(); }},
      {"bytes added at the end", [](Bytes& b) { b.insert(b.end(), 16, '\0'); }},
      {"some other file", [](Bytes& b) { b.assign(300, 'x'); }},
  };
  walkTheWallLevel();
  const std::vector<std::filesystem::path> files = cacheFiles();
  ASSERT_EQ(files.size(), 1u);
  const Bytes good = readFile(files[0]);
  ASSERT_FALSE(good.empty());

  for (const Damage& damage : damages) {
    SCOPED_TRACE(damage.what);
    Bytes bad = good;
    damage.apply(bad);
    writeFile(files[0], bad);

    startEngine();
    walkTheWallLevel();
    EXPECT_TRUE(navigation().hasMesh());
    EXPECT_FALSE(navigation().meshFromCache());
    EXPECT_EQ(readFile(files[0]), good) << "the rebuilt mesh is saved over the damaged one";

    startEngine();
    ASSERT_TRUE(load("wall"));
    EXPECT_TRUE(navigation().meshFromCache());
  }

  // A named pipe in the file's place is passed over at once, not waited on, and replaced.
  std::filesystem::remove(files[0]);
  ASSERT_EQ(::mkfifo(files[0].c_str(), 0600), 0);
  startEngine();
  walkTheWallLevel();
  EXPECT_FALSE(navigation().meshFromCache());
  EXPECT_TRUE(std::filesystem::is_regular_file(files[0]));
  EXPECT_EQ(readFile(files[0]), good);
}

// A cache file whose own checks pass but whose mesh data the library refuses, the way a file
// written before an upgrade of the mesh library looks. The file is made by hand, so this test
// knows the cache file's layout: "TQNV", a 32-bit format version, a 32-bit length and a 64-bit
// FNV-1a hash of the mesh data, then the library's data, which opens with its own magic and
// version (two 32-bit words).
TEST_F(MeshCacheTest, ACacheFileTheMeshLibraryRefusesIsBuiltAgain) {
  constexpr std::size_t kHeader = 4 + 4 + 4 + 8;
  walkTheWallLevel();
  const std::vector<std::filesystem::path> files = cacheFiles();
  ASSERT_EQ(files.size(), 1u);
  Bytes bytes = readFile(files[0]);
  ASSERT_GT(bytes.size(), kHeader + 8);
  ASSERT_EQ(std::memcmp(bytes.data(), "TQNV", 4), 0) << "the cache file's layout has changed";
  std::uint32_t length = 0;
  std::memcpy(&length, bytes.data() + 8, sizeof length);
  ASSERT_EQ(length, bytes.size() - kHeader) << "the cache file's layout has changed";

  std::int32_t libraryVersion = 0;
  std::memcpy(&libraryVersion, bytes.data() + kHeader + 4, sizeof libraryVersion);
  libraryVersion += 1;
  std::memcpy(bytes.data() + kHeader + 4, &libraryVersion, sizeof libraryVersion);
  std::uint64_t hash = 1469598103934665603ull;
  for (std::size_t i = kHeader; i < bytes.size(); ++i)
    hash = (hash ^ static_cast<unsigned char>(bytes[i])) * 1099511628211ull;
  std::memcpy(bytes.data() + 12, &hash, sizeof hash);
  writeFile(files[0], bytes);

  startEngine();
  ASSERT_TRUE(load("wall"));
  EXPECT_TRUE(navigation().hasMesh()) << logText();
  EXPECT_FALSE(navigation().meshFromCache());
  EXPECT_TRUE(agentOf("Walker").setDestination({0, 0, 8}));
}

TEST_F(MeshCacheTest, ACacheFolderThatCannotBeWrittenOnlyCostsTheSaving) {
  writeFile(cacheFolder(), Bytes{'x'});  // a file where the folder should be
  walkTheWallLevel();
  EXPECT_TRUE(navigation().hasMesh());
  EXPECT_GE(testsupport::logLinesContaining("cache"), 1) << logText();

  startEngine();
  walkTheWallLevel();
  EXPECT_FALSE(navigation().meshFromCache());
}

TEST_F(MeshCacheTest, RebuildAfterTheGeometryChangedMakesANewMesh) {
  ASSERT_TRUE(load("open"));
  host::NavMeshAgent& agent = addAgent("Walker", {0, 0, -8});
  ASSERT_TRUE(agent.setDestination({0, 0, 8}));
  frames(30);

  // A wall appears across its way while it walks; it goes round the wall, not through it.
  staticBox("NewWall", {0, 1, 0}, {12, 2, 1});
  navigation().rebuild();
  EXPECT_TRUE(navigation().hasMesh());
  EXPECT_FALSE(navigation().meshFromCache());
  EXPECT_EQ(cacheFiles().size(), 2u);
  EXPECT_TRUE(agent.isOnMesh());
  EXPECT_TRUE(agent.hasPath()) << "the walk it was on goes on";
  const Footprint wall = Footprint::of({0, 1, 0}, {12, 2, 1});
  std::vector<glm::vec3> path = walk(agent);
  EXPECT_FALSE(agent.hasPath());
  EXPECT_LE(flatDistance(agent.object().position(), {0, 0, 8}), 0.1f);
  for (std::size_t i = 1; i < path.size(); ++i)
    ASSERT_FALSE(wall.crossedBy(path[i - 1], path[i])) << "frame " << i;

  navigation().rebuild();  // nothing changed since: the mesh just built
  EXPECT_TRUE(navigation().meshFromCache());
}

TEST_F(MeshCacheTest, ReloadingALevelReusesItsOneCacheFile) {
  ASSERT_TRUE(load("wall"));
  frames(2);
  const std::vector<std::filesystem::path> first = cacheFiles();
  ASSERT_EQ(first.size(), 1u);
  for (int reload = 1; reload <= 20; ++reload) {
    SCOPED_TRACE("reload " + std::to_string(reload));
    ASSERT_TRUE(load("wall"));
    EXPECT_TRUE(navigation().meshFromCache());
    frames(2);
  }
  EXPECT_EQ(cacheFiles(), first);
}

TEST_F(MeshCacheTest, AFullCacheFolderDropsTheLongestUnusedFileFirst) {
  constexpr int kKept = engine::NavigationWorld::kCacheFiles;
  std::filesystem::create_directories(cacheFolder());
  // Files of earlier levels, each used a minute after the one before; a file that is not ours
  // stays whatever its age.
  const auto now = std::filesystem::file_time_type::clock::now();
  std::vector<std::filesystem::path> old;
  for (int i = 0; i < kKept; ++i) {
    char name[40];
    std::snprintf(name, sizeof name, "navmesh-%016x.bin", i);
    old.push_back(cacheFolder() / name);
    writeFile(old.back(), Bytes(64, 'x'));
    std::filesystem::last_write_time(old.back(), now - std::chrono::minutes(100 - i));
  }
  const std::filesystem::path notOurs = cacheFolder() / "notes.txt";
  writeFile(notOurs, Bytes{'x'});
  std::filesystem::last_write_time(notOurs, now - std::chrono::hours(1000));

  ASSERT_TRUE(load("wall"));  // a new file: the oldest goes
  EXPECT_FALSE(std::filesystem::exists(old[0]));
  for (int i = 1; i < kKept; ++i) EXPECT_TRUE(std::filesystem::exists(old[i])) << i;
  EXPECT_TRUE(std::filesystem::exists(notOurs));
  EXPECT_EQ(cacheFiles().size(), static_cast<std::size_t>(kKept) + 1);

  // Using a file makes it the newest: the wall level's file outlives the next new one, while
  // the next oldest of the earlier ones goes.
  startEngine();
  ASSERT_TRUE(load("wall"));
  EXPECT_TRUE(navigation().meshFromCache());
  ASSERT_TRUE(load("open"));
  EXPECT_FALSE(std::filesystem::exists(old[1]));
  EXPECT_TRUE(std::filesystem::exists(old[2]));
  ASSERT_TRUE(load("wall"));
  EXPECT_TRUE(navigation().meshFromCache());
  EXPECT_EQ(cacheFiles().size(), static_cast<std::size_t>(kKept) + 1);
}

}  // namespace
}  // namespace navtest
