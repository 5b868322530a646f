// Weapon skins on the real engine: the chooser's strip of skin buttons and their ranks, choosing
// and storing a skin per weapon, and the preview pictures (made by outside tools, see
// tests/fixtures/game/previews/make-previews.sh) loaded from a scratch streaming folder.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/Engine.h"
#include "engine/platform/Log.h"
#include "engine/render/Display.h"
#include "engine/services/StandardServices.h"
#include "game/RegisterGame.h"
#include "game/menus/Rank.h"
#include "game/menus/WeaponCustomize.h"
#include "game/menus/WeaponCustomizeButton.h"
#include "game/state/GameState.h"
#include "game/state/StoreKeys.h"
#include "host/Render.h"
#include "host/Scene.h"
#include "host/Store.h"
#include "host/Widgets.h"

#include "TempFolder.h"

namespace {

namespace fs = std::filesystem;
using game::WeaponCustomize;
using game::WeaponCustomizeButton;

const fs::path kFixtures = fs::path(TARNQUIL_FIXTURES) / "game";
constexpr double kFrameSeconds = 1.0 / 120;

// The fixture scene in a scratch assets folder whose streaming folder holds the named previews.
class WeaponSkins : public testing::Test {
 protected:
  // The log and the headless display outlive a test, so both are put back here: some tests switch
  // the echo off, and the display is reset only once the engine is gone.
  void TearDown() override {
    engine::Log::instance().setEcho(true);
    engine_.reset();
    engine::headlessDisplay().reset();
  }

  // Builds a fresh engine over the scratch folder and may run more than once in a test. The scene
  // is not loaded yet, which lets a test set the rank or silence the log between start() and
  // load().
  void start(const std::vector<std::string>& previews = {}) {
    fs::create_directories(folder_.path() / "scenes");
    fs::create_directories(folder_.path() / "streaming");
    // A generated/ of its own keeps the build's generated previews out of these runs.
    fs::create_directories(folder_.path() / "generated" / "streaming");
    // Overwriting matters on a second start() in the same test: the folder is kept, and copy_file
    // would otherwise fail on the file already there.
    fs::copy_file(kFixtures / "scenes/weapon-skins.json",
                  folder_.path() / "scenes/weapon-skins.json",
                  fs::copy_options::overwrite_existing);
    for (const std::string& name : previews)
      fs::copy_file(kFixtures / "previews" / name, folder_.path() / "streaming" / name,
                    fs::copy_options::overwrite_existing);
    // The previous engine goes before its display and before the kinds and the game state are set
    // up again, the same order as in TearDown.
    engine_.reset();
    engine::headlessDisplay().reset();
    engine::registerEngineKinds(host::registry());
    game::registerGame(host::registry());
    game::resetGameState();
    // The log is shared by the whole process; without this, a test that counts or searches lines
    // would also see those of an earlier run.
    engine::Log::instance().clear();
    engine::EngineOptions options;
    options.assets = folder_.path();
    // Settings go to the scratch folder, so skins stored by a test never reach a real settings
    // file.
    options.storeFile = folder_.path() / "settings.db";
    engine_ = std::make_unique<engine::Engine>(options);
    engine::startStandardServices(*engine_, folder_.path() / "navmesh");
  }
  // A failed ASSERT returns from this helper only; the calling test carries on with its next line.
  void load() {
    std::string error;
    ASSERT_TRUE(engine_->loadScene("weapon-skins", &error)) << error;
  }
  void frames(int n) {
    for (int i = 0; i < n; ++i) engine_->runFrame(kFrameSeconds);
  }

  // The skin buttons under the scroll content, the template first, by skin number.
  static std::vector<WeaponCustomizeButton*> buttons() {
    // Children without the button component are skipped and scene order is kept. Tests use the
    // index as the skin number, which holds only while the copies follow the template in ascending
    // order.
    std::vector<WeaponCustomizeButton*> out;
    for (host::Object child : host::scene::find("Skinscroll content").children())
      if (auto* button = child.findComponent<WeaponCustomizeButton>()) out.push_back(button);
    return out;
  }
  static WeaponCustomize& chooser() {
    return host::scene::find("Chooser").component<WeaponCustomize>();
  }
  // The name of the material on weapon `n`'s part.
  static std::string worn(int n) { return chooser().meshRenderers.at(n)->sharedMaterial().name; }
  // Compares levels by their order, so asking for Warning returns errors as well.
  static std::vector<engine::LogLine> linesAtOrAbove(host::log::Level level) {
    std::vector<engine::LogLine> out;
    for (const engine::LogLine& line : engine::Log::instance().lines())
      if (line.level >= level) out.push_back(line);
    return out;
  }

