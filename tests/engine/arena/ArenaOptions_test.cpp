// bench-Arena's size options: the command line, the line it prints, and a scenario of another
// size that has the agents, the volleys and the pool it was asked for.
#include "ArenaOptions.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/json/JsonDocument.h"

#include "ArenaScenario.h"

namespace {

// Checks the command-line parser, the JSON result line and a scene built at a size other than the
// default. The parsing tests go through this helper, which takes the argument list by value and
// puts a program name in front, so parseOptions sees what main would be given, with the options
// starting at index 1. Parsed values land in the caller's Options and the text of a refusal in the
// caller's string, so a test can check either.
bool parse(std::vector<const char*> args, arena::Options& options, std::string& error) {
  args.insert(args.begin(), "bench-Arena");
  return arena::parseOptions(static_cast<int>(args.size()), args.data(), options, error);
}

TEST(ArenaOptions, ReadsTheSizeAndSkipsWhatItDoesNotKnow) {
  arena::Options options;
  std::string error;
  ASSERT_TRUE(parse({}, options, error)) << error;
  EXPECT_EQ(options.scale.agents, 25);
  EXPECT_EQ(options.scale.pellets, 7);
  // The expected pools are eight volleys deep: 8 x 7 = 56 here, 8 x 112 = 896 below and 8 x 3 = 24
  // in the scenario test. The agent count does not enter into them.
  EXPECT_EQ(options.scale.bulletPool(), 56);
  EXPECT_EQ(options.frames, 12000);
  EXPECT_EQ(options.variant, "");

  // The unknown argument stands first: it must be passed over without an error and without
  // swallowing the --agents that follows it.
  ASSERT_TRUE(parse({"--benchmark_filter=x", "--agents", "400", "--pellets", "112", "--variant",
                     "slow", "--frames", "30"},
                    options, error))
      << error;
  EXPECT_EQ(options.scale.agents, 400);
  EXPECT_EQ(options.scale.pellets, 112);
  EXPECT_EQ(options.scale.bulletPool(), 896);
  EXPECT_EQ(options.variant, "slow");
  EXPECT_EQ(options.frames, 30);
}

TEST(ArenaOptions, RefusesBadValuesByName) {
  const struct {
    std::vector<const char*> args;
    const char* message;
  } cases[] = {
      {{"--agents"}, "--agents needs a value"},
      {{"--agents", "0"}, "--agents takes a whole number from 1 to 4096, not \"0\""},
      {{"--agents", "5000"}, "--agents takes a whole number from 1 to 4096, not \"5000\""},
      {{"--pellets", "7x"}, "--pellets takes a whole number from 1 to 1000, not \"7x\""},
      {{"--pellets", ""}, "--pellets takes a whole number from 1 to 1000, not \"\""},
      {{"--frames", "-3"}, "--frames takes a whole number from 1 to"},
      {{"--variant", "fast"}, "--variant is normal or slow, not \"fast\""},
  };
  for (const auto& c : cases) {
    arena::Options options;
    std::string error;
    EXPECT_FALSE(parse(c.args, options, error)) << c.message;
    // rfind from position 0 can match at the front alone, so this is a starts-with test. It lets
    // the --frames row leave out its upper limit and still pass.
    EXPECT_EQ(error.rfind(c.message, 0), 0u) << error;
  }
}

TEST(ArenaOptions, TheLineIsJsonWithTheSize) {
  arena::Figures figures;
  figures.medianUs = 83.14;
  figures.avgUs = 70.46;
  arena::Counts counts;
  counts.volleys = 334;
  // 83.14 has to round down to 83.1 and 70.46 up to 70.5; merely cutting digits off would give
  // 70.4 and fail.
  const std::string line = arena::resultLine("normal", 12000, {400, 28}, figures, counts);
  const engine::json::Document document = engine::json::parse(line);
  ASSERT_TRUE(document.ok()) << line;
  const engine::json::Value& root = document.root();
  const struct {
    const char* key;
    double value;
  } fields[] = {{"frames", 12000},   {"agents", 400},  {"pellets", 28},
                {"median_us", 83.1}, {"avg_us", 70.5}, {"volleys", 334}};
  for (const auto& field : fields) {
    const engine::json::Value* value = root.find(field.key);
    // Ends the test when a field is absent or not a number, because the next check reads through
    // the pointer.
    ASSERT_TRUE(value && value->isNumber()) << field.key << " in " << line;
    EXPECT_DOUBLE_EQ(value->asNumber(), field.value) << field.key;
  }
  ASSERT_TRUE(root.find("variant"));
  EXPECT_EQ(root.find("variant")->asString(), "normal");
}

// Another size changes how many agents walk and how many spheres a volley fires; the first
// volley leaves at once, and nothing else is in the air then.
TEST(ArenaOptions, TheScenarioTakesItsSize) {
  arena::Arena scene(1.0f, {40, 3});
  EXPECT_EQ(scene.driver().agents.size(), 40u);
  EXPECT_EQ(scene.driver().bullets.size(), 24u);
  scene.runFrame();
  EXPECT_EQ(scene.counts().volleys, 1);
  EXPECT_EQ(scene.counts().bulletsAlive, 3);
  // 600 frames are 5 s of game time at scale 1, enough for three-sphere volleys to score hits
  // while the pool of 24 still never has to take back a flying sphere.
  for (int i = 0; i < 600; ++i) scene.runFrame();
  const arena::Counts c = scene.counts();
  EXPECT_GT(c.hits, 0);
  EXPECT_EQ(c.recycled, 0);
  EXPECT_LE(c.bulletsAlive, 24);
}

}  // namespace
