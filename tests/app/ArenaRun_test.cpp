// A whole fight through the runner, in-process: the fixture arena "arena-run" has a floor (and
// with it a navigation mesh), the rank display, a spawner that switches itself on, and the real
// player with the test-only ArmedPlayer on it. Holding "Fire1" keeps time near normal speed and
// makes ArmedPlayer fire bullets at the nearest enemy, so for a minute of game time enemies are
// released out of sight, chase the player, die from bullets and pay for it: the dump must show
// kills, 5 money each, the rank values that the kills give, the same values in the store, and a
// log without errors.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "AppTestSupport.h"
#include "TestKinds.h"

namespace {

// The rank and experience that `kills` kills give from an empty store: 50 experience each, and
// a new rank (experience back to 0) once it reaches 25 × rank + 500.
struct Progress {
  int rank = 1;
  float xp = 0.0f;
};
Progress progressAfter(int kills) {
  Progress p;
  for (int i = 0; i < kills; ++i) {
    p.xp += 50.0f;
    if (p.xp >= 25.0f * static_cast<float>(p.rank) + 500.0f) {
      p.rank += 1;
      p.xp = 0.0f;
    }
  }
  return p;
}

TEST(ArenaRun, AMinuteOfFireEndsWithKillsPaidRankedAndStoredAndNoErrors) {
  apptest::registerTestKinds();
  const apptest::Scratch scratch;
  const auto script = scratch.write("fire.json", R"([ { "frame": 1, "hold": ["Fire1"] } ])");
  // 0.02 s frames at the 0.96 that holding fire leaves the time scale at: 3200 frames are a
  // little over 60 game seconds, which the trace confirms below.
  const apptest::Outcome run = apptest::runInProcess(
      {"--scene", "arena-run", "--assets", apptest::kAssets.string(), "--frames", "3200", "--dt",
       "0.02", "--input", script.string(), "--trace", (scratch / "t.jsonl").string(), "--dump",
       (scratch / "out.json").string()});
  ASSERT_EQ(run.status, 0) << run.err;

  double gameSeconds = 0;
  for (const nlohmann::json& line : apptest::readJsonLines(scratch / "t.jsonl"))
    gameSeconds += line.at("frameTime").get<double>();
  EXPECT_GE(gameSeconds, 60.0);

  const nlohmann::json dump = apptest::readJson(scratch / "out.json");
  const nlohmann::json& state = dump.at("state");
  const int kills = state.at("Player.KillCount");
  EXPECT_GE(kills, 10) << "the spawner releases one enemy a second";
  EXPECT_EQ(state.at("Player.Money"), 5 * kills);
  EXPECT_GT(state.at("Player.Hp").get<double>(), 0.0);
  EXPECT_TRUE(state.at("Spawner.SPAWN"));

  const Progress expected = progressAfter(kills);
  EXPECT_EQ(state.at("Rank.KILLS"), kills);
  EXPECT_EQ(state.at("Rank.RANK"), expected.rank);
  EXPECT_FLOAT_EQ(state.at("Rank.XP").at(0).get<float>(), expected.xp);
  EXPECT_FLOAT_EQ(state.at("Rank.XP").at(1).get<float>(),
                  25.0f * static_cast<float>(expected.rank) + 500.0f);
  const nlohmann::json& store = dump.at("store");
  EXPECT_EQ(store.at("KILLS"), kills);
  EXPECT_EQ(store.at("RANK"), expected.rank);
  EXPECT_FLOAT_EQ(store.at("XP").get<float>(), expected.xp);

  // Every enemy released and not killed is still in the arena.
  int alive = 0;
  for (const nlohmann::json& object : dump.at("objects")) alive += object.at("tag") == "Enemy";
  EXPECT_EQ(state.at("Spawner.EnemyCount"), alive);

  EXPECT_EQ(apptest::logTexts(dump, "error"), std::vector<std::string>{});
}

}  // namespace
