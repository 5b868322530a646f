// Watching a recording in the game's window (tarnquil --replay): it is paced by the run's game
// time, not its real time, it quits at the end, it leaves the player's data folder as it was,
// and a bad recording is refused in one line.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/store/SettingsStore.h"

#include "AppTestSupport.h"

namespace {

using apptest::Outcome;
using apptest::Scratch;

std::vector<char> fileBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The number after `before` in `text`.
double numberAfter(const std::string& text, const std::string& before) {
  const std::size_t at = text.find(before);
  if (at == std::string::npos) return -1;
  return std::strtod(text.c_str() + at + before.size(), nullptr);
}

// Walks for a second, then stands: slow time sinks to a tenth.
constexpr const char* kWalkThenStand =
    R"([ { "frame": 1, "hold": ["Vertical"] }, { "frame": 60, "release": ["Vertical"] } ])";
constexpr int kFrames = 300;
constexpr double kDt = 1.0 / 60.0;  // 5 s of real time

// A recording of scene 1 made by tarnquil-sim, and the game seconds its frames ran for.
struct Made {
  std::filesystem::path file;
  double gameSeconds = 0;
};

Made record(const Scratch& scratch) {
  Made made;
  made.file = scratch / "walk.tqreplay";
  const auto trace = scratch / "walk.jsonl";
  const Outcome run = apptest::runBinary(
      {"--scene", "1", "--frames", std::to_string(kFrames), "--dt", "0.016666666666666666",
       "--input", scratch.write("walk.json", kWalkThenStand).string(), "--record",
       made.file.string(), "--trace", trace.string()});
  EXPECT_EQ(run.status, 0) << run.err;
  for (const nlohmann::json& line : apptest::readJsonLines(trace))
    made.gameSeconds += line.at("frameTime").get<double>();
  return made;
}

TEST(ReplayWindow, LastsTheRunsGameTimeAndLeavesTheDataFolderAlone) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no X display (scripts/test provides one)";
  const Scratch scratch;
  const Made made = record(scratch);
  // Slow time: far less game time than the run's real 2.5 s.
  ASSERT_GT(made.gameSeconds, 0.5);
  ASSERT_LT(made.gameSeconds, 2.5);

  const auto folder = scratch / "data" / "tarnquil";
  std::filesystem::create_directories(folder);
  {
    engine::SettingsStore store(folder / "settings.db");
    store.writeInt("RANK", 4);
    store.writeInt("Kills", 17);
  }
  const std::vector<char> before = fileBytes(folder / "settings.db");

  // --seconds far past the end: the replay ends the program itself.
  const Outcome run = apptest::runProgram(
      TARNQUIL_GAME_PATH,
      {"--replay", made.file.string(), "--windowed", "160x120", "--seconds", "60"},
      apptest::scratchHome(scratch));
  ASSERT_EQ(run.status, 0) << run.out << run.err;
  const std::string watched =
      made.file.string() + ": watched " + std::to_string(kFrames) + " frames, ";
  ASSERT_NE(run.out.find(watched), std::string::npos) << run.out << run.err;
  // It agreed with the recorded state all the way; the times are written to 6 digits.
  EXPECT_EQ(run.err.find("diverged"), std::string::npos) << run.err;
  const double game = numberAfter(run.out, watched);
  const double real = numberAfter(run.out, "s of game time, in ");
  EXPECT_NEAR(game, made.gameSeconds, 1e-4) << run.out;
  // Within one displayed frame of the game time, never ahead of it: the frame that shows the
  // end comes at most one displayed frame after the end was due.
  const double frame = numberAfter(run.out, "displayed frames at most ");
  EXPECT_GT(frame, 0.0) << run.out;
  EXPECT_GE(real, made.gameSeconds - 1e-4) << run.out;
  EXPECT_LE(real, made.gameSeconds + frame) << run.out;
  EXPECT_LT(real, 0.6 * kFrames * kDt) << run.out;  // far from the run's real time

  EXPECT_EQ(fileBytes(folder / "settings.db"), before);
  EXPECT_FALSE(std::filesystem::exists(folder / "replays"));
}