  // Declared before the engine and so destroyed after it: the assets, the store file and the
  // navmesh folder handed to the engine all lie in here.
  testsupport::TempFolder folder_{"skins"};
  std::unique_ptr<engine::Engine> engine_;
};

TEST_F(WeaponSkins, TheStripHoldsNinetyNineCopiesForSkinsOneToNinetyNine) {
  start();
  game::Rank::RANK = 1;
  load();
  // Read after loading but before the first frame, because the strip is widened while the frames
  // run.
  const float widthBefore = host::ui::rectOf(host::scene::find("Skinscroll content")).sizeDelta.x;
  frames(2);

  const std::vector<WeaponCustomizeButton*> all = buttons();
  // An ASSERT rather than an EXPECT, since the indexing below reaches up to all[99].
  ASSERT_EQ(all.size(), 100u);
  // The template stays where the scene put it, offering skin 0 at rank 1.
  EXPECT_EQ(all[0]->id, 0);
  EXPECT_EQ(all[0]->object().localPosition(), glm::vec3(10, -116, 0));
  EXPECT_TRUE(all[0]->button->interactable);
  for (int i = 0; i < 99; ++i) {
    const WeaponCustomizeButton& copy = *all[i + 1];
    SCOPED_TRACE("copy " + std::to_string(i));
    EXPECT_EQ(copy.id, i + 1);
    // Copies stand 225 apart, starting one step right of the template at x = 10: copy 0 is at 235,
    // copy 1 at 460 and copy 98 at 22285.
    EXPECT_EQ(copy.object().localPosition(), glm::vec3(235.0f + 225.0f * i, -116.0f, 0.0f));
    // Skin n asks for rank n + 1: copy 0 offers skin 1 and reads RANK 2, and the last copy offers
    // skin 99 and reads RANK 100.
    EXPECT_EQ(copy.object().findChild("RankLabel").component<host::Label>().text,
              "RANK " + std::to_string(i + 2));
    EXPECT_FALSE(copy.button->interactable);
  }
  // The sum is built by repeated addition because the check below is for exact equality; a single
  // product 99 * 225.01f may round differently.
  float expected = widthBefore;
  for (int i = 0; i < 99; ++i) expected += 225.01f;  // the same float steps as the chooser's
  EXPECT_EQ(host::ui::rectOf(host::scene::find("Skinscroll content")).sizeDelta.x, expected);
  EXPECT_NEAR(expected - widthBefore, 99 * 225.01, 0.05);  // float steps drift a little
}

TEST_F(WeaponSkins, AtRankFiveTheButtonsForSkinsOneToFourOpenAndOnlyThey) {
  start();
  game::Rank::RANK = 5;
  load();
  frames(2);
  const std::vector<WeaponCustomizeButton*> all = buttons();
  ASSERT_EQ(all.size(), 100u);
  for (const WeaponCustomizeButton* button : all)
    EXPECT_EQ(button->button->interactable, button->id <= 4) << "skin " << button->id;
  // A rank gained while the screen is open opens nothing.
  game::Rank::RANK = 50;
  // Skin 10 needs rank 11, so rank 50 would open it if the buttons looked at the rank again after
  // being set up.
  frames(2);
  EXPECT_FALSE(all[10]->button->interactable);
}

TEST_F(WeaponSkins, ASkinChosenForOneWeaponIsStoredForItAloneAndComesBack) {
  start();
  // Rank 100 is what the last skin, 99, asks for, so no button is locked and the click below gets
  // through.
  game::Rank::RANK = 100;
  load();
  // Written before the first frame as if left by an earlier visit; it is not seen until weapon 3
  // is chosen below.
  host::store::writeInt("gunskin3", 12);
  frames(2);
  EXPECT_EQ(worn(0), "skin0");  // nothing stored: the default

  chooser().SetWeaponId(2);
  EXPECT_FALSE(host::scene::find("Weapon0").alive());  // hidden, so find() misses it
  EXPECT_TRUE(host::scene::find("Weapon2").alive());
  // The button knows only its skin number; the weapon comes from the last SetWeaponId, so the
  // choice lands under "gunskin2".
  buttons().at(7)->button->click();  // a click on skin 7's button
  EXPECT_EQ(host::store::readInt("gunskin2", -1), 7);
  EXPECT_EQ(worn(2), "skin7");

  chooser().SetWeaponId(3);
  EXPECT_EQ(worn(3), "skin12");
  EXPECT_EQ(host::store::readInt("gunskin3", -1), 12);
  EXPECT_FALSE(host::scene::find("Weapon2").alive());
  chooser().SetWeaponId(2);
  EXPECT_EQ(worn(2), "skin7");
  // The fallback of -1 tells a key that was never written from a stored skin 0.
  EXPECT_EQ(host::store::readInt("gunskin0", -1), -1);  // never chosen, never written
}

TEST_F(WeaponSkins, AWeaponNumberOutsideTheListEndsTheCallAndChangesNothing) {
  start();
  engine::Log::instance().setEcho(false);
  load();
  frames(2);
  // A valid weapon is chosen first, so the last check can show that the two failing calls left its
  // skin alone.
  chooser().SetWeaponId(1);
  EXPECT_THROW(chooser().SetWeaponId(9), std::out_of_range);
  // Skins run from 0 to 99, so 100 is the first number past the end.
  EXPECT_THROW(chooser().SetWeaponSkin(100), std::out_of_range);
  EXPECT_EQ(worn(1), "skin0");
}

TEST_F(WeaponSkins, PreviewsFromOutsideToolsShowWhiteInTheSecondImage) {
  const struct {
    std::string file;
    int width, height;
  } cases[] = {{"gunskin1.png", 8, 6},    // 16-bit RGB
               {"gunskin2.png", 9, 7},    // Adam7-interlaced RGBA
               {"gunskin3.png", 5, 4},    // grey + alpha
               {"gunskin4.png", 16, 8}};  // progressive JPEG
  std::vector<std::string> files;
  for (const auto& c : cases) files.push_back(c.file);
  start(files);
  load();
  frames(3);
  const std::vector<WeaponCustomizeButton*> all = buttons();
  ASSERT_EQ(all.size(), 100u);
  for (int skin = 1; skin <= 4; ++skin) {
    // The table starts at skin 1, hence the shift: skin 1 is cases[0], gunskin1.png at 8 by 6.
    const auto& c = cases[skin - 1];
    SCOPED_TRACE(c.file);
    const host::Image& frame = all[skin]->object().component<host::Image>();
    // Each button has two images: the frame on the button itself and the picture on its Preview
    // child. Only the child may receive the loaded file.
    const host::Image& preview = all[skin]->object().findChild("Preview").component<host::Image>();
    ASSERT_TRUE(preview.picture);
    EXPECT_EQ(preview.picture.texture.width(), c.width);
    EXPECT_EQ(preview.picture.texture.height(), c.height);
    EXPECT_EQ(preview.picture.rect, glm::vec4(0, 0, c.width, c.height));
    EXPECT_EQ(preview.picture.pivot, glm::vec2(0.5f));
    EXPECT_EQ(preview.picture.pixelsPerUnit, 100.0f);
    // White leaves the picture's own colours untinted; a button without a picture keeps the
    // template's grey, as the next test checks.
    EXPECT_EQ(preview.color, host::Color(1.0f));
    EXPECT_FALSE(frame.picture);  // the frame is left alone
    // The expected byte count is taken from the fixture file itself, so replacing a fixture does
    // not break the check.
    const auto size = fs::file_size(kFixtures / "previews" / c.file);
    bool logged = false;
    for (const engine::LogLine& line : engine::Log::instance().lines())
      logged = logged || (line.level == host::log::Level::Info &&
                          line.text.find(c.file + ": " + std::to_string(size) + " bytes") !=
                              std::string::npos);
    EXPECT_TRUE(logged) << "no byte count in the log";
  }
}

TEST_F(WeaponSkins, AMissingOrDamagedPreviewKeepsTheTemplatesLookWithOneWarning) {
  // Both passes copy only gunskin5.png, so in the second one skin 6 has no file while the damaged
  // one is still present.
  for (const std::string skin : {"5", "6"}) {  // 5 is cut off after its header, 6 is absent
    SCOPED_TRACE("gunskin" + skin);
    start({"gunskin5.png"});
    engine::Log::instance().setEcho(false);
    load();
    frames(3);
    const WeaponCustomizeButton& button = *buttons().at(std::stoi(skin));
    const host::Image& preview = button.object().findChild("Preview").component<host::Image>();
    EXPECT_FALSE(preview.picture);
    EXPECT_EQ(preview.color, host::Color(0.5f, 0.5f, 0.5f, 1.0f));
    int mine = 0;
    for (const engine::LogLine& line : linesAtOrAbove(host::log::Level::Warning)) {
      EXPECT_NE(line.level, host::log::Level::Error) << line.text;
      // Other skins lack previews here too, so only lines about this skin are counted. The
      // decoder's "keeps its pixels" line does not need to carry the file name; it is credited to
      // skin 5, the damaged one, and ignored in the pass for skin 6.
      if (line.text.find("gunskin" + skin + ".png") != std::string::npos ||
          (skin == "5" && line.text.find("texture keeps its pixels") != std::string::npos))
        ++mine;
    }
    EXPECT_EQ(mine, 1);
  }
}

// The shipped screen and level through the real runner: a skin chosen for weapon 2 on the skins
// screen is what the shotgun (weapon 2) wears in level "1"; an empty store leaves it its own look.
TEST(WeaponSkinsRun, TheShotgunInTheFirstLevelWearsTheSkinChosenOnTheScreen) {
  testsupport::TempFolder folder("skins-run");
  const fs::path store = folder.path() / "store.db", script = folder.path() / "script.json";
  // The temporary stream closes at the end of this statement, so the script is complete on disk
  // before the runner reads it. The weapon is chosen a frame before the skin because the skin is
  // stored for the weapon current at that moment.
  std::ofstream(script) << R"([{"frame": 3, "call": {"object": "WeaponCustomize",
      "component": "WeaponCustomize", "method": "SetWeaponId", "args": [2]}},
    {"frame": 4, "call": {"object": "WeaponCustomize", "component": "WeaponCustomize",
      "method": "SetWeaponSkin", "args": [7]}}])";
  // Runs the simulator as a separate process and returns its parsed dump. Six frames leave room
  // for the scripted calls at frames 3 and 4.
  const auto run = [&](const std::string& scene, const std::string& extra) {
    const fs::path dump = folder.path() / (scene + ".json");
    const std::string command = std::string(TARNQUIL_SIM_PATH) + " --scene " + scene +
                                " --assets " + TARNQUIL_SOURCE_ASSETS + " --frames 6 --dump " +
                                dump.string() + " " + extra + " 2>/dev/null";
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
    return nlohmann::json::parse(std::ifstream(dump));
  };
  // What every part of the first object named Shotgun wears.
  const auto shotgunSkins = [](const nlohmann::json& dump) {
    // The dump is read as a flat list: after the first Shotgun, the first material of each
    // MeshRenderer in the following objects is collected. A second Shotgun or a third part ends
    // the walk, which relies on the parts being listed right after their parent.
    std::vector<std::string> worn;
    bool inShotgun = false;
    for (const nlohmann::json& object : dump.at("objects")) {
      if (object.at("name") == "Shotgun") {
        if (inShotgun) break;
        inShotgun = true;
        continue;
      }
      if (!inShotgun) continue;
      for (const nlohmann::json& c : object.value("components", nlohmann::json::array()))
        if (c.at("type") == "MeshRenderer")
          worn.push_back(c.at("materials").at(0).value("name", ""));
      if (worn.size() == 3) break;
    }
    return worn;
  };

  // This run must come first: it leaves skin 7 in store.db, which the first level run below opens.
  // The last run gets no store option and so shows the default look.
  const nlohmann::json screen =
      run("skins", "--store " + store.string() + " --input " + script.string());
  EXPECT_EQ(screen.at("store").at("gunskin2"), 7);
  for (const nlohmann::json& line : screen.at("log")) EXPECT_NE(line.at("level"), "error") << line;
  // Comparing with three entries also checks the number of parts found, so an absent Shotgun fails
  // instead of passing with an empty list.
  const std::vector<std::string> skin7(3, "skin7"), skin0(3, "skin0");
  EXPECT_EQ(shotgunSkins(run("1", "--store " + store.string())), skin7);
  EXPECT_EQ(shotgunSkins(run("1", "")), skin0);
}

}  // namespace
