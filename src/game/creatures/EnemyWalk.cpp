// The enemy's walk routine: its movement brain. Each pass measures how far both player objects
// are, decides to chase the first player over the navigation mesh (faster the farther away, and
// faster as enemies grow tougher through Enemy::maxenemyhp) or to hold its ground facing the
// main camera, waits, and goes round again. Close to the player it decides every frame; beyond
// 10 m it waits 0.03 game seconds per metre. Armed enemies hold at their engage distance
// LookAtFloat; bare-handed ones close in to 2 m and hold only at the player's height. One
// routine loops for the enemy's whole life, so deciding every frame costs no new routine. A pass
// that fails (no player, agent or camera) ends the routine: the enemy stops deciding. So does a
// missing animator, quietly, once the agent has its orders: the body shows each decision by its
// bool "IDLE" (true while holding) and, while chasing, the float "Speed" (m/s) that picks a walk
// or a run.
#include <glm/geometric.hpp>

#include "game/creatures/Enemy.h"
#include "host/Render.h"
#include "host/Time.h"

namespace game {

namespace {

constexpr float kFarChase = 30.0f;            // m: beyond this either player is chased fastest
constexpr float kPunchRange = 2.0f;           // m: how close a bare-handed enemy comes
constexpr float kHeightBand = 0.5f;           // m above or below a player: at its height
constexpr float kNearWait = 10.0f;            // m: nearer than this, decide again every frame
constexpr float kWaitPerMetre = 0.1f * 0.3f;  // game seconds of waiting per metre beyond
// Chase speeds above Enemy::maxenemyhp, m/s, by what the pass saw.
constexpr float kFarBoost = 8.0f;
constexpr float kOutOfRangeBoost = 3.0f;
constexpr float kClosingBoost = 1.0f;
constexpr float kOffHeightBoost = 4.0f;

const host::AnimatorParameter kIdle{"IDLE"};
const host::AnimatorParameter kSpeed{"Speed"};

bool atHeightOf(float enemyY, float playerY) {
  return playerY - kHeightBand <= enemyY && enemyY <= playerY + kHeightBand;
}

}  // namespace

host::Routine Enemy::Walk() {
  for (;;) {
    const glm::vec3 e = object().position();
    const glm::vec3 p1 = pelaaja.position();
    const glm::vec3 p2 = pelaaja2.position();
    const float d1 = glm::distance(e, p1);
    const float d2 = glm::distance(e, p2);
    const float l = LookAtFloat;
    const bool armed = static_cast<bool>(HoldingObject);

    // The first row of the decision table that holds: a hold, or a chase this much faster than
    // Enemy::maxenemyhp.
    bool hold = false;
    float boost = 0.0f;
    if (d1 > kFarChase || d2 > kFarChase) {
      boost = kFarBoost;
    } else if (d1 > l || d2 > l) {
      boost = kOutOfRangeBoost;
    } else if (!armed && (d1 > kPunchRange || d2 > kPunchRange)) {
      boost = kClosingBoost;
    } else if (armed) {
      hold = true;
    } else {
      // Standing within reach also winds the punch timer on a little at every decision.
      timetoshoot += host::time::frameTime() / 5.0f;
      if (atHeightOf(e.y, p1.y) || atHeightOf(e.y, p2.y))
        hold = true;
      else
        boost = kOffHeightBoost;
    }

    if (hold) {
      const glm::vec3 camera = host::render::mainCamera()->object().position();
      object().lookAt({camera.x, e.y, camera.z});  // about the vertical axis only
      Agent->stop();
      Agent->resetPath();
      if (!anim) co_return;
      anim->setBool(kIdle, true);
    } else {
      Agent->speed = maxenemyhp + boost;
      Agent->setDestination(p1);  // always the first player, whichever met the condition
      if (!anim) co_return;
      anim->setBool(kIdle, false);
      anim->setFloat(kSpeed, Agent->speed);
    }

    if (d1 < kNearWait)
      co_await host::waitEndOfFrame();
    else
      co_await host::waitGameSeconds(d1 * kWaitPerMetre);
  }
}

}  // namespace game
