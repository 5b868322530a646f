// The soak's player: hands on the same named buttons and axes that tarnquil-sim's input scripts
// hold (src/app/InputScript.cpp), decided from what the screen shows instead of a list of frames,
// so that it can go on for an hour. On the title screen it turns the ZOMBIES mode on in the
// settings page (once: the mode stays on for the rest of the process) and enters the arena. In
// the arena it picks up the nearest gun, bat or crate it can reach, buys a gun at a stand once
// its kills have paid for one, takes a medkit once hurt, turns to the nearest enemy, keeps
// moving (which holds slow time off) and fires, swings or throws; a gun is thrown once it is
// empty or has been carried for a minute, a crate after a moment, so weapons and objects keep
// changing hands. When the death screen comes it presses Escape, as its hint says, and enters
// the arena again from the title screen. Something it walked at without getting nearer is left
// alone for half a minute.
//
// think() runs between frames and reads the objects; apply() runs in the frame's input step (the
// engine's input feeder) and only presses, so the frame's timing holds nothing of the player.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/Engine.h"
#include "engine/core/ObjectTable.h"
#include "engine/input/Input.h"
#include "engine/input/NameTable.h"
#include "game/motor/PlayerMotor.h"
#include "game/player/Player.h"
#include "game/world/Buy.h"
#include "game/world/Gun.h"
#include "host/Object.h"

namespace soak {

class SoakPlayer {
 public:
  explicit SoakPlayer(std::uint32_t seed) : random_(seed) {}

  // Between frames: what the hands do in the next frame. `gameTime` in game seconds.
  void think(engine::Engine& engine, double gameTime) {
    if (engine.sceneName() != scene_) {
      scene_ = engine.sceneName();
      sceneFrame_ = 0;
      dead_ = false;
      player_ = {};
      carried_ = {};
      avoid_.clear();
    }
    ++sceneFrame_;
    now_ = gameTime;
    next_ = Hands{};
    if (scene_ == kTitleScene)
      title(engine);
    else if (scene_ == kArenaScene)
      arena(engine);
    else if (sceneFrame_ % 120 == 0)
      next_.cancel = true;  // somewhere else: back to the title screen
  }

  // In the frame's input step.
  void apply(engine::Engine& engine) {
    engine::Input& input = engine.input();
    press(input, fire1_, next_.fire1, fire1Down_);
    if (press(input, fire2_, next_.fire2, fire2Down_)) ++throws_;
    if (next_.cancel) input.tap(cancel_);
    input.setAxis(horizontal_, next_.h);
    input.setAxis(vertical_, next_.v);
    input.setAxis(mouseX_, next_.mx);
    input.setAxis(mouseY_, next_.my);
    if (next_.click)
      for (engine::Service* service : engine.services())
        if (service->scriptClick(next_.click)) break;
  }

  int deaths() const { return deaths_; }
  int arenaEntries() const { return entries_; }
  int pickups() const { return pickups_; }  // things taken into the hand
  int throws() const { return throws_; }    // presses of the throw button
  int purchases() const { return purchases_; }
  double longestLife() const { return longestLife_; }  // game s in the arena between deaths

 private:
  static constexpr std::string_view kTitleScene = "0";
  static constexpr std::string_view kArenaScene = "arena";
  static constexpr float kGain = 0.08f;            // share of an aiming error taken per frame
  static constexpr float kLookLimit = 1.5f;        // the largest look axis value given
  static constexpr float kReach = 4.5f;            // m on the floor from the body, to take a thing
  static constexpr float kHighest = 2.2f;          // m; things above this are left on their shelf
  static constexpr double kCarryGun = 60.0;        // game s before a gun is thrown away
  static constexpr double kCarryCrate = 1.5;       // game s before a crate is thrown
  static constexpr double kCarryBat = 40.0;        // game s
  static constexpr double kAvoidFor = 30.0;        // game s a thing out of reach is left alone
  static constexpr float kMinimumProgress = 0.4f;  // m a second, walking

