#include "game/state/GameState.h"

#include <string_view>
#include <tuple>
#include <type_traits>

#include "game/creatures/Enemy.h"
#include "game/menus/Crosshair.h"
#include "game/menus/Mlista.h"
#include "game/menus/Rank.h"
#include "game/menus/Ui.h"
#include "game/motor/FixedTouchField.h"
#include "game/motor/PlayerMotor.h"
#include "game/player/Player.h"
#include "game/world/Spawner.h"

namespace game {

namespace {

// One game-wide variable: its name in the runner's dump, where it lives and its initial value.
template <class T>
struct Variable {
  std::string_view name;
  T* address;
  T initial;
};
template <class T>
Variable(const char*, T*, std::type_identity_t<T>) -> Variable<T>;

// Every game-wide variable, once, grouped by how long it lives. Its definition below takes its
// initial value from here, the runner's dump registers it from here and resetGameState()
// restores it from here.
constexpr std::tuple kGameState{
    // --- A run in one scene: the player's first frame resets these for every scene with a
    // player.
    Variable{"Player.GameObjectOnHand", &Player::GameObjectOnHand, {}},
    Variable{"Player.Hp", &Player::Hp, 100.0f},
    Variable{"Player.KillCount", &Player::KillCount, 0},
    Variable{"Player.Money", &Player::Money, 0},
    Variable{"Enemy.maxenemyhp", &Enemy::maxenemyhp, 2.0f},

    // --- The spawners' counters: each spawner's first frame resets them.
    Variable{"Spawner.EnemyCount", &Spawner::EnemyCount, 0},
    Variable{"Spawner.SPAWN", &Spawner::SPAWN, false},

    // --- Progression: the rank display's first frame reloads these from the settings store,
    // and every rank-up stores them again.
    Variable{"Rank.RANK", &Rank::RANK, 1},
    Variable{"Rank.XP", &Rank::XP, {0.0f, 0.0f}},
    Variable{"Rank.KILLS", &Rank::KILLS, 0},

    // --- The view distance (world units): the settings menu's creation reloads it from the
    // store; the player's first frame raises it in a development run.
    Variable{"Player.DrawDistance", &Player::DrawDistance, 100},

    // --- The rest of the process: nothing resets these; they keep the last value set (the
    // modes and volume by the settings menu, the mission flags by mission triggers, the
    // crosshair by its setters, the look sensitivity by the player's creation and the menu, the
    // touch drag by the touch look area every frame).
    Variable{"Player.Cinematic", &Player::Cinematic, false},
    Variable{"Player.Zombie", &Player::Zombie, false},
    Variable{"Player.Slow", &Player::Slow, false},
    Variable{"Mlista.done", &Mlista::done, {}},
    Variable{"Ui.AudioVolume", &Ui::AudioVolume, 0.1f},
    Variable{"Ui.Ftime", &Ui::Ftime, false},
    Variable{"Ui.resoid", &Ui::resoid, 0},
    Variable{"Crosshair.size", &Crosshair::size, 10},  // pixels, as are the two below
    Variable{"Crosshair.thickness", &Crosshair::thickness, 5},
    Variable{"Crosshair.gap", &Crosshair::gap, 6},
    Variable{"Crosshair.color", &Crosshair::color, {1.0f, 1.0f, 1.0f, 1.0f}},
    Variable{"PlayerMotor.mouseSensitivity", &PlayerMotor::mouseSensitivity, 10.0f},
    Variable{"FixedTouchField.TouchDist", &FixedTouchField::TouchDist, {0.0f, 0.0f}},
};

template <class F>
constexpr void forEachVariable(F&& f) {
  std::apply([&](const auto&... variable) { (f(variable), ...); }, kGameState);
}

// The initial value of the variable named `name` in kGameState, found while compiling: a
// definition without a row does not compile. Rows are found by name, not by address: the
// address of a global is not a constant the sanitizer build's compiler can compare.
template <class T>
consteval T initialValue(std::string_view name) {
  const T* found = nullptr;
  forEachVariable([&]<class V>(const Variable<V>& variable) {
    if constexpr (std::is_same_v<V, T>)
      if (variable.name == name) found = &variable.initial;
  });
  if (!found) throw "a game-wide variable without a row of its type in kGameState";
  return *found;
}

}  // namespace

// The definitions, constant-initialised from the table, in its order.
constinit host::Object Player::GameObjectOnHand =
    initialValue<host::Object>("Player.GameObjectOnHand");
constinit float Player::Hp = initialValue<float>("Player.Hp");
constinit int Player::KillCount = initialValue<int>("Player.KillCount");
constinit int Player::Money = initialValue<int>("Player.Money");
constinit float Enemy::maxenemyhp = initialValue<float>("Enemy.maxenemyhp");
constinit int Spawner::EnemyCount = initialValue<int>("Spawner.EnemyCount");
constinit bool Spawner::SPAWN = initialValue<bool>("Spawner.SPAWN");
constinit int Rank::RANK = initialValue<int>("Rank.RANK");
constinit std::array<float, 2> Rank::XP = initialValue<std::array<float, 2>>("Rank.XP");
constinit int Rank::KILLS = initialValue<int>("Rank.KILLS");
constinit int Player::DrawDistance = initialValue<int>("Player.DrawDistance");
constinit bool Player::Cinematic = initialValue<bool>("Player.Cinematic");
constinit bool Player::Zombie = initialValue<bool>("Player.Zombie");
constinit bool Player::Slow = initialValue<bool>("Player.Slow");
constinit std::array<bool, 10> Mlista::done = initialValue<std::array<bool, 10>>("Mlista.done");
constinit float Ui::AudioVolume = initialValue<float>("Ui.AudioVolume");
constinit bool Ui::Ftime = initialValue<bool>("Ui.Ftime");
constinit int Ui::resoid = initialValue<int>("Ui.resoid");
constinit int Crosshair::size = initialValue<int>("Crosshair.size");
constinit int Crosshair::thickness = initialValue<int>("Crosshair.thickness");
constinit int Crosshair::gap = initialValue<int>("Crosshair.gap");
constinit host::Color Crosshair::color = initialValue<host::Color>("Crosshair.color");
constinit float PlayerMotor::mouseSensitivity = initialValue<float>("PlayerMotor.mouseSensitivity");
constinit glm::vec2 FixedTouchField::TouchDist =
    initialValue<glm::vec2>("FixedTouchField.TouchDist");

void registerGameState(host::Registry& registry) {
  forEachVariable([&](const auto& variable) { registry.state(variable.name, variable.address); });
}

void resetGameState() {
  forEachVariable([](const auto& variable) { *variable.address = variable.initial; });
}

}  // namespace game
