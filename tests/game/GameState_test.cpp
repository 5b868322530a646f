// The game-wide variables and the settings store's keys, against tables written out here: every
// variable registered under its Class.name with its initial value, reset restoring all of them,
// what a scene load keeps, and each store key's text, type and defaults.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <type_traits>

#include <nlohmann/json.hpp>

#include "engine/core/FieldCodec.h"
#include "engine/store/SettingsStore.h"
#include "game/creatures/Enemy.h"
#include "game/menus/Crosshair.h"
#include "game/menus/Mlista.h"
#include "game/menus/Rank.h"
#include "game/menus/Ui.h"
#include "game/motor/FixedTouchField.h"
#include "game/state/StoreKeys.h"
#include "game/world/Spawner.h"
#include "host/Store.h"

#include "PlayerTestSupport.h"

namespace {

using game::Player;
using nlohmann::json;

// Every game-wide variable with its initial value, as the runner's dump writes it.
std::map<std::string, json> initialState() {
  return {
      {"Player.Cinematic", false},
      {"Player.Zombie", false},
      {"Player.Slow", false},
      {"Player.GameObjectOnHand", nullptr},
      {"Player.Hp", 100.0},
      {"Player.KillCount", 0},
      {"Player.DrawDistance", 100},
      {"Player.Money", 0},
      {"Enemy.maxenemyhp", 2.0},
      {"Spawner.EnemyCount", 0},
      {"Spawner.SPAWN", false},
      {"Rank.RANK", 1},
      {"Rank.XP", json::array({0.0, 0.0})},
      {"Rank.KILLS", 0},
      {"Mlista.done", json(std::vector<bool>(10, false))},
      {"Ui.AudioVolume", 0.1},
      {"Ui.Ftime", false},
      {"Ui.resoid", 0},
      {"Crosshair.size", 10},
      {"Crosshair.thickness", 5},
      {"Crosshair.gap", 6},
      {"Crosshair.color", json::array({1.0, 1.0, 1.0, 1.0})},
      {"PlayerMotor.mouseSensitivity", 10.0},
      {"FixedTouchField.TouchDist", json::array({0.0, 0.0})},
  };
}

// The registered game-wide variables as JSON; floats compared after rounding to float.
std::map<std::string, json> registeredState() {
  std::map<std::string, json> out;
  for (const host::StateDesc& state : host::registry().states())
    out[state.name] = engine::toJson(*state.type, state.address);
  return out;
}

void expectState(const std::map<std::string, json>& actual,
                 const std::map<std::string, json>& expected) {
  for (const auto& [name, value] : expected) {
    SCOPED_TRACE(name);
    auto it = actual.find(name);
    ASSERT_NE(it, actual.end()) << "not registered";
    if (value.is_number_float()) {
      EXPECT_FLOAT_EQ(it->second.get<float>(), value.get<float>());
    } else if (value.is_array() && !value.empty() && value[0].is_number_float()) {
      ASSERT_EQ(it->second.size(), value.size());
      for (std::size_t i = 0; i < value.size(); ++i)
        EXPECT_FLOAT_EQ(it->second[i].get<float>(), value[i].get<float>());
    } else {
      EXPECT_EQ(it->second, value);
    }
  }
}

class GameStateTest : public playertest::PlayerTest {};

TEST_F(GameStateTest, EveryVariableIsRegisteredUnderItsNameWithItsInitialValue) {
  const std::map<std::string, json> state = registeredState();
  expectState(state, initialState());
  // Nothing else: the game registers exactly these.
  EXPECT_EQ(state.size(), initialState().size());
}

TEST_F(GameStateTest, ResetRestoresEveryInitialValue) {
  load("player");
  Player::Cinematic = Player::Zombie = Player::Slow = true;
  Player::GameObjectOnHand = host::scene::find("Floor");
  Player::Hp = -4;
  Player::KillCount = 12;
  Player::DrawDistance = 125;
  Player::Money = 40;
  game::Enemy::maxenemyhp = 2.5f;
  game::Spawner::EnemyCount = 3;
  game::Spawner::SPAWN = true;
  game::Rank::RANK = 4;
  game::Rank::XP = {30, 400};
  game::Rank::KILLS = 77;
  game::Mlista::done[0] = game::Mlista::done[9] = true;
  game::Ui::AudioVolume = 0.8f;
  game::Ui::Ftime = true;
  game::Ui::resoid = 2;
  game::Crosshair::size = game::Crosshair::thickness = game::Crosshair::gap = 1;
  game::Crosshair::color = {1, 0, 0, 0.5f};
  game::PlayerMotor::mouseSensitivity = 1.5f;
  game::FixedTouchField::TouchDist = {3, -4};
  // Every value differs from its initial one (so the reset below is seen for each).
  const std::map<std::string, json> dirty = registeredState();
  ASSERT_EQ(dirty.size(), initialState().size()) << "a variable this test does not change";
  for (const auto& [name, value] : initialState()) {
    SCOPED_TRACE(name);
    EXPECT_NE(dirty.at(name), value);
  }

  game::resetGameState();
  expectState(registeredState(), initialState());
}

// A second scene keeps the modes, the volume and the mission flags; its player starts the run
// again with full health, no money, no kills and an empty hand, and enemies with 2 health.
TEST_F(GameStateTest, ASceneLoadKeepsTheStateAndThePlayerStartsTheRunAgain) {
  load("player");
  frames(2);
  Player::Zombie = true;
  Player::Slow = true;
  game::Ui::AudioVolume = 0.6f;
  game::Mlista::done[3] = true;
  game::Spawner::EnemyCount = 2;
  game::Rank::KILLS = 9;
  Player::Hp = 35;
  Player::Money = 15;
  Player::KillCount = 4;
  game::Enemy::maxenemyhp = 2.2f;
  Player::GameObjectOnHand = host::scene::find("Floor");

  host::scene::load("0");
  frame();
  ASSERT_EQ(engine().sceneName(), "0");
  // Nothing resets on a load alone.
  EXPECT_EQ(Player::Hp, 35);
  EXPECT_EQ(Player::Money, 15);
  EXPECT_EQ(Player::GameObjectOnHand, host::Object{});  // the floor went with its scene

  host::scene::load("player");
  frames(2);
  EXPECT_TRUE(Player::Zombie);
  EXPECT_TRUE(Player::Slow);
  EXPECT_FLOAT_EQ(game::Ui::AudioVolume, 0.6f);
  EXPECT_TRUE(game::Mlista::done[3]);
  EXPECT_EQ(game::Spawner::EnemyCount, 2);  // a spawner's first frame would reset it
  EXPECT_EQ(game::Rank::KILLS, 9);
  EXPECT_EQ(Player::Hp, 100);
  EXPECT_EQ(Player::Money, 0);
  EXPECT_EQ(Player::KillCount, 0);
  EXPECT_FLOAT_EQ(game::Enemy::maxenemyhp, 2.0f);
  EXPECT_EQ(Player::GameObjectOnHand, host::Object{});
  EXPECT_FLOAT_EQ(player().GameAudioS->volume, 0.6f);
}

// The store's keys: exact text, the one type each is used with, and the fixed defaults.
template <class T>
constexpr const char* typeName(game::storekeys::StoreKey<T>) {
  if constexpr (std::is_same_v<T, int>)
    return "int";
  else if constexpr (std::is_same_v<T, float>)
    return "float";
  else
    return "?";
}

TEST(StoreKeys, TheTableOfKeys) {
  namespace k = game::storekeys;
  struct Row {
    std::string_view text;
    const char* type;
    std::string_view expectedText;
    const char* expectedType;
  };
  auto row = [](auto key, std::string_view text, const char* type) {
    return Row{key.text, typeName(key), text, type};
  };
  const Row rows[] = {
      row(k::kMouseSensitivity, "qvtarnquilmousesensitivity", "float"),
      row(k::kAudioVolume, "qvtarnquilaudiovolume", "float"),
      row(k::kDrawDistance, "qvtarnquildrawdistance", "int"),
      row(k::kCrosshairGap, "qvtarnquilcrosshairgap", "int"),
      row(k::kCrosshairSize, "qvtarnquilcrosshairsize", "int"),
      row(k::kCrosshairThickness, "qvtarnquilcrosshairthickness", "int"),
      row(k::kResoid, "qvtarnquilresoid", "int"),
      row(k::kRank, "RANK", "int"),
      row(k::kXp, "XP", "float"),
      row(k::kKills, "KILLS", "int"),
      row(k::kStartingItem, "StartingItem", "int"),
      row(k::kEffect, "Effect", "int"),
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(std::string(r.expectedText));
    EXPECT_EQ(r.text, r.expectedText);
    EXPECT_STREQ(r.type, r.expectedType);
  }

  struct Default {
    const char* read;
    float value, expected;
  };
  const Default defaults[] = {
      {"sensitivity at the player's creation", k::kMouseSensitivityAtPlayerCreation, 10},
      {"sensitivity at the menu's creation", k::kMouseSensitivityAtMenuCreation, 1.5f},
      {"sensitivity in the menu's label", k::kMouseSensitivityInMenuLabel, 10},
      {"volume at the menu's creation", k::kAudioVolumeAtMenuCreation, 0.25f},
      {"draw distance at the menu's creation", k::kDrawDistanceAtMenuCreation, 125},
      {"rank", k::kRankDefault, 1},
      {"experience", k::kXpDefault, 0},
      {"kills", k::kKillsDefault, 0},
      {"starting item", k::kStartingItemDefault, 0},
      {"effect", k::kEffectDefault, 0},
      {"weapon skin", k::kGunskinDefault, 0},
  };
  for (const Default& d : defaults) {
    SCOPED_TRACE(d.read);
    EXPECT_EQ(d.value, d.expected);
  }
}

TEST(StoreKeys, WeaponSkinKeysAppendTheIdInDecimal) {
  EXPECT_EQ(game::storekeys::gunskin(0), "gunskin0");
  EXPECT_EQ(game::storekeys::gunskin(7), "gunskin7");
  EXPECT_EQ(game::storekeys::gunskin(12), "gunskin12");
  EXPECT_EQ(game::storekeys::gunskin(17), "gunskin17");
}

// Through the real store: typed reads give the default until written, a skin picked for
// weapon 7 leaves weapon 17's alone, and what is written survives a restart.
TEST_F(GameStateTest, KeysReadAndWriteThroughTheStore) {
  namespace k = game::storekeys;
  EXPECT_EQ(k::read(k::kRank, k::kRankDefault), 1);
  EXPECT_EQ(k::read(k::kXp, 2.5f), 2.5f);
  k::write(k::kXp, 75.5f);
  k::write(k::kRank, 3);
  host::store::writeInt(k::gunskin(7), 2);
  EXPECT_EQ(host::store::readInt(k::gunskin(17), k::kGunskinDefault), 0);

  start({});
  EXPECT_EQ(k::read(k::kXp, k::kXpDefault), 75.5f);
  EXPECT_EQ(k::read(k::kRank, k::kRankDefault), 3);
  EXPECT_EQ(host::store::readInt(k::gunskin(7), k::kGunskinDefault), 2);
  EXPECT_EQ(host::store::readInt(k::gunskin(17), k::kGunskinDefault), 0);
}

}  // namespace