  struct Hands {
    bool fire1 = false, fire2 = false, cancel = false;
    float h = 0.0f, v = 0.0f, mx = 0.0f, my = 0.0f;
    host::Object click;
  };
  struct Avoided {
    host::Object object;
    double until;
  };

  // Holds or lets go of `name`; true when it goes down.
  static bool press(engine::Input& input, engine::NameId name, bool down, bool& isDown) {
    if (down == isDown) return false;
    if (down)
      input.hold(name);
    else
      input.release(name);
    isDown = down;
    return down;
  }

  // The title screen: every half second one click, the next that leads into a zombie arena.
  void title(engine::Engine& engine) {
    if (sceneFrame_ % 60 != 0) return;
    const engine::ObjectTable& objects = engine.objects();
    const host::Object toggle = objects.findActiveByName("ZombieToggle");
    if (!game::Player::Zombie)
      next_.click = toggle ? toggle : objects.findActiveByName("SettingsButton");
    else if (toggle)
      next_.click = objects.findActiveByName("BackButton");
    else
      next_.click = objects.findActiveByName("ArenaButton");
  }

  void arena(engine::Engine& engine) {
    if (sceneFrame_ == 1) {
      ++entries_;
      enteredAt_ = now_;
      money_ = 0;
    }
    if (sceneFrame_ < 30) return;  // the first frames set the scene up
    if (!player_) {
      player_ = engine.objects().findActiveByName("Player");
      if (!player_) return;
      camera_ = player_.findChild("Head").findChild("Camera");
      lastPosition_ = player_.position();
    }
    if (game::Player::Hp <= 0.0f) {
      if (!dead_) {
        dead_ = true;
        ++deaths_;
        deathFrame_ = sceneFrame_;
      }
      // A second on the death screen, then Escape, as its hint says.
      if (sceneFrame_ - deathFrame_ == 120) next_.cancel = true;
      return;
    }

    if (game::Player::Money < money_) ++purchases_;
    money_ = game::Player::Money;
    longestLife_ = std::max(longestLife_, now_ - enteredAt_);

    const glm::vec3 body = player_.position();
    look(engine, body);
    const host::Object held = game::Player::GameObjectOnHand;
    if (held != carried_) {
      if (held) ++pickups_;
      carried_ = held;
      carriedSince_ = now_;
    }
    const double carried = now_ - carriedSince_;

    if (!held) {
      if (thing_) {
        // A stand is bought from at its counter, a thing taken where it lies.
        const bool stand = thing_.hasTag("Buy");
        const glm::vec3 at = thing_.position() + glm::vec3(0.0f, stand ? 1.1f : 0.0f, 0.0f);
        walkTo(at, body, 2.5f);
        if (flatDistance(at, body) < (stand ? 3.0f : kReach)) pulseFire(1);
      } else if (enemy_) {
        walkTo(enemy_.position(), body, 2.0f);  // fists
        if (flatDistance(enemy_.position(), body) < 5.0f) pulseFire(1);
      } else {
        wander();
      }
    } else if (held.hasTag("Gun")) {
      const game::Gun* gun = held.findComponent<game::Gun>();
      if (!gun || gun->ammo < 1 || carried > kCarryGun) {
        next_.fire2 = true;  // thrown away
        avoidLater(held);
      } else if (enemy_) {
        fight(enemy_.position(), body);
        pulseFire(8);
      } else {
        wander();
      }
    } else if (held.hasTag("Melee")) {
      if (carried > kCarryBat) {
        next_.fire2 = true;
        avoidLater(held);
      } else if (enemy_) {
        walkTo(enemy_.position(), body, 2.0f);
        if (flatDistance(enemy_.position(), body) < 6.0f) pulseFire(1);
      } else {
        wander();
      }
    } else {
      // A crate or a barrel: at the nearest enemy, or anywhere once it has been held a while.
      if (enemy_) aimAt(enemy_.position(), body);
      next_.v = 0.5f;
      if (carried > kCarryCrate) {
        next_.fire2 = true;
        avoidLater(held);
      }
    }
    unstick(body);
  }

