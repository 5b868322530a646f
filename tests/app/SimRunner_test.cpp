// The runner in-process, with test-only component kinds and a stand-in widget service: what
// "call", "click" and "slider" do at run time, what the dump says about components and the
// store, and that the seed decides the run.
#include "app/SimRunner.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/platform/Log.h"
#include "host/Time.h"

#include "AppTestSupport.h"
#include "TestKinds.h"

namespace {

using apptest::Scratch;

class SimRunnerTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { apptest::registerTestKinds(); }

  // Runs `scene` in-process with the script text, returning the dump.
  nlohmann::json run(const std::string& scene, const std::string& script,
                     std::vector<std::string> extra = {}) {
    std::vector<std::string> args = {"--scene",  scene,
                                     "--assets", apptest::kAssets.string(),
                                     "--dump",   (scratch_ / "out.json").string()};
    if (!script.empty())
      args.insert(args.end(), {"--input", scratch_.write("s.json", script).string()});
    args.insert(args.end(), extra.begin(), extra.end());
    const apptest::Outcome outcome = apptest::runInProcess(args);
    EXPECT_EQ(outcome.status, 0) << outcome.err;
    return apptest::readJson(scratch_ / "out.json");
  }

  Scratch scratch_;
};

TEST_F(SimRunnerTest, CallRunsTheHandlerAndMissesAreWarnings) {
  const nlohmann::json dump = run("counter", R"([
    {"frame": 1, "call": {"object": "Box", "component": "Counter", "method": "add", "args": [2]}},
    {"frame": 2, "call": {"object": "Box", "component": "Counter", "method": "boom"}},
    {"frame": 3, "call": {"object": "Box", "component": "Counter", "method": "add", "args": [3]}},
    {"frame": 3, "call": {"object": "Box", "component": "Counter", "method": "say",
                          "args": ["hi", 1.5, true]}},
    {"frame": 4, "call": {"object": "Ghost", "component": "Counter", "method": "add", "args": [1]}},
    {"frame": 5, "call": {"object": "Plain", "component": "Counter", "method": "add", "args": [1]}},
    {"frame": 6, "call": {"object": "Stored", "component": "Counter", "method": "add", "args": [1]}}
  ])",
                                  {"--frames", "10"});

  // The throwing call ended only itself: the calls after it still ran.
  const nlohmann::json box = apptest::object(dump, "Box").at("components").at(0);
  EXPECT_EQ(box.at("type"), "Counter");
  EXPECT_EQ(box.at("hits"), 5);
  EXPECT_EQ(box.at("said"), "hi 1.500000!");
  EXPECT_EQ(apptest::object(dump, "Stored").at("components").at(0).at("hits"), 0);

  const auto errors = apptest::logTexts(dump, "error");
  ASSERT_EQ(errors.size(), 1u);
  for (const char* part : {"Box", "Counter", "call", "the counter broke"})
    EXPECT_NE(errors[0].find(part), std::string::npos) << errors[0];

  const std::string script = (scratch_ / "s.json").string();
  const std::vector<std::string> warnings = {
      "frame 4: call Counter.add on \"Ghost\": no active object has that name (" + script + ":7:5)",
      "frame 5: call Counter.add on \"Plain\": the object has no Counter component (" + script +
          ":8:5)",
      // An inactive object is not found, as for the game's own find by name.
      "frame 6: call Counter.add on \"Stored\": no active object has that name (" + script +
          ":9:5)",
  };
  EXPECT_EQ(apptest::logTexts(dump, "warning"), warnings);
}

// Stands in for the widget service: owns the widgets "Button" and "Volume" and labels them.
class FakeWidgets : public engine::Service {
 public:
  bool scriptClick(host::Object object) override {
    if (object.name() != "Button") return false;
    clicks.push_back(host::time::frameCount());
    return true;
  }
  bool scriptSlider(host::Object object, float value) override {
    if (object.name() != "Volume") return false;
    sliders.push_back(value);
    return true;
  }
  void describe(host::Object object, nlohmann::json& entry) override {
    if (object.name() == "Button") entry["text"] = "Play";
  }
  std::vector<long> clicks;
  std::vector<float> sliders;
};

TEST_F(SimRunnerTest, ClickAndSliderGoToTheServiceThatOwnsTheWidget) {
  engine::Log::instance().setEcho(false);
  FakeWidgets widgets;  // outlives the runner's engine
  app::RunConfig config;
  config.scene = "widgets";
  config.assets = apptest::kAssets;
  config.input = scratch_.write("s.json", R"([
    {"frame": 2, "click": "Button", "slider": {"object": "Volume", "value": 0.25}},
    {"frame": 3, "click": "Nobody"},
    {"frame": 3, "click": "Plain", "slider": {"object": "Button", "value": 1}},
    {"frame": 4, "click": "Button"}
  ])");
  config.dump = scratch_ / "out.json";
  std::ostringstream messages;
  {
    app::SimRunner runner(config, messages);
    ASSERT_EQ(runner.start(), 0) << messages.str();
    runner.engine().addService(&widgets);
    for (int i = 0; i < 5; ++i) ASSERT_EQ(runner.frame(1.0 / 120), 0);
    ASSERT_EQ(runner.finish(), 0);
  }
  engine::Log::instance().setEcho(true);

  EXPECT_EQ(widgets.clicks, (std::vector<long>{2, 4}));
  EXPECT_EQ(widgets.sliders, std::vector<float>{0.25f});
  const nlohmann::json dump = apptest::readJson(scratch_ / "out.json");
  EXPECT_EQ(apptest::object(dump, "Button").at("text"), "Play");
  EXPECT_FALSE(apptest::object(dump, "Plain").contains("text"));
  const std::string script = config.input.string();
  EXPECT_EQ(
      apptest::logTexts(dump, "warning"),
      (std::vector<std::string>{
          "frame 3: click on \"Nobody\": no active object has that name (" + script + ":3:5)",
          "frame 3: click on \"Plain\": it has no widget that takes clicks (" + script + ":4:5)",
          "frame 3: slider on \"Button\": it has no slider (" + script + ":4:5)"}));
}

