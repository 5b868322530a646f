// The game's main menu (assets/scenes/0.json) as it ships, run by the real tarnquil-sim: what a
// first run shows frame by frame, the clock and the volume label's rounding, and settings that
// reach the next level and the next start through the store.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/render/Display.h"
#include "engine/store/SettingsStore.h"

#include "AppTestSupport.h"

namespace {

const std::string kGameAssets = TARNQUIL_SOURCE_ASSETS;

// The entry of the first component of `type` on the dump's object `name`.
nlohmann::json component(const nlohmann::json& dump, const std::string& name,
                         const std::string& type) {
  const nlohmann::json object = apptest::object(dump, name);
  if (object.is_null()) return object;
  for (const nlohmann::json& c : object.at("components"))
    if (c.at("type") == type) return c;
  return nullptr;
}

std::string text(const nlohmann::json& dump, const std::string& name) {
  const nlohmann::json object = apptest::object(dump, name);
  return object.is_null() ? "(no object " + name + ")" : object.value("text", "(no text)");
}

class Menu : public testing::Test {
 protected:
  // Runs `scene` for `frames` frames with the script (a JSON array, or empty) and returns the
  // dump. `extra` goes on the command line, `environment` into the run's environment.
  nlohmann::json run(const std::string& scene, int frames, const std::string& script = "",
                     std::vector<std::string> extra = {},
                     const std::vector<std::string>& environment = {"TZ=UTC"}) {
    const std::string dumpFile = (scratch_ / ("dump" + std::to_string(runs_++) + ".json")).string();
    std::vector<std::string> args = {"--scene",   scene,      "--assets",
                                     kGameAssets, "--frames", std::to_string(frames),
                                     "--dump",    dumpFile};
    if (!script.empty())
      args.insert(args.end(), {"--input", scratch_.write("script.json", script).string()});
    args.insert(args.end(), extra.begin(), extra.end());
    const apptest::Outcome outcome = apptest::runBinary(args, environment);
    EXPECT_EQ(outcome.status, 0) << outcome.err;
    return outcome.status == 0 ? apptest::readJson(dumpFile) : nlohmann::json();
  }

