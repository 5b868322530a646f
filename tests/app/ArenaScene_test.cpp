// The arena as it ships (assets/scenes/arena.json), run by the real tarnquil-sim with a
// committed script: the player looks down at the arena rifle lying at its feet, picks it up,
// looks up again and turns slowly on the spot with fire held, hitting the enemies that come
// from every side. The arena rifle's big magazine lets one sweep after another go on until the
// fifteenth kill, which is when the first switch of layout is due. The default seed starts the
// arena in its corridors.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "AppTestSupport.h"

namespace {

const std::string kGameAssets = TARNQUIL_SOURCE_ASSETS;
const std::string kFightScript =
    (std::filesystem::path(TARNQUIL_FIXTURES) / "app" / "scripts" / "arena-fight.json").string();
const std::vector<std::string> kLayouts = {"Pillars", "Corridors", "Heights", "Ruins"};

// 90 real seconds: the fifteenth kill comes after about 75 in this run. Once the switch has
// emptied the hand the player only punches, and may well fall before the end.
constexpr int kFrames = 10800;

// The names of the layouts the dump shows active.
std::vector<std::string> activeLayouts(const nlohmann::json& dump) {
  std::vector<std::string> active;
  for (const std::string& name : kLayouts)
    if (apptest::object(dump, name).at("active").get<bool>()) active.push_back(name);
  return active;
}

nlohmann::json run(const apptest::Scratch& scratch, int frames, const std::string& name,
                   const std::vector<std::string>& extra = {}) {
  const std::string file = (scratch / (name + ".json")).string();
  std::vector<std::string> args = {
      "--scene", "arena",      "--assets", kGameAssets, "--frames", std::to_string(frames),
      "--input", kFightScript, "--dump",   file};
  args.insert(args.end(), extra.begin(), extra.end());
  const apptest::Outcome outcome = apptest::runBinary(args);
  EXPECT_EQ(outcome.status, 0) << outcome.err;
  return apptest::readJson(file);
}

TEST(ArenaScene, FifteenRealKillsBringAnotherLayout) {
  const apptest::Scratch scratch;
  const nlohmann::json start = run(scratch, 2, "start");
  const std::vector<std::string> first = activeLayouts(start);
  ASSERT_EQ(first.size(), 1u);
  EXPECT_EQ(apptest::object(start, "GoalText").at("text"), "Next arena at 15 kills");

  const nlohmann::json out = run(scratch, kFrames, "fight");
  const nlohmann::json& state = out.at("state");
  const int kills = state.at("Player.KillCount");
  EXPECT_GE(kills, 15);
  EXPECT_LT(kills, 65);
  // Every kill was an enemy's death, paid for as such, and the rifle was fired.
  EXPECT_EQ(state.at("Rank.KILLS"), kills);
  EXPECT_EQ(state.at("Player.Money"), 5 * kills);
  const nlohmann::json rifle = apptest::object(out, "ArenaRifle");  // a copy: the loop holds it
  for (const nlohmann::json& c : rifle.at("components"))
    if (c.at("type") == "Gun") {
      EXPECT_LT(c.at("ammo"), 1000 - kills);
    }

  // The switch: another single layout, the next goal shown, the hand emptied by it.
  const std::vector<std::string> now = activeLayouts(out);
  ASSERT_EQ(now.size(), 1u);
  EXPECT_NE(now, first);
  EXPECT_EQ(apptest::object(out, "GoalText").at("text"), "Next arena at 65 kills");
  EXPECT_TRUE(state.at("Player.GameObjectOnHand").is_null());
  // The first barrier opened at 10 kills, the second waits for 40.
  EXPECT_TRUE(apptest::object(out, "NorthBarrier").is_null());
  EXPECT_FALSE(apptest::object(out, "SouthBarrier").is_null());

  EXPECT_EQ(apptest::logTexts(out, "error"), std::vector<std::string>{});
  EXPECT_EQ(apptest::logTexts(out, "warning"), std::vector<std::string>{});
}

// A run is the same run whatever else the process allocates on the way: writing the trace must
// not move a single body. (A freed bullet once stayed in its shooter's ignore list by address,
// and whatever the allocator put there next passed through the shooter.)
TEST(ArenaScene, TheTraceDoesNotChangeTheFight) {
  const apptest::Scratch scratch;
  constexpr int kFightFrames = 3000;  // a dozen bullets fired and freed, the first kills made
  const nlohmann::json plain = run(scratch, kFightFrames, "plain");
  const nlohmann::json traced =
      run(scratch, kFightFrames, "traced", {"--trace", (scratch / "trace.jsonl").string()});
  ASSERT_EQ(plain.at("objects").size(), traced.at("objects").size());
  for (std::size_t i = 0; i < plain.at("objects").size(); ++i) {
    const nlohmann::json& a = plain.at("objects")[i];
    const nlohmann::json& b = traced.at("objects")[i];
    ASSERT_EQ(a.at("name"), b.at("name")) << i;
    EXPECT_EQ(a.at("position"), b.at("position")) << a.at("name");
    EXPECT_EQ(a.at("rotation"), b.at("rotation")) << a.at("name");
  }
  EXPECT_EQ(plain.at("state"), traced.at("state"));
}

}  // namespace