TEST_F(SimRunnerTest, ClickAndSliderReachRealWidgetsByName) {
  // Play adds 2; the slider's change passes its new value to add (3, clamped to the range,
  // is 1); setting the same value again and clicking the locked button add nothing.
  const nlohmann::json dump = run("menu", R"([
    {"frame": 2, "click": "Play"},
    {"frame": 3, "slider": {"object": "Volume", "value": 3}},
    {"frame": 4, "click": "Locked", "slider": {"object": "Volume", "value": 1}}
  ])",
                                  {"--frames", "5"});
  const nlohmann::json box = apptest::object(dump, "Box").at("components").at(0);
  EXPECT_EQ(box.at("hits"), 3);
  const nlohmann::json volume = apptest::object(dump, "Volume").at("components");
  bool found = false;
  for (const auto& c : volume)
    if (c.at("type") == "Slider") {
      EXPECT_EQ(c.at("value"), 1.0);
      found = true;
    }
  EXPECT_TRUE(found);
  EXPECT_EQ(apptest::object(dump, "Caption").at("text"), "<#000000>PLAY");
  EXPECT_EQ(apptest::logTexts(dump, "warning"), std::vector<std::string>{});
}

TEST_F(SimRunnerTest, StoreKeepsValueTypesAndAStoreFileOutlivesTheRun) {
  const std::string store = (scratch_ / "settings.db").string();
  const nlohmann::json first = run("counter", R"([
    {"frame": 1, "call": {"object": "Box", "component": "Counter", "method": "remember",
                          "args": [7, 0.1]}}
  ])",
                                   {"--frames", "2", "--store", store});
  const nlohmann::json expected = {{"counter.whole", 7}, {"counter.real", 0.1}};
  EXPECT_EQ(first.at("store"), expected);
  EXPECT_TRUE(first.at("store").at("counter.whole").is_number_integer());
  EXPECT_TRUE(first.at("store").at("counter.real").is_number_float());

  const nlohmann::json second = run("counter", "", {"--frames", "1", "--store", store});
  EXPECT_EQ(second.at("store"), expected);
  // Without --store every run starts empty.
  EXPECT_EQ(run("counter", "", {"--frames", "1"}).at("store"), nlohmann::json::object());
}

// The runner's wall clock starts at a fixed moment and runs with the run's own real seconds, so
// runs repeat and a minute of wall time is a minute of frames however fast they run.
TEST_F(SimRunnerTest, TheWallClockRunsWithTheRunsRealSeconds) {
  for (int repeat = 0; repeat < 2; ++repeat) {
    const nlohmann::json dump = run("probe", "", {"--frames", "250", "--dt", "0.02"});
    EXPECT_EQ(dump.at("state").at("Probe.wallSeconds"), 4);  // frame 250 starts at 4.98 s
  }
}

TEST_F(SimRunnerTest, TheSeedDecidesTheRun) {
  auto rolls = [&](const char* seed) {
    return run("dice", "", {"--frames", "8", "--seed", seed}).at("objects").at(0).at("components");
  };
  const nlohmann::json once = rolls("3");
  EXPECT_EQ(once.at(0).at("rolls").size(), 5u);
  EXPECT_EQ(rolls("3"), once);
  EXPECT_NE(rolls("4"), once);
}

TEST_F(SimRunnerTest, TraceShowsTheScaleEachFrameRanAtAndTheDumpTheLastWritten) {
  const nlohmann::json dump =
      run("slower", "", {"--frames", "4", "--trace", (scratch_ / "t.jsonl").string()});
  const auto trace = apptest::readJsonLines(scratch_ / "t.jsonl");
  ASSERT_EQ(trace.size(), 4u);
  double scale = 1;  // halved by every frame, for the next one
  for (const nlohmann::json& line : trace) {
    EXPECT_EQ(line.at("timeScale"), scale) << line.dump();
    EXPECT_EQ(line.at("frameTime"), scale / 120) << line.dump();
    scale /= 2;
  }
  EXPECT_EQ(dump.at("timeScale"), scale);
}

TEST_F(SimRunnerTest, StepsAfterTheLastFrameAreReported) {
  const nlohmann::json dump = run("counter", R"([
    {"frame": 50, "call": {"object": "Box", "component": "Counter", "method": "add", "args": [1]}}
  ])",
                                  {"--frames", "10"});
  EXPECT_EQ(apptest::object(dump, "Box").at("components").at(0).at("hits"), 0);
  EXPECT_EQ(apptest::logTexts(dump, "warning"),
            std::vector<std::string>{
                "the input script has steps after the last frame (10); they never run"});
}

}  // namespace
