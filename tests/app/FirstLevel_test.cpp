// The game's first level as it ships (assets/scenes/1.json and its templates), run by the real
// tarnquil-sim with a committed script: the player stands still for a second, walks up to the
// rifle lying ahead, looks down at it, picks it up, raises the view toward the enemies coming
// down the path and holds fire. Every scene in the game's assets loads and runs cleanly.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/store/SettingsStore.h"

#include "AppTestSupport.h"

namespace {

const std::string kGameAssets = TARNQUIL_SOURCE_ASSETS;
const std::string kFightScript =
    (std::filesystem::path(TARNQUIL_FIXTURES) / "app" / "scripts" / "first-level-fight.json")
        .string();

// Script frames: standing still until 121, walking 121–144, holding fire from 480 on.
constexpr int kWalkFrom = 121, kWalkTo = 144, kFireFrom = 480, kFrames = 1200;

class FirstLevel : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    scratch_ = new apptest::Scratch();
    run_ = new apptest::Outcome(apptest::runBinary(
        {"--scene", "1", "--assets", kGameAssets, "--frames", std::to_string(kFrames), "--input",
         kFightScript, "--dump", (*scratch_ / "dump.json").string(), "--trace",
         (*scratch_ / "trace.jsonl").string()}));
  }
  static void TearDownTestSuite() {
    delete run_;
    delete scratch_;
  }
  void SetUp() override { ASSERT_EQ(run_->status, 0) << run_->err; }

  static nlohmann::json dump() { return apptest::readJson(*scratch_ / "dump.json"); }
  static std::vector<nlohmann::json> trace() {
    return apptest::readJsonLines(*scratch_ / "trace.jsonl");
  }

  static apptest::Scratch* scratch_;
  static apptest::Outcome* run_;
};

apptest::Scratch* FirstLevel::scratch_ = nullptr;
apptest::Outcome* FirstLevel::run_ = nullptr;

TEST_F(FirstLevel, TheRiflePaysForItsKills) {
  const nlohmann::json out = dump();
  const nlohmann::json& state = out.at("state");
  const int kills = state.at("Player.KillCount");
  EXPECT_GE(kills, 1);
  EXPECT_EQ(state.at("Player.Money"), 5 * kills);
  EXPECT_EQ(state.at("Rank.KILLS"), kills);
  // 50 experience a kill, or a new rank once 525 are gathered.
  EXPECT_TRUE(state.at("Rank.XP")[0] == 50.0 * kills || state.at("Rank.RANK") > 1) << state.dump();
  EXPECT_EQ(out.at("store").at("KILLS"), kills);
  EXPECT_EQ(out.at("store").at("XP"), state.at("Rank.XP")[0]);
  // The rifle was taken into the hand and the labels show the run.
  EXPECT_EQ(apptest::object(out, "KillCountText").at("text"), std::to_string(kills));
  EXPECT_EQ(apptest::object(out, "MoneyText").at("text"), std::to_string(5 * kills));
  EXPECT_EQ(state.at("Player.GameObjectOnHand"), "Rifle");
  EXPECT_NE(apptest::object(out, "AmmoText").at("text"), "40");
}

TEST_F(FirstLevel, TimeSinksWhileStandingAndComesBackWhileMovingOrFiring) {
  const std::vector<nlohmann::json> lines = trace();
  ASSERT_EQ(lines.size(), static_cast<std::size_t>(kFrames));
  auto scale = [&](int frame) { return lines.at(frame - 1).at("timeScale").get<double>(); };
  EXPECT_EQ(scale(1), 1.0);
  // Standing still: down by twice the physics step a frame, then held at a tenth.
  for (int frame = 2; frame <= 20; ++frame) EXPECT_LT(scale(frame), scale(frame - 1)) << frame;
  for (int frame = 30; frame < kWalkFrom; ++frame) EXPECT_NEAR(scale(frame), 0.1, 1e-6) << frame;
  // Walking: once the controller's next physics step has seen the axis, every frame runs at
  // normal speed less one step of the sinking (1 − 2 × 0.02).
  int normal = 0;
  for (int frame = kWalkFrom; frame <= kWalkTo + 1; ++frame)
    if (scale(frame) > 0.95) ++normal;
  EXPECT_GE(normal, 4);
  // Holding fire keeps the world at that speed; an enemy's shot lifts it to a full 1 for the
  // frame after.
  for (int frame = kFireFrom + 2; frame <= kFrames; ++frame)
    EXPECT_GE(scale(frame), 0.96 - 1e-5) << frame;
}

