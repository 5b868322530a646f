// Slow time as tarnquil-sim's trace shows it, on the game's player fixture: the real binary runs
// the scene with and without movement input, and each trace line's timeScale is the scale that
// frame ran at — the one the player left at the end of the frame before.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "AppTestSupport.h"

namespace {

const std::filesystem::path kGameAssets = std::filesystem::path(TARNQUIL_FIXTURES) / "game";

std::vector<double> traceScales(const apptest::Scratch& scratch,
                                const std::vector<std::string>& extra) {
  std::vector<std::string> args = {"--scene",  "player",
                                   "--assets", kGameAssets.string(),
                                   "--frames", "30",
                                   "--trace",  (scratch / "t.jsonl").string(),
                                   "--dump",   (scratch / "out.json").string()};
  args.insert(args.end(), extra.begin(), extra.end());
  const apptest::Outcome run = apptest::runBinary(args);
  EXPECT_EQ(run.status, 0) << run.err;
  std::vector<double> scales;
  for (const nlohmann::json& line : apptest::readJsonLines(scratch / "t.jsonl")) {
    EXPECT_EQ(line.at("state").at("Player.Hp"), 100);
    scales.push_back(line.at("timeScale").get<double>());
  }
  return scales;
}

// Frame 1 runs at 1 and frame n + 1 at what frame n left: 1 − 0.04 n down to 0.12 (n = 22),
// then 0.08 for one frame, then 0.1.
TEST(PlayerSlowTime, TraceWithoutInputSinksToATenth) {
  const apptest::Scratch scratch;
  const std::vector<double> scales = traceScales(scratch, {});
  ASSERT_EQ(scales.size(), 30u);
  EXPECT_EQ(scales[0], 1.0);
  for (int n = 1; n <= 22; ++n)
    EXPECT_NEAR(scales[n], 1.0 - 0.04 * n, 1e-5) << "trace line " << n + 1;
  EXPECT_NEAR(scales[23], 0.08, 1e-5) << "trace line 24";
  for (int line = 25; line <= 30; ++line)
    EXPECT_NEAR(scales[line - 1], 0.1, 1e-7) << "trace line " << line;
  EXPECT_NEAR(apptest::readJson(scratch / "out.json").at("timeScale").get<double>(), 0.1, 1e-7);
}

// Walking forward from the first frame on: the controller's physics step reads the axis in
// every frame's steps from the first on, so every frame ends at 0.96.
TEST(PlayerSlowTime, TraceWhileWalkingStaysAtNormalSpeedLessOneStep) {
  const apptest::Scratch scratch;
  const auto script =
      scratch.write("walk.json", R"([ { "frame": 1, "axis": { "Vertical": 1 } } ])");
  const std::vector<double> scales = traceScales(scratch, {"--input", script.string()});
  ASSERT_EQ(scales.size(), 30u);
  EXPECT_EQ(scales[0], 1.0);
  for (int line = 2; line <= 30; ++line)
    EXPECT_NEAR(scales[line - 1], 0.96, 1e-6) << "trace line " << line;
}

}  // namespace
