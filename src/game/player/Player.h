// The player: the component on the object named and tagged "Player". It runs the game's
// signature rule, slow time — every frame the time scale sinks toward 0.1, and only moving or
// holding fire brings it back to normal speed — and around it the player's start-up and the
// order of everything the player does in a frame: free cinematic flight, the sky's health tint,
// the fall reset, the kill, money and health labels, death and the way back to the first scene,
// with the offer, the hand slot, firing, melee, the prompt, the pick-up and the hold pose in
// their places in the same frame.
//
// A missing reference (camera, label, canvas, audio source, controller) throws
// host::MissingReference where a step uses it, which ends that host call there: the later steps
// of that frame do not run, and the next frame starts afresh.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "game/world/GunFire.h"
#include "host/Audio.h"
#include "host/Component.h"
#include "host/Fields.h"
#include "host/Input.h"
#include "host/Object.h"
#include "host/References.h"
#include "host/Registry.h"
#include "host/Render.h"
#include "host/Widgets.h"

namespace game {

class PlayerMotor;

class Player : public host::Component {
 public:
  // Game-wide (defined with the others in game/state/).
  static bool Cinematic;                 // free flight, body pinned, health held at 100
  static bool Zombie;                    // the spawners' zombie mode
  static bool Slow;                      // set by the settings menu; nothing reads it
  static host::Object GameObjectOnHand;  // the object in the hand slot, or none
  static float Hp;                       // health; 0 or less is death; capped at 100
  static int KillCount;                  // kills since the player's first frame in this scene
  static int DrawDistance;               // the camera's view distance, world units
  static int Money;                      // money since the player's first frame in this scene

  // Scene fields, in the order scenes list them.
  host::Ref<host::Camera> Cam;  // the view; its pose drives every ray and the hold pose
  host::Object Hand;            // the held object copies this object's rotation
  float ReadyToShoot = 0.0f;    // game seconds since the last shot or hit
  host::Template Bullet;
  host::Ref<host::Label> KillCountText, HealthText, MoneyText;
  host::Ref<host::AudioSource> GameAudioS;
  // 0: hit on an enemy; 1: purchase; 2: pick-up, eating, healing or money.
  std::vector<host::Asset> AudioClips;
  host::Ref<host::Canvas> DeadCanvas;  // the death screen, disabled until death
  host::Ref<host::Label> GunText;      // the offer label
  host::Ref<host::Canvas> JoystickCanvas;
  // Fire, use, buy and pick up; inputs::kMobileFire1 on touch devices.
  std::string Fire1{host::input::kFire1.text()};
  // Throw; inputs::kMobileFire2 on touch devices.
  std::string Fire2{host::input::kFire2.text()};
  host::Ref<host::Canvas> SettingsCanvas;
  host::Ref<host::Label> AmmoText;
  host::Ref<PlayerMotor> playermove;               // its movement input drives slow time
  host::Ref<host::Label> MobileFire, MobileThrow;  // captions of the on-screen buttons
  host::Object objectindicator;  // shown while the player looks at something usable
  // Scene content that nothing reads.
  std::vector<host::Object> spawnpoints;
  float Speed = 0.0f;

  static void fields(host::Fields<Player>& f);

  void onCreate() override;
  void onFirstFrame() override;
  void onFrame() override;

 private:
  // An input name taken from a text field, looked up again only when the text changes.
  class FieldName {
   public:
    const host::input::Name& operator()(const std::string& text);

   private:
    std::string text_;
    host::input::Name name_{std::string_view()};
  };

  // The frame, step by step.
  void slowTime();
  void cinematicFlight();
  void offerAndPurchase();
  void healthTint();
  void fallReset();
  void killAndMoneyLabels();
  void healthLabel();
  void death();
  void healthCap();
  void leaving();
  void cooldown();
  void handSlotAndFiring();
  void punchAndMelee();
  void prompt();
  void pickUp();
  void holdPose();

  // The fire and throw buttons by their current names.
  const host::input::Name& fire1() { return fire1Name_(Fire1); }
  const host::input::Name& fire2() { return fire2Name_(Fire2); }

  FieldName fire1Name_, fire2Name_;

  // Each part of the frame below keeps its own fields (registered by its own function, which
  // fields() calls), helpers and state in its own block and file.

  // --- The hand slot, firing and melee (PlayerHandSlot.cpp, PlayerFiring.cpp) ---
  static void handSlotFields(host::Fields<Player>& f);
  // The held object's physics quietened: box collider off, no velocity, no gravity.
  static void carry(host::Object held);
  // Collider and gravity back on, a push of `force` newtons along the view, and an empty hand.
  void throwHeld(host::Object held, float force);
  // The held gun's shot when its trigger, the cooldown and its ammunition allow; `kind` is the
  // kind its id names.
  void shoot(host::Object held, class Gun& gun, gunfire::GunKind kind);
  // The pick-up ray's kinds used on the spot or taken into the hand.
  void pickUpObject(host::Object target);

  // --- Offers and prompts (PlayerOffer.cpp) ---
  static void offerFields(host::Fields<Player>& f);

  // --- Contacts (PlayerContacts.cpp) ---
  static void contactFields(host::Fields<Player>& f);

 public:
  // An enemy bullet costs 1 health and is removed; other contacts do nothing here.
  void onContact(const host::Contact& contact) override;

 private:
  // The offer label's text is composed here and copied only when it changes, so that looking
  // at a stand costs no allocation per frame.
  std::string offerScratch_;
};

// Registers Player.
void registerPlayer(host::Registry& registry);

}  // namespace game