  // The nearest enemy and the nearest thing worth taking.
  void look(engine::Engine& engine, glm::vec3 body) {
    enemy_ = {};
    thing_ = {};
    float enemyDistance = 1e9f, thingDistance = 1e9f;
    const engine::ObjectTable& objects = engine.objects();
    const bool hurt = game::Player::Hp < 60.0f;
    std::erase_if(avoid_, [&](const Avoided& a) { return a.until < now_ || !a.object; });
    for (std::uint32_t i = 0; i < objects.slotCount(); ++i) {
      const engine::ObjectData& data = objects.slot(i);
      if (!data.inPlay()) continue;
      const bool enemy = data.tag == "Enemy";
      const bool gun = data.tag == "Gun", bat = data.tag == "Melee", crate = data.tag == "Item";
      const bool medkit = hurt && data.tag == "Hp";
      const bool stand = data.tag == "Buy";
      if (!enemy && !gun && !bat && !crate && !medkit && !stand) continue;
      const host::Object object = objects.handle(i);
      const glm::vec3 at = objects.worldPosition(i);
      const float distance = flatDistance(at, body);
      if (enemy) {
        if (distance < enemyDistance) {
          enemyDistance = distance;
          enemy_ = object;
        }
        continue;
      }
      if (object == game::Player::GameObjectOnHand || at.y > kHighest || avoided(object)) continue;
      if (gun) {
        const game::Gun* g = object.findComponent<game::Gun>();
        if (!g || g->ammo < 1) continue;
      }
      if (stand && !affordableGun(object)) continue;
      // Guns and medkits first, then a stand's gun; crates and bats count as three times as far.
      const float weighted = gun || medkit ? distance : (stand ? 1.5f : 3.0f) * distance;
      if (weighted < thingDistance) {
        thingDistance = weighted;
        thing_ = object;
      }
    }
  }

  // A stand that is open and sells a gun the player has the money for.
  static bool affordableGun(host::Object object) {
    const game::Buy* stand = object.findComponent<game::Buy>();
    return stand && !stand->Block && game::Player::Money >= stand->Cost &&
           stand->BuyObj.prototype().hasTag("Gun");
  }

  bool avoided(host::Object object) const {
    return std::any_of(avoid_.begin(), avoid_.end(),
                       [&](const Avoided& a) { return a.object == object; });
  }
  void avoidLater(host::Object object) {
    if (!avoided(object)) avoid_.push_back({object, now_ + kAvoidFor});
  }

  static float flatDistance(glm::vec3 a, glm::vec3 b) {
    return glm::length(glm::vec2(a.x - b.x, a.z - b.z));
  }

  static float wrapDegrees(float degrees) {
    while (degrees > 180.0f) degrees -= 360.0f;
    while (degrees < -180.0f) degrees += 360.0f;
    return degrees;
  }

  // Turns the view toward `target` (yaw on the body, pitch on the camera); returns the yaw error
  // in degrees.
  float aimAt(glm::vec3 target, glm::vec3 body) {
    const float sensitivity = std::max(1.0f, game::PlayerMotor::mouseSensitivity);
    const glm::vec3 facing = player_.forward();
    const float yaw = glm::degrees(std::atan2(facing.x, facing.z));
    const float wanted = glm::degrees(std::atan2(target.x - body.x, target.z - body.z));
    const float yawError = wrapDegrees(wanted - yaw);
    next_.mx = std::clamp(yawError * kGain / sensitivity, -kLookLimit, kLookLimit);
    if (camera_) {
      const glm::vec3 eye = camera_.position();
      const glm::vec3 view = camera_.forward();
      const float down = glm::degrees(std::asin(std::clamp(-view.y, -1.0f, 1.0f)));
      const float wantedDown =
          glm::degrees(std::atan2(eye.y - target.y, flatDistance(target, eye)));
      next_.my = std::clamp(-(wantedDown - down) * kGain / sensitivity, -kLookLimit, kLookLimit);
    }
    return yawError;
  }

