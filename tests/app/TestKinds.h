// Component kinds that exist only in the runner's in-process tests: the game registers none yet,
// and "call", scripted input and the seed need something in the scene to act on.
#pragma once

#include <string>
#include <vector>

#include "host/Component.h"
#include "host/Fields.h"
#include "host/References.h"

namespace apptest {

// Copies what this frame's input looks like into game-wide variables ("Probe.fire" …), so
// the trace shows the input of every frame.
struct Probe : host::Component {
  static inline bool fire = false;         // held("Fire1")
  static inline bool firePressed = false;  // pressed("Fire1")
  static inline bool kick = false;         // held("Kick"), a name no key is bound to
  static inline float horizontal = 0;      // axis("Horizontal")
  static inline float mouseX = 0;          // mouseDelta().x, pixels
  static inline bool keyE = false;         // keyHeld(E)
  static inline int wallSeconds = 0;       // wallNow() − the runner clock's start, s
  void onFrame() override;
};

// A target for "call": handlers that change its fields, write the store, or throw.
struct Counter : host::Component {
  int hits = 0;
  std::string said;
  void add(int amount) { hits += amount; }
  void say(const std::string& text, float scale, bool loud);
  void remember(int whole, float real);  // writes "counter.whole" and "counter.real"
  void boom();                           // throws
  static void fields(host::Fields<Counter>& f);
};

// Draws one random number a frame for its first few frames.
struct Dice : host::Component {
  std::vector<int> rolls;
  void onFrame() override;
  static void fields(host::Fields<Dice>& f) { f("rolls", &Dice::rolls); }
};

// Halves the time scale every frame.
struct Slower : host::Component {
  void onFrame() override;
};

// A stand-in for the player's gun, for runs that need kills: while "Fire1" is held it fires a
// copy of Bullet (tagged "Bullet", with a rigid body) from one metre in front of Muzzle every
// `interval` game seconds, pushed toward the nearest object tagged "Enemy"; each bullet goes
// after 3 game seconds. Test-only: the game's own firing belongs to the player.
struct ArmedPlayer : host::Component {
  host::Object Muzzle;
  host::Template Bullet;
  float push = 60.0f;      // N, for one physics step: 24 m/s on a 0.05 kg bullet at 0.02 s
  float interval = 0.2f;   // game seconds between shots
  float sinceShot = 0.0f;  // game seconds
  int shots = 0;
  void onFrame() override;
  static void fields(host::Fields<ArmedPlayer>& f);
};

// Registers the kinds above and Probe's variables; repeating it does nothing.
void registerTestKinds();

}  // namespace apptest
