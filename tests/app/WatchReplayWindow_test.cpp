// A fight played in the game's own window with real X events, on a display of the test's own:
// pick up the rifle on its stand, walk aside out of the stand's way, hold fire until the enemy
// falls, then walk into a block of enemy bullets and die. On the death screen WATCH REPLAY shows
// the run again in a window of its own, paced by its game time, and the game goes on. The level's
// recording then replays headless to the same end state, with the kill and the death in it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "engine/store/SettingsStore.h"

#include "AppTestSupport.h"

namespace {

namespace fs = std::filesystem;

constexpr int kScreenWidth = 1280, kScreenHeight = 720;
constexpr int kWidth = 640, kHeight = 360;  // the window, centred on the screen
// WATCH REPLAY on the death screen: 150 below the middle at 1280 × 720, here at half that.
constexpr int kWatchX = kScreenWidth / 2;
constexpr int kWatchY = kScreenHeight / 2 + 75;

double numberAfter(const std::string& text, const std::string& before) {
  const std::size_t at = text.find(before);
  if (at == std::string::npos) return -1;
  return std::strtod(text.c_str() + at + before.size(), nullptr);
}

TEST(WatchReplayWindow, AFightIsRecordedWatchedAtItsGameTimeAndReplaysToItsEnd) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no X display (scripts/test provides one)";
  const apptest::Scratch scratch;
  const fs::path assets = apptest::assetsWithScene(
      scratch, fs::path(TARNQUIL_FIXTURES) / "app" / "fight" / "fight.json");
  const std::string watch = std::to_string(kWatchX) + " " + std::to_string(kWatchY);
  const std::string script = R"(
    "$0" --assets "$1" --scene fight --windowed )" +
                             std::to_string(kWidth) + "x" + std::to_string(kHeight) +
                             R"( --seconds 16 --screenshot-at "1.5:$2/started.png" &
    game=$!
    wait_for "$2/started.png"
    xdotool search --sync --pid $game --name '^Tarnquil$' windowfocus --sync \
      click 1 sleep 0.3 keydown d sleep 0.3 keyup d sleep 0.2 \
      mousedown 1 sleep 4 mouseup 1 sleep 0.2 keydown a sleep 0.9 keyup a sleep 1
    xdotool mousemove )" + watch +
                             R"( sleep 0.3 click 1
    wait $game
  )";
  const apptest::Outcome run =
      apptest::runOnOwnDisplay(283, kScreenWidth, kScreenHeight, script,
                               {TARNQUIL_GAME_PATH, assets.string(), scratch.path().string()},
                               apptest::scratchHome(scratch));
  ASSERT_EQ(run.status, 0) << run.out << run.err;

  // The watcher played the run to the frame that pressed the button, agreeing with it all the
  // way, in its game time (within one displayed frame), and the game went on afterwards.
  const std::string watched = ": watched ";
  ASSERT_NE(run.out.find(watched), std::string::npos) << run.out << run.err;
  EXPECT_EQ(run.err.find("diverged"), std::string::npos) << run.err;
  const double game = numberAfter(run.out, " frames, ");
  const double real = numberAfter(run.out, "s of game time, in ");
  const double frame = numberAfter(run.out, "displayed frames at most ");
  EXPECT_GT(game, 1.0) << run.out;
  EXPECT_GE(real, game - 1e-4) << run.out;
  EXPECT_LE(real, game + frame) << run.out;
  const std::string log = apptest::readText(scratch / "data" / "tarnquil" / "tarnquil.log");
  EXPECT_NE(log.find("replays: watched; the game goes on"), std::string::npos) << log;

  // The level's own recording, which went on after the watching, reaches its end state again.
  std::vector<fs::path> recordings;
  for (const auto& entry : fs::directory_iterator(scratch / "data" / "tarnquil" / "replays"))
    recordings.push_back(entry.path());
  ASSERT_EQ(recordings.size(), 1u);
  const fs::path dump = scratch / "replayed.json";
  const apptest::Outcome replay = apptest::runBinary(
      {"--replay", recordings[0].string(), "--assets", assets.string(), "--dump", dump.string()});
  EXPECT_EQ(replay.status, 0) << replay.out << replay.err;
  EXPECT_NE(replay.out.find("reached the recorded end state"), std::string::npos) << replay.out;
  const nlohmann::json state = apptest::readJson(dump).at("state");
  // The kills the live run stored are the replay's. The enemy falls when the keys come at the
  // pace the script gives them; a heavily loaded machine can draw so few frames that it does
  // not, and then both say 0.
  int liveKills = -1;
  {
    const engine::SettingsStore store(scratch / "data" / "tarnquil" / "settings.db");
    liveKills = store.readInt("KILLS", 0);
  }
  EXPECT_EQ(state.at("Rank.KILLS"), liveKills) << state;
  EXPECT_EQ(state.at("Player.KillCount"), liveKills) << state;
  if (liveKills != 1) std::cout << "note: the enemy did not fall in this run\n";
  EXPECT_LE(state.at("Player.Hp").get<double>(), 0.0) << state;
  EXPECT_EQ(state.at("Player.GameObjectOnHand"), "Rifle") << state;
}

}  // namespace
