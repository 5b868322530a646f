// The way in as tarnquil-sim runs it: the splash scene as it ships leaves for the menu, and the
// cutscene scene as it ships plays a real clip (written by FFmpeg's command-line tool into the
// streaming folder of an assets folder of the test's own) and loads the level at its end or on a
// key, while a damaged or missing video leads on with one warning.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "AppTestSupport.h"

namespace {

namespace fs = std::filesystem;

const fs::path kGameAssets = TARNQUIL_SOURCE_ASSETS;

TEST(SceneFlow, TheSplashLeadsToTheMenu) {
  const apptest::Scratch scratch;
  const std::string dump = (scratch / "out.json").string();
  for (const auto& [frames, scene] : {std::pair{"230", "splash"}, std::pair{"245", "0"}}) {
    const apptest::Outcome run =
        apptest::runBinary({"--scene", "splash", "--assets", kGameAssets.string(), "--frames",
                            frames, "--dump", dump});
    ASSERT_EQ(run.status, 0) << run.err;
    const nlohmann::json out = apptest::readJson(dump);
    EXPECT_EQ(out.at("scene"), scene) << frames;
    EXPECT_EQ(apptest::logTexts(out, "warning"), std::vector<std::string>{}) << frames;
    EXPECT_EQ(apptest::logTexts(out, "error"), std::vector<std::string>{}) << frames;
  }
}

// The loading overlay in a small scene of its own: a body tagged "Player" falls into the doorway's
// trigger within its first second; from then on the overlay is up and game time stands still,
// until the runner's wall clock (which runs with the run's real seconds) is 1.5 minutes past
// the entry. At 30 frames a second the entry comes in the first second (frames 0 to 29).
TEST(SceneFlow, TheLoadingOverlayHoldsTimeForOneAndAHalfMinutesOfTheWallClock) {
  const apptest::Scratch scratch;
  const std::string dump = (scratch / "out.json").string();
  struct Case {
    const char* frames;
    bool shown;
  };
  for (const Case& c : {Case{"60", true}, Case{"2690", true}, Case{"2760", false}}) {
    const apptest::Outcome run =
        apptest::runBinary({"--scene", "loading", "--assets", apptest::kAssets.string(), "--dt",
                            "0.0333333", "--frames", c.frames, "--dump", dump});
    ASSERT_EQ(run.status, 0) << run.err;
    const nlohmann::json out = apptest::readJson(dump);
    EXPECT_EQ(apptest::object(out, "Loading").at("active"), c.shown) << c.frames;
    EXPECT_EQ(out.at("timeScale"), c.shown ? 0.0 : 1.0) << c.frames;
    // It stopped where it met the trigger (2 m high, the body 1.8 m), with time.
    EXPECT_LT(apptest::object(out, "Visitor").at("position")[1].get<double>(), 2.9) << c.frames;
    EXPECT_EQ(apptest::logTexts(out, "warning"), std::vector<std::string>{}) << c.frames;
  }
}

class Cutscene : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(scratch_ / "scenes");
    fs::create_directories(scratch_ / "streaming");
    // A generated/ of its own, so that the build's generated streaming folder is not searched;
    // it holds the one generated picture the scene shows.
    fs::create_directories(scratch_ / "generated" / "pictures");
    fs::copy_file(fs::path(TARNQUIL_GENERATED_ASSETS) / "pictures" / "black.png",
                  scratch_ / "generated" / "pictures" / "black.png");
    fs::copy_file(kGameAssets / "scenes" / "cutscene.json", scratch_ / "scenes" / "cutscene.json");
    scratch_.write("scenes/1.json", R"({ "objects": [ { "name": "Level" } ] })");
  }
  // A one-second clip; false when no encoder program can be run.
  bool writeClip() {
    const apptest::Outcome made = apptest::runProgram(
        "ffmpeg", {"-loglevel", "error", "-y", "-f", "lavfi", "-i", "color=c=red:s=64x48:d=1:r=10",
                   "-c:v", "mpeg4", (scratch_ / "streaming" / "cutscene.mp4").string()});
    return made.status == 0;
  }
  nlohmann::json run(int frames, const std::string& script = "") {
    std::vector<std::string> args = {"--scene",  "cutscene",
                                     "--assets", scratch_.path().string(),
                                     "--frames", std::to_string(frames),
                                     "--dump",   (scratch_ / "out.json").string()};
    if (!script.empty()) {
      args.push_back("--input");
      args.push_back(scratch_.write("input.json", script).string());
    }
    const apptest::Outcome outcome = apptest::runBinary(args);
    EXPECT_EQ(outcome.status, 0) << outcome.err;
    return apptest::readJson(scratch_ / "out.json");
  }
  apptest::Scratch scratch_;
};

// 120 frames are one second of real time at the runner's step.
TEST_F(Cutscene, TheVideoPlaysToItsEndOrUntilAKeyThenTheLevelLoads) {
  if (!writeClip()) GTEST_SKIP() << "no ffmpeg program to write a clip with";
  const nlohmann::json playing = run(100);
  EXPECT_EQ(playing.at("scene"), "cutscene");
  EXPECT_EQ(apptest::logTexts(playing, "warning"), std::vector<std::string>{});
  EXPECT_EQ(run(160).at("scene"), "1");

  const nlohmann::json skipped = run(40, R"([ { "frame": 30, "keys": { "down": ["Space"] } } ])");
  EXPECT_EQ(skipped.at("scene"), "1");
}

// The game's own intro video, which the build makes into its generated streaming folder: the
// cutscene as it ships finds it there, shows it for its whole 14 seconds and then leads on.
TEST(SceneFlow, TheIntroVideoPlaysThroughTheCutsceneToItsEnd) {
  if (!fs::exists(fs::path(TARNQUIL_GENERATED_ASSETS) / "streaming" / "cutscene.mp4"))
    GTEST_SKIP() << "the build could not make the intro video here (no display)";
  const apptest::Scratch scratch;
  const std::string dump = (scratch / "out.json").string();
  for (const auto& [frames, scene] : {std::pair{"1620", "cutscene"}, std::pair{"1740", "1"}}) {
    const apptest::Outcome run =
        apptest::runBinary({"--scene", "cutscene", "--assets", kGameAssets.string(), "--frames",
                            frames, "--dump", dump});
    ASSERT_EQ(run.status, 0) << run.err;
    const nlohmann::json out = apptest::readJson(dump);
    EXPECT_EQ(out.at("scene"), scene) << frames;
    EXPECT_EQ(apptest::logTexts(out, "warning"), std::vector<std::string>{}) << frames;
  }
}

TEST_F(Cutscene, ADamagedOrMissingVideoLeadsOnWithOneWarning) {
  for (const bool damaged : {true, false}) {
    if (damaged)
      scratch_.write("streaming/cutscene.mp4", "not a video at all");
    else
      fs::remove(scratch_ / "streaming" / "cutscene.mp4");
    const nlohmann::json out = run(5, R"([ { "frame": 3, "keys": { "down": ["Space"] } } ])");
    EXPECT_EQ(out.at("scene"), "1") << damaged;
    const std::vector<std::string> warnings = apptest::logTexts(out, "warning");
    ASSERT_EQ(warnings.size(), 1u) << damaged;
    EXPECT_NE(warnings[0].find("cutscene.mp4"), std::string::npos) << warnings[0];
  }
}

}  // namespace