TEST(ReplayWindow, ABadRecordingIsRefusedInOneLine) {
  const Scratch scratch;
  const auto bad = scratch.write("bad.tqreplay", "not a recording at all");
  // Refused before a window opens: no display is needed to say so.
  const Outcome run = apptest::runProgram(TARNQUIL_GAME_PATH, {"--replay", bad.string()},
                                          apptest::scratchHome(scratch));
  EXPECT_EQ(run.status, 2);
  ASSERT_EQ(run.errLines().size(), 1u) << run.err;
  EXPECT_TRUE(run.err.starts_with("tarnquil: " + bad.string() + ": ")) << run.err;
  // What the recording decides cannot also be given.
  const Outcome scene =
      apptest::runProgram(TARNQUIL_GAME_PATH, {"--replay", bad.string(), "--scene", "1"});
  EXPECT_EQ(scene.status, 2);
  EXPECT_EQ(scene.errLines().size(), 1u) << scene.err;
}

// The keys that steer the watching: space pauses (the run lasts the pause longer) and the right
// arrow steps; what else the window is given — walking, looking — never reaches the game, which
// keeps to the recorded state. Escape leaves before the end (pressed, not released: the window
// is gone by then).
TEST(ReplayWindow, SpacePausesEscapeLeavesAndNoOtherInputReachesTheGame) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no X display (scripts/test provides one)";
  const Scratch scratch;
  const Made made = record(scratch);
  const std::string start = R"(
    "$0" --replay "$1" --windowed 320x240 --seconds 60 --screenshot-at "0.05:$2/started.png" &
    game=$!
    wait_for "$2/started.png"
    xdotool search --sync --pid $game --name '^Tarnquil$' windowfocus --sync )";
  const Outcome paused =
      apptest::runOnOwnDisplay(193, 640, 480, start + R"(key space \
      keydown w mousemove_relative --sync -- 80 20 sleep 1.5 key Right Right Right sleep 0.2 \
      key space sleep 0.3 mousemove_relative --sync -- -60 10 keyup w
    wait $game
  )",
                               {TARNQUIL_GAME_PATH, made.file.string(), scratch.path().string()},
                               apptest::scratchHome(scratch));
  ASSERT_EQ(paused.status, 0) << paused.out << paused.err;
  const std::string watched =
      made.file.string() + ": watched " + std::to_string(kFrames) + " frames, ";
  ASSERT_NE(paused.out.find(watched), std::string::npos) << paused.out << paused.err;
  EXPECT_EQ(paused.err.find("diverged"), std::string::npos) << paused.err;
  EXPECT_GT(numberAfter(paused.out, "s of game time, in "), made.gameSeconds + 1.0) << paused.out;

  std::filesystem::remove(scratch / "started.png");
  const Outcome left =
      apptest::runOnOwnDisplay(193, 640, 480, start + R"(key space keydown Escape
    wait $game
  )",
                               {TARNQUIL_GAME_PATH, made.file.string(), scratch.path().string()},
                               apptest::scratchHome(scratch));
  EXPECT_EQ(left.status, 0) << left.out << left.err;
  EXPECT_EQ(left.out.find("watched"), std::string::npos) << left.out;
}

// A recording cut short plays up to its last whole frame and says where it ends.
TEST(ReplayWindow, ACutRecordingPlaysToItsLastWholeFrame) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no X display (scripts/test provides one)";
  const Scratch scratch;
  const Made made = record(scratch);
  std::vector<char> bytes = fileBytes(made.file);
  bytes.resize(bytes.size() - 200);
  const auto cut = scratch / "cut.tqreplay";
  std::ofstream(cut, std::ios::binary)
      .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  const Outcome run = apptest::runProgram(
      TARNQUIL_GAME_PATH, {"--replay", cut.string(), "--windowed", "160x120", "--seconds", "60"},
      apptest::scratchHome(scratch));
  ASSERT_EQ(run.status, 0) << run.out << run.err;
  const double frames = numberAfter(run.out, ": cut short: it ends at frame ");
  EXPECT_GT(frames, 100) << run.out;
  EXPECT_LT(frames, kFrames) << run.out;
  EXPECT_NE(run.out.find(": watched " + std::to_string(static_cast<int>(frames)) + " frames, "),
            std::string::npos)
      << run.out;
}

}  // namespace
