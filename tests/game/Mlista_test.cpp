// The mission list on the real engine: the list's lines while its key is held and its label
// hidden otherwise, the zones that complete missions and pay each one once, the game-wide
// flags lasting across a level restart, the ten-slot limit, and scene "1" as it ships: every
// mission has a zone, every zone names a listed mission and pays it once.
#include "game/menus/Mlista.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "game/menus/TriggerMlista.h"
#include "game/player/Player.h"
#include "host/Scene.h"
#include "host/Widgets.h"

#include "PlayerTestSupport.h"

namespace {

using game::Mlista;
using game::Player;

const glm::vec3 kAway{-20.0f, 1.0f, 0.0f};
const glm::vec3 kInZoneB{10.0f, 1.0f, 0.0f};

class MlistaTest : public playertest::PlayerTest {
 protected:
  void SetUp() override {
    PlayerTest::SetUp();  // resets the game-wide state, Mlista::done with it
    load("mission-list");
  }
  Mlista& list() { return named("Spawner").component<Mlista>(); }
  host::Label& label() { return named("List").component<host::Label>(); }
  // Puts the object into the zone (or out of it) and lets the physics report the entry.
  void moveTo(std::string_view name, glm::vec3 where) {
    named(name).setPosition(where);
    frames(6);
  }
};

TEST_F(MlistaTest, HeldKeyShowsTheHeadingAndAGreenOrRedLinePerMission) {
  Mlista::done[0] = true;
  frame();
  // The first frame adds the lines to the label's own text and hides it.
  EXPECT_EQ(label().text, "scene <#00FF00>A<br><#FF0000>B<br>");
  EXPECT_FALSE(label().enabled());
  frames(2);
  EXPECT_EQ(label().text, "scene <#00FF00>A<br><#FF0000>B<br>");

  hold("Mlista");
  frames(2);  // rebuilt, not appended to, on every held frame
  EXPECT_EQ(label().text, "Mission List <br><#00FF00>A<br><#FF0000>B<br>");
  EXPECT_TRUE(label().enabled());

  release("Mlista");
  frame();
  EXPECT_FALSE(label().enabled());
  EXPECT_EQ(label().text, "Mission List <br><#00FF00>A<br><#FF0000>B<br>");
}

TEST_F(MlistaTest, AZonePaysItsMissionOnceAndTheFlagOutlivesARestart) {
  frame();
  moveTo("Player", kInZoneB);
  EXPECT_EQ(Player::Money, 20);
  EXPECT_EQ(Mlista::done, (std::array<bool, 10>{false, true}));

  moveTo("Player", kAway);
  moveTo("Player", kInZoneB);
  EXPECT_EQ(Player::Money, 20);
  hold("Mlista");
  frame();
  EXPECT_EQ(label().text, "Mission List <br><#FF0000>A<br><#00FF00>B<br>");

  // The same level again, or another one whose slot 1 is another mission: done stays done.
  load("mission-list");
  list().missionstring = {"X", "Y"};
  frame();
  EXPECT_EQ(label().text, "Mission List <br><#FF0000>X<br><#00FF00>Y<br>");
  named("ZoneB").component<game::TriggerMlista>().mission = "Y";
  moveTo("Player", kInZoneB);
  EXPECT_EQ(Player::Money, 20);
}

TEST_F(MlistaTest, OneTextListedTwicePaysBothEntriesAtOneEntry) {
  list().missionstring = {"B", "A", "B"};
  list().givemoney = {7, 50, 20};
  frame();
  moveTo("Player", kInZoneB);
  EXPECT_EQ(Player::Money, 27);
  EXPECT_EQ(Mlista::done, (std::array<bool, 10>{true, false, true}));
}

TEST_F(MlistaTest, ANonPlayerInTheZoneChangesNothing) {
  frame();
  moveTo("Crate", kInZoneB);
  EXPECT_EQ(Player::Money, 0);
  EXPECT_EQ(Mlista::done, (std::array<bool, 10>{}));
}

TEST_F(MlistaTest, WithoutAListOnTheSpawnerTheZoneDoesNothing) {
  engine::Log::instance().setEcho(false);  // the missing list is logged
  for (bool spawnerRemains : {false, true}) {
    SCOPED_TRACE(spawnerRemains ? "a Spawner without a list" : "no Spawner");
    load("mission-list");
    host::scene::removeNow(named("Spawner"));
    if (spawnerRemains) host::scene::create("Spawner");
    frame();
    moveTo("Player", kInZoneB);
    EXPECT_EQ(Player::Money, 0);
    EXPECT_EQ(Mlista::done, (std::array<bool, 10>{}));
    moveTo("Player", kAway);
  }
}

TEST_F(MlistaTest, AListOfTwelveShowsAndPaysOnlyTheFirstTen) {
  engine::Log::instance().setEcho(false);  // the two beyond the slots are logged
  list().missionstring.assign(12, "C");
  list().givemoney.assign(12, 1);
  named("ZoneB").component<game::TriggerMlista>().mission = "C";
  hold("Mlista");
  frame();
  std::string expected = "Mission List <br>";
  for (int i = 0; i < 10; ++i) expected += "<#FF0000>C<br>";
  EXPECT_EQ(label().text, expected);
  moveTo("Player", kInZoneB);
  EXPECT_EQ(Player::Money, 10);
  std::array<bool, 10> all;
  all.fill(true);
  EXPECT_EQ(Mlista::done, all);
}

// Scene "1" from the game's own assets, loaded the way the programs load it.
class FirstLevelMissions : public testing::Test {
 protected:
  void SetUp() override {
    engine::registerEngineKinds(host::registry());
    game::registerGame(host::registry());
    game::resetGameState();
    engine::Log::instance().clear();
    engine::EngineOptions options;
    options.assets = TARNQUIL_SOURCE_ASSETS;
    options.storeFile = folder_.path() / "settings.db";
    engine_ = std::make_unique<engine::Engine>(options);
    engine::startStandardServices(*engine_, folder_.path() / "navmesh");
  }
  void TearDown() override {
    engine_.reset();
    engine::headlessDisplay().reset();
  }
  void frames(int n) {
    for (int i = 0; i < n; ++i) engine_->runFrame(playertest::kFrameSeconds);
  }