  // Walks up to `stopAt` m from the target, facing it.
  void walkTo(glm::vec3 target, glm::vec3 body, float stopAt) {
    const float yawError = aimAt(target, body);
    const float distance = flatDistance(target, body);
    if (distance < stopAt) {
      next_.h = (sceneFrame_ / 60) % 2 ? 0.3f : -0.3f;  // a shuffle keeps slow time off
      return;
    }
    next_.v = std::fabs(yawError) < 45.0f ? 1.0f : 0.3f;
  }

  // Facing the enemy, stepping from side to side, backing off when it comes close.
  void fight(glm::vec3 target, glm::vec3 body) {
    aimAt(target, body);
    const float distance = flatDistance(target, body);
    next_.h = (sceneFrame_ / 240) % 2 ? 1.0f : -1.0f;
    next_.v = distance < 6.0f ? -1.0f : (distance > 20.0f ? 1.0f : 0.0f);
  }

  void wander() {
    next_.v = 1.0f;
    next_.mx = 0.05f;
  }

  // Fire held for `every` - 1 frames of each `every` (1: a press every other frame).
  void pulseFire(long every) {
    next_.fire1 = every == 1 ? sceneFrame_ % 2 == 0 : sceneFrame_ % every != 0;
  }

  // Once a second: a walk that got nowhere gives up its goal for a while and steps aside.
  void unstick(glm::vec3 body) {
    if (dodge_ > 0) {
      --dodge_;
      next_.v = -0.5f;
      next_.h = dodgeSide_;
      next_.mx = dodgeSide_ * 0.1f;
      return;
    }
    if (sceneFrame_ % 120 != 0) return;
    const bool walking = next_.v > 0.5f;
    const float moved = flatDistance(body, lastPosition_);
    lastPosition_ = body;
    if (!walking || moved >= kMinimumProgress) return;
    if (thing_) avoidLater(thing_);
    dodge_ = 90;
    dodgeSide_ = std::uniform_int_distribution<int>(0, 1)(random_) ? 1.0f : -1.0f;
  }

  const engine::NameId fire1_ = engine::NameTable::instance().resolve("Fire1");
  const engine::NameId fire2_ = engine::NameTable::instance().resolve("Fire2");
  const engine::NameId cancel_ = engine::NameTable::instance().resolve("Cancel");
  const engine::NameId horizontal_ = engine::NameTable::instance().resolve("Horizontal");
  const engine::NameId vertical_ = engine::NameTable::instance().resolve("Vertical");
  const engine::NameId mouseX_ = engine::NameTable::instance().resolve("Mouse X");
  const engine::NameId mouseY_ = engine::NameTable::instance().resolve("Mouse Y");

  std::mt19937 random_;
  std::string scene_;
  long sceneFrame_ = 0;
  double now_ = 0.0;
  Hands next_;
  bool fire1Down_ = false, fire2Down_ = false;
  bool dead_ = false;
  long deathFrame_ = 0;
  int deaths_ = 0, entries_ = 0, pickups_ = 0, throws_ = 0, purchases_ = 0;
  int money_ = 0;
  double enteredAt_ = 0.0, longestLife_ = 0.0;
  host::Object player_, camera_, enemy_, thing_, carried_;
  double carriedSince_ = 0.0;
  std::vector<Avoided> avoid_;
  glm::vec3 lastPosition_{0.0f};
  int dodge_ = 0;
  float dodgeSide_ = 1.0f;
};

}  // namespace soak
