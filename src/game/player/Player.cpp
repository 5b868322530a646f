#include "game/player/Player.h"

#include "game/creatures/Enemy.h"
#include "game/menus/Ui.h"
#include "game/motor/PlayerMotor.h"
#include "game/shared/Names.h"
#include "game/state/StoreKeys.h"
#include "host/Application.h"
#include "host/Physics.h"
#include "host/Scene.h"
#include "host/Screen.h"
#include "host/Text.h"
#include "host/Time.h"

namespace game {

namespace {

constexpr int kTargetFrameRate = 120;      // frames per second
constexpr float kSlowestTimeScale = 0.1f;  // slow time sinks to this and stays
constexpr float kFullHealth = 100.0f;
constexpr float kFallHeight = -30.0f;  // m: at or below this the player is put back
constexpr glm::vec3 kFallResetPosition{0.0f, 30.0f, 0.0f};
constexpr int kEditorDrawDistance = 500;  // world units
constexpr std::string_view kFirstScene = "0";

void freeCursor() {
  host::cursor::setLocked(false);
  host::cursor::setVisible(true);
}

}  // namespace

void Player::fields(host::Fields<Player>& f) {
  f("Cam", &Player::Cam)("Hand", &Player::Hand)("ReadyToShoot", &Player::ReadyToShoot);
  f("Bullet", &Player::Bullet)("KillCountText", &Player::KillCountText);
  f("HealthText", &Player::HealthText)("MoneyText", &Player::MoneyText);
  f("GameAudioS", &Player::GameAudioS)("AudioClips", &Player::AudioClips);
  f("DeadCanvas", &Player::DeadCanvas)("GunText", &Player::GunText);
  f("JoystickCanvas", &Player::JoystickCanvas)("Fire1", &Player::Fire1)("Fire2", &Player::Fire2);
  f("SettingsCanvas", &Player::SettingsCanvas)("AmmoText", &Player::AmmoText);
  f("playermove", &Player::playermove)("MobileFire", &Player::MobileFire);
  f("MobileThrow", &Player::MobileThrow)("objectindicator", &Player::objectindicator);
  f("spawnpoints", &Player::spawnpoints)("Speed", &Player::Speed);
  handSlotFields(f);
  offerFields(f);
  contactFields(f);
}

const host::input::Name& Player::FieldName::operator()(const std::string& text) {
  if (text != text_) {
    text_ = text;
    name_ = host::input::Name(std::string_view(text_));
  }
  return name_;
}

void Player::onCreate() {
  host::application::setTargetFrameRate(kTargetFrameRate);
  PlayerMotor::mouseSensitivity =
      storekeys::read(storekeys::kMouseSensitivity, storekeys::kMouseSensitivityAtPlayerCreation);
}

void Player::onFirstFrame() {
  // An overlay that takes pointer input keeps the cursor free; otherwise the view owns it.
  if (SettingsCanvas->enabled() || JoystickCanvas->enabled()) {
    freeCursor();
  } else {
    host::cursor::setLocked(true);
    host::cursor::setVisible(false);
  }
  GameObjectOnHand = {};
  Enemy::maxenemyhp = 2.0f;
  if (host::application::isDevelopmentRun()) DrawDistance = kEditorDrawDistance;
  Cam->farClip = static_cast<float>(DrawDistance);
  GameAudioS->setVolume(Ui::AudioVolume);
  Hp = kFullHealth;
  KillCount = 0;
  Money = 0;
  host::time::setTimeScale(1.0f);
  if (host::application::isMobilePlatform()) {
    JoystickCanvas->setEnabled(true);
    Fire1 = inputs::kMobileFire1.text();
    Fire2 = inputs::kMobileFire2.text();
  }
}

void Player::onFrame() {
  slowTime();
  if (Cinematic) cinematicFlight();
  offerAndPurchase();
  healthTint();
  fallReset();
  killAndMoneyLabels();
  healthLabel();
  death();
  healthCap();
  leaving();
  cooldown();
  handSlotAndFiring();
  punchAndMelee();
  prompt();
  pickUp();
  holdPose();
}

// Moving or holding fire restarts normal speed; every frame then takes twice the physics step
// off the scale. The subtraction may dip below the floor for one frame; the next lifts it back.
void Player::slowTime() {
  const PlayerMotor& motor = *playermove;
  if (host::input::held(fire1()) || motor.horizontalInput != 0.0f || motor.verticalInput != 0.0f)
    host::time::setTimeScale(1.0f);
  const float scale = host::time::timeScale();
  if (scale > kSlowestTimeScale)
    host::time::setTimeScale(scale - 2.0f * host::time::physicsStep());
  else
    host::time::setTimeScale(kSlowestTimeScale);
}

// A per-frame move along the view, not scaled by the frame time, with the body pinned so that
// physics does not pull it back. Nothing unpins it again.
void Player::cinematicFlight() {
  const bool mobile = host::application::isMobilePlatform();
  const float v = host::input::axis(mobile ? inputs::kMobileVertical : host::input::kVertical);
  const float h = host::input::axis(mobile ? inputs::kMobileHorizontal : host::input::kHorizontal);
  const host::Object view = Cam->object();
  host::Object body = object();
  body.setPosition(body.position() + view.forward() * v + view.right() * h);
  // Position frozen on all three axes and nothing else: rotation is free, also where the scene
  // had frozen it.
  auto& rigidbody = body.component<host::Rigidbody>();
  rigidbody.constraints = host::kFreezePosition;
  rigidbody.freezePosition = false;
  rigidbody.freezeRotation = false;
}

// The offer label of a stand in view, and buying from it. Not built yet.

// Full health clears to white; lower health to an ever redder sky.
void Player::healthTint() {
  host::Camera& camera = *Cam;
  camera.clearFlags = host::ClearMode::SolidColor;
  camera.backgroundColor = {1.0f, Hp / 100.0f, Hp / 100.0f, 0.0f};
}

// Keeps the body's velocity: the player comes back falling as fast as it fell.
void Player::fallReset() {
  host::Object body = object();
  if (body.position().y <= kFallHeight) body.setPosition(kFallResetPosition);
}

void Player::killAndMoneyLabels() {
  KillCountText->text = host::text::formatInt(KillCount);
  MoneyText->text = host::text::formatInt(Money);
}

void Player::healthLabel() {
  if (Cinematic) {
    Hp = kFullHealth;
    return;
  }
  HealthText->text = host::text::formatInt(host::text::roundToEven(Hp));
}

// Runs in every frame while health is gone, after slow time has lifted the scale again.
void Player::death() {
  if (Hp > 0.0f) return;
  host::time::setTimeScale(0.0f);
  freeCursor();
  DeadCanvas->setEnabled(true);
}

void Player::healthCap() {
  if (Hp >= kFullHealth && !Cinematic) Hp = kFullHealth;
}

// The scene changes after this frame; the rest of the frame still runs.
void Player::leaving() {
  if (!host::input::pressed(host::input::kCancel)) return;
  host::scene::load(kFirstScene);
  freeCursor();
}

void Player::cooldown() { ReadyToShoot += host::time::frameTime(); }

void registerPlayer(host::Registry& registry) { registry.component<Player>("Player"); }

}  // namespace game