  apptest::Scratch scratch_;
  int runs_ = 0;
};

TEST_F(Menu, AFirstRunShowsTheStoredLabelsOneFrameLate) {
  const nlohmann::json first = run("0", 1);
  ASSERT_FALSE(first.is_null());
  EXPECT_EQ(component(first, "LookSlider", "Slider").at("value"), 1.5);
  EXPECT_EQ(component(first, "VolumeSlider", "Slider").at("value"), 0.25);
  // The look label reads the store before this frame wrote it (10 while empty); the volume
  // label shows the game's volume before the slider renewed it (0.1 before any menu ran).
  EXPECT_EQ(text(first, "LookValue"), "10");
  EXPECT_EQ(text(first, "VolumeValue"), "0.1");
  const nlohmann::json& store = first.at("store");
  EXPECT_EQ(store.at("qvtarnquilmousesensitivity"), 1.5);
  EXPECT_EQ(store.at("qvtarnquilaudiovolume"), 0.25);
  EXPECT_FALSE(store.contains("qvtarnquildrawdistance")) << "read, never written";
  EXPECT_FALSE(store.contains("qvtarnquilresoid"));
  const nlohmann::json& state = first.at("state");
  EXPECT_EQ(state.at("PlayerMotor.mouseSensitivity"), 1.5);
  EXPECT_EQ(state.at("Ui.AudioVolume"), 0.25);
  EXPECT_EQ(state.at("Player.DrawDistance"), 125);
  EXPECT_EQ(first.at("timeScale"), 1);
  // The runner's clock starts at 12:00 UTC; the version is the build's.
  EXPECT_EQ(text(first, "Clock"), "12:00");
  EXPECT_EQ(text(first, "Version"), TARNQUIL_VERSION);
  EXPECT_EQ(apptest::logTexts(first, "error"), std::vector<std::string>{});
  EXPECT_EQ(apptest::logTexts(first, "warning"), std::vector<std::string>{});

  const nlohmann::json second = run("0", 2);
  EXPECT_EQ(text(second, "LookValue"), "1.5");
  EXPECT_EQ(text(second, "VolumeValue"), "0.25");
}

TEST_F(Menu, TheClockShowsLocalHoursAndMinutesInTwoDigits) {
  // The runner's clock stands at 12:00 UTC: time zones 2 h 55 min behind and 9 h 40 min ahead
  // make it five past nine in the morning and twenty to ten in the evening.
  const struct {
    const char* zone;
    const char* shown;
  } cases[] = {{"TZ=AAA+02:55", "09:05"}, {"TZ=BBB-09:40", "21:40"}, {"TZ=UTC", "12:00"}};
  for (const auto& c : cases)
    EXPECT_EQ(text(run("0", 1, "", {}, {c.zone}), "Clock"), c.shown) << c.zone;
}

TEST_F(Menu, TheVolumeLabelRoundsHalvesToTheEvenDigit) {
  const struct {
    float volume;
    const char* shown;
  } cases[] = {{0.125f, "0.12"}, {0.375f, "0.38"}, {1.0f, "1"}};
  for (const auto& c : cases) {
    const std::string script =
        R"([ { "frame": 1, "click": "SettingsButton" },
             { "frame": 2, "slider": { "object": "VolumeSlider", "value": )" +
        std::to_string(c.volume) + " } } ]";
    const nlohmann::json out = run("0", 3, script);
    EXPECT_EQ(text(out, "VolumeValue"), c.shown) << c.volume;
    EXPECT_EQ(out.at("store").at("qvtarnquilaudiovolume"), c.volume);
  }
}

// The same mouse move in the first level after the menu set the look speed: half the speed,
// half the turn. The volume the menu set is the player's sound's.
TEST_F(Menu, SettingsMadeInTheMenuReachTheNextLevelAndTheNextStart) {
  const std::string store = (scratch_ / "settings.db").string();
  const auto playAfterMenu = [&](float lookSpeed, const std::vector<std::string>& extra) {
    const std::string script =
        R"([ { "frame": 1, "click": "SettingsButton" },
             { "frame": 2, "slider": { "object": "LookSlider", "value": )" +
        std::to_string(lookSpeed) + R"( } },
             { "frame": 2, "slider": { "object": "VolumeSlider", "value": 0.5 } },
             { "frame": 3, "call": { "object": "Menu", "component": "Ui", "method": "loadscene",
                                     "args": ["1"] } },
             { "frame": 30, "mouse": [40, 0] } ])";
    return run("0", 150, script, extra);
  };
  const nlohmann::json normal = playAfterMenu(1.5f, {});
  const nlohmann::json half = playAfterMenu(0.75f, {"--store", store});
  ASSERT_FALSE(normal.is_null());
  ASSERT_FALSE(half.is_null());
  ASSERT_EQ(half.at("scene"), "1");
  const double normalYaw = apptest::object(normal, "Player").at("rotation")[1];
  const double halfYaw = apptest::object(half, "Player").at("rotation")[1];
  EXPECT_GT(std::abs(normalYaw), 1.0) << "the move turned the view";
  EXPECT_NEAR(halfYaw, normalYaw / 2, 0.01 * std::abs(normalYaw));
  EXPECT_EQ(half.at("state").at("PlayerMotor.mouseSensitivity"), 0.75);
  EXPECT_EQ(half.at("state").at("Ui.AudioVolume"), 0.5);
  EXPECT_EQ(component(half, "Player", "AudioSource").at("volume"), 0.5);

  // The next start, with the same store: the menu brings both back.
  const nlohmann::json again = run("0", 2, "", {"--store", store});
  EXPECT_EQ(component(again, "LookSlider", "Slider").at("value"), 0.75);
  EXPECT_EQ(component(again, "VolumeSlider", "Slider").at("value"), 0.5);
  EXPECT_EQ(text(again, "LookValue"), "0.8");  // one place, halves to even: 0.75 → 0.8
  EXPECT_EQ(text(again, "VolumeValue"), "0.5");
}

TEST_F(Menu, ThePlayButtonsLoadTheirScenes) {
  const struct {
    const char* button;
    const char* scene;
  } cases[] = {{"PlayButton", "cutscene"},
               {"ArenaButton", "arena"},
               {"SkinsButton", "skins"},
               {"LoadoutButton", "loadout"}};
  for (const auto& c : cases) {
    const std::string script = std::string(R"([ { "frame": 2, "click": ")") + c.button + R"(" } ])";
    // The dump is of the frame whose end loads the scene: the cutscene moves on by itself as
    // soon as its video ends (at once when there is none).
    const nlohmann::json out = run("0", 2, script);
    EXPECT_EQ(out.at("scene"), c.scene) << c.button;
    EXPECT_EQ(apptest::logTexts(out, "error"), std::vector<std::string>{}) << c.button;
  }
}

// What the loadout screen stores reaches the first level: the starting item one unit in front
// of the player, and the effect where the level puts it, gone 1.1 game seconds later.
TEST_F(Menu, TheChosenStartingItemAndEffectAppearInTheLevel) {
  const std::string store = (scratch_ / "choices.db").string();
  {
    engine::SettingsStore settings{std::filesystem::path(store)};
    settings.writeInt("StartingItem", 5);  // a crate
    settings.writeInt("Effect", 3);
  }
  const nlohmann::json start = run("1", 2, "", {"--store", store});
  bool placed = false;
  for (const nlohmann::json& o : start.at("objects")) {
    if (o.at("name") != "Crate") continue;
    const nlohmann::json& p = o.at("position");
    // The player starts at (0, 0.9, −30) facing +z.
    placed |= std::abs(p[0].get<double>()) < 0.05 && std::abs(p[2].get<double>() + 29.0) < 0.05;
  }
  EXPECT_TRUE(placed) << "no crate one unit in front of the player";
  EXPECT_FALSE(apptest::object(start, "Effect3").is_null());
  EXPECT_TRUE(apptest::object(start, "LevelEffect").is_null()) << "the effect's stand goes";
  // Standing still, time runs at a tenth: 1.1 game seconds take about 11 real ones.
  const nlohmann::json later = run("1", 1800, "", {"--store", store});
  EXPECT_TRUE(apptest::object(later, "Effect3").is_null());
  EXPECT_EQ(apptest::logTexts(later, "error"), std::vector<std::string>{});
}

TEST_F(Menu, AResolutionOutsideTheListChangesOnlyTheIndex) {
  const auto choose = [&](int index) {
    const std::string script =
        R"([ { "frame": 1, "call": { "object": "Menu", "component": "Ui",
                                     "method": "SetResolution", "args": [)" +
        std::to_string(index) + "] } } ]";
    return run("0", 2, script);
  };
  const nlohmann::json outside = choose(99);
  EXPECT_EQ(outside.at("state").at("Ui.resoid"), 99);
  EXPECT_FALSE(outside.at("store").contains("qvtarnquilresoid"));
  const nlohmann::json negative = choose(-1);
  EXPECT_EQ(negative.at("state").at("Ui.resoid"), -1);
  EXPECT_FALSE(negative.at("store").contains("qvtarnquilresoid"));
  const nlohmann::json inside = choose(1);
  EXPECT_EQ(inside.at("state").at("Ui.resoid"), 1);
  EXPECT_EQ(inside.at("store").at("qvtarnquilresoid"), 1);
}

// A window test shows the window side; a display with one mode (as under Xvfb) cannot show
// that a new size keeps full screen, so this runs on the headless display's five modes.
TEST_F(Menu, ANewResolutionKeepsTheFullScreenState) {
  engine::headlessDisplay().reset();
  const std::string script = R"([
    { "frame": 1, "call": { "object": "Menu", "component": "Ui", "method": "SetFullscreen",
                            "args": [true] } },
    { "frame": 2, "call": { "object": "Menu", "component": "Ui", "method": "SetResolution",
                            "args": [4] } } ])";
  const apptest::Outcome run =
      apptest::runInProcess({"--scene", "0", "--assets", kGameAssets, "--frames", "3", "--input",
                             scratch_.write("screen.json", script).string()});
  ASSERT_EQ(run.status, 0) << run.err;
  const engine::HeadlessDisplay& display = engine::headlessDisplay();
  EXPECT_TRUE(display.fullScreen());
  EXPECT_EQ(display.drawableSize(), glm::ivec2(1920, 1080));
  engine::headlessDisplay().reset();
}

TEST_F(Menu, TheDropdownListsTheDisplaysSizesAndShowsTheCurrentOne) {
  // Headless, the display offers a fixed set of 60 Hz modes and the game draws at 1280 × 720.
  // The settings page opens from the main page's button.
  const nlohmann::json out = run("0", 2, R"([ { "frame": 1, "click": "SettingsButton" } ])");
  EXPECT_EQ(apptest::object(out, "SettingsPage").at("active"), true);
  EXPECT_EQ(apptest::object(out, "MainPage").at("active"), false);
  const nlohmann::json dropdown = component(out, "ResolutionDropdown", "Dropdown");
  ASSERT_FALSE(dropdown.is_null());
  EXPECT_EQ(dropdown.at("options"),
            nlohmann::json({"800 \u00d7 600", "1280 \u00d7 720", "1366 \u00d7 768",
                            "1600 \u00d7 900", "1920 \u00d7 1080"}));
  EXPECT_EQ(dropdown.at("value"), 1);
  EXPECT_EQ(text(out, "ResolutionChoice"), "1280 \u00d7 720");
  EXPECT_EQ(component(out, "FullScreenToggle", "Toggle").at("isOn"), false);
}

}  // namespace