TEST_F(FirstLevel, LogsNoErrorsOrWarnings) {
  const nlohmann::json out = dump();
  EXPECT_EQ(apptest::logTexts(out, "error"), std::vector<std::string>{});
  EXPECT_EQ(apptest::logTexts(out, "warning"), std::vector<std::string>{});
}

// A player one kill short of the next rank: the fight's first kill shows the rank-up effect,
// which goes again three seconds later while the fight and its widgets carry on (a removed
// widget once stayed reachable by the pointer's hit test; the sanitizer build catches that).
TEST(FirstLevelRankUp, TheRankUpEffectComesAndGoesMidFight) {
  const apptest::Scratch scratch;
  const auto store = scratch / "settings.db";
  {
    engine::SettingsStore seeded(store);
    seeded.writeFloat("XP", 500.0f);
    seeded.writeInt("RANK", 1);
  }
  const apptest::Outcome run = apptest::runBinary(
      {"--scene", "1", "--assets", kGameAssets, "--frames", std::to_string(kFrames), "--input",
       kFightScript, "--store", store.string(), "--dump", (scratch / "dump.json").string()});
  ASSERT_EQ(run.status, 0) << run.err;
  const nlohmann::json out = apptest::readJson(scratch / "dump.json");
  EXPECT_GE(out.at("state").at("Player.KillCount"), 1);
  EXPECT_EQ(out.at("state").at("Rank.RANK"), 2);
  EXPECT_EQ(out.at("store").at("RANK"), 2);
  EXPECT_TRUE(apptest::object(out, "RankUp").is_null()) << "gone three seconds after the kill";
  EXPECT_EQ(apptest::logTexts(out, "error"), std::vector<std::string>{});
}

// The biggest mouse steps the input takes, in the level as it ships: the view whirls and comes
// to rest, finite, and the player walks off afterwards. A step beyond them is refused before
// the run with words that say so.
TEST(FirstLevelInput, AHugeMouseStepLeavesTheCameraFiniteAndThePlayerAbleToMove) {
  const apptest::Scratch scratch;
  const auto refused = scratch.write("refused.json", R"([{"frame": 30, "mouse": [3e38, 3e38]}])");
  const apptest::Outcome bad = apptest::runBinary(
      {"--scene", "1", "--assets", kGameAssets, "--frames", "10", "--input", refused.string()});
  EXPECT_EQ(bad.status, 2);
  EXPECT_EQ(bad.errLines(),
            std::vector<std::string>{refused.string() +
                                     ":1:26: dx is 3e+38; a frame's mouse motion in pixels is "
                                     "at most 1e+07 either way"});

  const auto script = scratch.write("huge.json", R"([
    {"frame": 30, "mouse": [1e7, 1e7]},
    {"frame": 31, "mouse": [-1e7, -1e7]},
    {"frame": 32, "axis": {"Mouse X": 1e6}},
    {"frame": 40, "axis": {"Mouse X": 0}},
    {"frame": 120, "axis": {"Vertical": 1}}
  ])");
  const auto dumped = [&](int frames) {
    const std::string file = (scratch / ("dump" + std::to_string(frames) + ".json")).string();
    const apptest::Outcome run =
        apptest::runBinary({"--scene", "1", "--assets", kGameAssets, "--frames",
                            std::to_string(frames), "--input", script.string(), "--dump", file});
    EXPECT_EQ(run.status, 0) << run.err;
    return apptest::readJson(file);
  };
  const auto finite = [](const nlohmann::json& position) {
    for (const nlohmann::json& v : position)
      if (!v.is_number() || !std::isfinite(v.get<double>())) return false;
    return position.size() == 3;
  };
  const nlohmann::json still = dumped(119), walked = dumped(240);
  for (const nlohmann::json* out : {&still, &walked}) {
    EXPECT_TRUE(finite(apptest::object(*out, "Camera").at("position")))
        << apptest::object(*out, "Camera").dump();
    EXPECT_EQ(apptest::logTexts(*out, "error"), std::vector<std::string>{});
  }
  const nlohmann::json from = apptest::object(still, "Player").at("position");
  const nlohmann::json to = apptest::object(walked, "Player").at("position");
  ASSERT_TRUE(finite(from) && finite(to)) << from << " " << to;
  EXPECT_GT(std::hypot(to[0].get<double>() - from[0].get<double>(),
                       to[2].get<double>() - from[2].get<double>()),
            1.0);
}