  struct Zone {
    std::string name, mission;
    glm::vec3 position;
  };
  // The zones as the scene file lists them, wherever they sit in it (their groups are not
  // moved, so a zone's own position is where it is).
  static std::vector<Zone> zonesInFile() {
    std::ifstream in(std::string(TARNQUIL_SOURCE_ASSETS) + "/scenes/1.json");
    const nlohmann::json scene = nlohmann::json::parse(in);
    std::vector<Zone> zones;
    auto visit = [&](const nlohmann::json& object, auto& self) -> void {
      for (const nlohmann::json& c : object.value("components", nlohmann::json::array()))
        if (c.value("type", "") == "TriggerMlista") {
          const auto p = object.value("position", std::vector<float>{0, 0, 0});
          zones.push_back({object.value("name", ""), c.at("mission"), {p[0], p[1], p[2]}});
        }
      for (const nlohmann::json& child : object.value("children", nlohmann::json::array()))
        self(child, self);
    };
    for (const nlohmann::json& object : scene.at("objects")) visit(object, visit);
    return zones;
  }

  testsupport::TempFolder folder_{"missions"};
  std::unique_ptr<engine::Engine> engine_;
};

TEST_F(FirstLevelMissions, EveryMissionHasAZoneThatPaysItOnce) {
  std::string error;
  ASSERT_TRUE(engine_->loadScene("1", &error)) << error;
  frames(1);
  const Mlista& list = host::scene::find("Spawner").component<Mlista>();
  ASSERT_GE(list.missionstring.size(), 4u);
  ASSERT_LE(list.missionstring.size(), 6u);
  ASSERT_GE(list.givemoney.size(), list.missionstring.size());

  std::map<std::string, int> reward;
  for (std::size_t i = 0; i < list.missionstring.size(); ++i)
    reward[list.missionstring[i]] = list.givemoney[i];
  EXPECT_EQ(reward.size(), list.missionstring.size()) << "two missions share a text";

  std::map<std::string, int> zonesPerMission;
  for (const Zone& zone : zonesInFile()) {
    SCOPED_TRACE(zone.name + ": " + zone.mission);
    ASSERT_TRUE(reward.contains(zone.mission)) << "the zone names no listed mission";
    ++zonesPerMission[zone.mission];
    // Standing where the zone is (its box's centre is a player's height above the floor)
    // pays the mission once; coming back pays nothing. A player standing still sinks time to
    // a tenth, so a physics step takes some 24 frames.
    host::Object player = host::scene::find("Player");
    const int before = Player::Money;
    for (int visit = 0; visit < 2; ++visit) {
      player.setPosition(zone.position);
      frames(60);
      EXPECT_EQ(Player::Money, before + reward[zone.mission]) << "visit " << visit + 1;
      player.setPosition({0.0f, 0.9f, -30.0f});  // back to the plaza
      frames(60);
    }
  }
  for (const auto& [mission, money] : reward) {
    EXPECT_EQ(zonesPerMission[mission], 1) << mission;
    EXPECT_GE(money, 15) << mission;
    EXPECT_LE(money, 50) << mission;
  }
  std::array<bool, 10> done{};
  for (std::size_t i = 0; i < list.missionstring.size(); ++i) done[i] = true;
  EXPECT_EQ(Mlista::done, done);
}

// The loft is new building: its stairs must carry a player who walks up them into the room.
TEST_F(FirstLevelMissions, ThePlayerWalksUpTheStairsIntoTheLoft) {
  std::string error;
  ASSERT_TRUE(engine_->loadScene("1", &error)) << error;
  frames(1);
  host::Object player = host::scene::find("Player");
  player.setPosition({-20.8f, 0.9f, 18.8f});  // at the stairs' foot, facing up them (+z)
  engine_->input().setAxis(host::input::Name::resolve("Vertical"), 1.0f);
  for (int i = 0; i < 600 && Mlista::done[2] == false; ++i) frames(1);
  EXPECT_GT(player.position().y, 2.4f + 0.5f);
  EXPECT_GT(player.position().z, 26.0f);  // past the top step, on the loft floor
  EXPECT_TRUE(Mlista::done[2]) << "the loft's mission, third in the list";
}

}  // namespace
