#include "game/state/GameState.h"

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

// Initial values, once: the definitions below and resetGameState() both use them.
constexpr float kHp = 100.0f;
constexpr int kDrawDistance = 100;  // world units
constexpr float kMaxEnemyHp = 2.0f;
constexpr int kRank = 1;
constexpr float kAudioVolume = 0.1f;
constexpr int kCrosshairSize = 10;  // pixels
constexpr int kCrosshairThickness = 5;
constexpr int kCrosshairGap = 6;
constexpr host::Color kCrosshairColor{1.0f, 1.0f, 1.0f, 1.0f};
constexpr float kMouseSensitivity = 10.0f;

}  // namespace

// --- A run in one scene: the player's first frame resets these for every scene with a player.
host::Object Player::GameObjectOnHand{};
float Player::Hp = kHp;
int Player::KillCount = 0;
int Player::Money = 0;
float Enemy::maxenemyhp = kMaxEnemyHp;

// --- The spawners' counters: each spawner's first frame resets them.
int Spawner::EnemyCount = 0;
bool Spawner::SPAWN = false;

// --- Progression: the rank display's first frame reloads these from the settings store, and
// every rank-up stores them again.
int Rank::RANK = kRank;
std::array<float, 2> Rank::XP{0.0f, 0.0f};
int Rank::KILLS = 0;

// --- The view distance: the settings menu's creation reloads it from the store; the player's
// first frame raises it in a development run.
int Player::DrawDistance = kDrawDistance;

// --- The rest of the process: nothing resets these; they keep the last value set (the modes
// and volume by the settings menu, the mission flags by mission triggers, the crosshair by its
// setters, the look sensitivity by the player's creation and the menu, the touch drag by the
// touch look area every frame).
bool Player::Cinematic = false;
bool Player::Zombie = false;
bool Player::Slow = false;
std::array<bool, 10> Mlista::done{};
float Ui::AudioVolume = kAudioVolume;
bool Ui::Ftime = false;
int Ui::resoid = 0;
int Crosshair::size = kCrosshairSize;
int Crosshair::thickness = kCrosshairThickness;
int Crosshair::gap = kCrosshairGap;
host::Color Crosshair::color = kCrosshairColor;
float PlayerMotor::mouseSensitivity = kMouseSensitivity;
glm::vec2 FixedTouchField::TouchDist{0.0f, 0.0f};

void registerGameState(host::Registry& registry) {
  registry.state("Player.Cinematic", &Player::Cinematic)
      .state("Player.Zombie", &Player::Zombie)
      .state("Player.Slow", &Player::Slow)
      .state("Player.GameObjectOnHand", &Player::GameObjectOnHand)
      .state("Player.Hp", &Player::Hp)
      .state("Player.KillCount", &Player::KillCount)
      .state("Player.DrawDistance", &Player::DrawDistance)
      .state("Player.Money", &Player::Money)
      .state("Enemy.maxenemyhp", &Enemy::maxenemyhp)
      .state("Spawner.EnemyCount", &Spawner::EnemyCount)
      .state("Spawner.SPAWN", &Spawner::SPAWN)
      .state("Rank.RANK", &Rank::RANK)
      .state("Rank.XP", &Rank::XP)
      .state("Rank.KILLS", &Rank::KILLS)
      .state("Mlista.done", &Mlista::done)
      .state("Ui.AudioVolume", &Ui::AudioVolume)
      .state("Ui.Ftime", &Ui::Ftime)
      .state("Ui.resoid", &Ui::resoid)
      .state("Crosshair.size", &Crosshair::size)
      .state("Crosshair.thickness", &Crosshair::thickness)
      .state("Crosshair.gap", &Crosshair::gap)
      .state("Crosshair.color", &Crosshair::color)
      .state("PlayerMotor.mouseSensitivity", &PlayerMotor::mouseSensitivity)
      .state("FixedTouchField.TouchDist", &FixedTouchField::TouchDist);
}

void resetGameState() {
  Player::GameObjectOnHand = {};
  Player::Hp = kHp;
  Player::KillCount = 0;
  Player::Money = 0;
  Enemy::maxenemyhp = kMaxEnemyHp;

  Spawner::EnemyCount = 0;
  Spawner::SPAWN = false;

  Rank::RANK = kRank;
  Rank::XP = {0.0f, 0.0f};
  Rank::KILLS = 0;

  Player::DrawDistance = kDrawDistance;

  Player::Cinematic = false;
  Player::Zombie = false;
  Player::Slow = false;
  Mlista::done = {};
  Ui::AudioVolume = kAudioVolume;
  Ui::Ftime = false;
  Ui::resoid = 0;
  Crosshair::size = kCrosshairSize;
  Crosshair::thickness = kCrosshairThickness;
  Crosshair::gap = kCrosshairGap;
  Crosshair::color = kCrosshairColor;
  PlayerMotor::mouseSensitivity = kMouseSensitivity;
  FixedTouchField::TouchDist = {0.0f, 0.0f};
}

}  // namespace game