// Every scene of the game loads and runs a few seconds without a fault, so content that no
// other test plays is still checked: a template it names, a field, a handler, a picture.
TEST(GameScenes, EveryShippedSceneRunsCleanly) {
  int scenes = 0;
  for (const auto& entry : std::filesystem::directory_iterator(kGameAssets + "/scenes")) {
    if (entry.path().extension() != ".json") continue;
    ++scenes;
    const std::string name = entry.path().stem().string();
    const apptest::Scratch scratch;
    const apptest::Outcome run =
        apptest::runBinary({"--scene", name, "--assets", kGameAssets, "--frames", "240", "--dump",
                            (scratch / "dump.json").string()});
    ASSERT_EQ(run.status, 0) << name << ": " << run.err;
    const nlohmann::json out = apptest::readJson(scratch / "dump.json");
    EXPECT_EQ(apptest::logTexts(out, "error"), std::vector<std::string>{}) << name;
    std::vector<std::string> warnings = apptest::logTexts(out, "warning");
    // The intro video is made by a build step that goes without it where it cannot draw; the
    // cutscene then says once that it has no video, and moves on.
    if (name == "cutscene" &&
        !std::filesystem::exists(std::filesystem::path(TARNQUIL_GENERATED_ASSETS) / "streaming" /
                                 "cutscene.mp4"))
      std::erase_if(warnings, [](const std::string& w) {
        return w.find("cutscene.mp4") != std::string::npos;
      });
    EXPECT_EQ(warnings, std::vector<std::string>{}) << name;
  }
  EXPECT_GE(scenes, 2);
}

// A widget stretched over its parent keeps the default size delta (100 × 100) unless it names
// one, and then reaches 50 units beyond its parent on every side: a caption takes presses
// beside its button, a bar's fill covers what is around the bar. Shipped content names it.
TEST(GameScenes, StretchedWidgetsNameTheirSizeDelta) {
  std::vector<std::string> unsized;
  auto visit = [&](const nlohmann::json& object, const std::string& file, auto& self) -> void {
    for (const nlohmann::json& c : object.value("components", nlohmann::json::array())) {
      if (c.value("type", "") != "RectTransform" || c.contains("sizeDelta")) continue;
      const nlohmann::json middle = {0.5, 0.5};
      if (c.value("anchorMin", middle) != c.value("anchorMax", middle))
        unsized.push_back(file + ": " + object.value("name", "?"));
    }
    for (const nlohmann::json& child : object.value("children", nlohmann::json::array()))
      self(child, file, self);
  };
  for (const char* folder : {"/scenes", "/templates"})
    for (const auto& entry : std::filesystem::directory_iterator(kGameAssets + folder)) {
      if (entry.path().extension() != ".json") continue;
      const nlohmann::json file = apptest::readJson(entry.path());
      const std::string name = entry.path().filename().string();
      if (file.contains("objects"))
        for (const nlohmann::json& object : file.at("objects")) visit(object, name, visit);
      else
        visit(file, name, visit);
    }
  EXPECT_EQ(unsized, std::vector<std::string>{});
}

}  // namespace
