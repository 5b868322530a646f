/*
 * Supplies the small components that test scenes are built from: they sample input, answer
 * scripted calls, roll random numbers, slow time down and shoot at enemies. registerTestKinds
 * makes them known to the host registry by name, and SimRunnerTest calls it before its first test.
 * During a run the components only change their own members or host services such as the store and
 * the time scale, and the tests judge them afterwards from the dump and the trace.
 */
#include "TestKinds.h"

#include <limits>
#include <stdexcept>

#include <glm/geometric.hpp>

#include "engine/core/Engine.h"
#include "host/Input.h"
#include "host/Physics.h"
#include "host/Random.h"
#include "host/Registry.h"
#include "host/Scene.h"
#include "host/Store.h"
#include "host/Time.h"

#include "app/SimRunner.h"

namespace apptest {

// Each reading replaces the one before, so a dump shows the input of the last frame and not
// whether a key was ever down.
void Probe::onFrame() {
  namespace in = host::input;
  fire = in::held(in::kFire1);
  firePressed = in::pressed(in::kFire1);
  kick = in::held("Kick");
  horizontal = in::axis(in::kHorizontal);
  mouseX = in::mouseDelta().x;
  keyE = in::keyHeld(host::Key::E);
  // The cast drops the fraction, so 4.98 s after the runner's fixed start reads as 4.
  wallSeconds = static_cast<int>(host::time::wallNow().seconds - app::kRunnerClockStart.seconds);
}

// std::to_string writes six decimals, so ("hi", 1.5, true) becomes "hi 1.500000!".
void Counter::say(const std::string& text, float scale, bool loud) {
  said = text + " " + std::to_string(scale) + (loud ? "!" : "");
}

void Counter::remember(int whole, float real) {
  host::store::writeInt("counter.whole", whole);
  host::store::writeFloat("counter.real", real);
}

void Counter::boom() { throw std::runtime_error("the counter broke"); }

// The handler names are what an input script gives as "method".
void Counter::fields(host::Fields<Counter>& f) {
  f("hits", &Counter::hits)("said", &Counter::said);
  f.handler("add", &Counter::add)
      .handler("say", &Counter::say)
      .handler("remember", &Counter::remember)
      .handler("boom", &Counter::boom);
}

void Dice::onFrame() {
  // One roll a frame until there are five, so a run of eight frames still ends with five.
  if (rolls.size() < 5) rolls.push_back(host::random::range(0, 1000000));
}

// The factor compounds: four frames run at 1, 0.5, 0.25 and 0.125, leaving 0.0625.
void Slower::onFrame() { host::time::setTimeScale(host::time::timeScale() * 0.5f); }

namespace {

// The nearest scene object tagged "Enemy" to `from`, or none.
host::Object nearestEnemy(glm::vec3 from) {
  const engine::ObjectTable& objects = engine::Engine::get().objects();
  host::Object nearest;
  float best = std::numeric_limits<float>::max();
  // Only root objects are visited, so an enemy parented to another object is not found.
  for (std::uint32_t index : objects.roots()) {
    const host::Object object = objects.handle(index);
    if (objects.slot(index).realm != engine::Realm::Scene || !object.hasTag("Enemy")) continue;
    const float distance = glm::distance(object.position(), from);
    // The strict comparison keeps the first of two equally near enemies.
    if (distance < best) {
      best = distance;
      nearest = object;
    }
  }
  return nearest;
}

}  // namespace

void ArmedPlayer::onFrame() {
  sinceShot += host::time::frameTime();
  if (!host::input::held(host::input::kFire1) || sinceShot < interval) return;
  const glm::vec3 muzzle = Muzzle.position();
  const host::Object enemy = nearestEnemy(muzzle);
  // Leaving before the reset keeps the shot ready, so it is fired on the first frame that has an
  // enemy while fire is held.
  if (!enemy) return;
  sinceShot = 0.0f;
  const glm::vec3 aim = enemy.position() + glm::vec3(0.0f, 1.0f, 0.0f);  // the body's middle
  const glm::vec3 direction = glm::normalize(aim - muzzle);
  const glm::quat none{1.0f, 0.0f, 0.0f, 0.0f};
  // The bullet starts one unit ahead of the muzzle, along the line to the target.
  const host::Object bullet = host::scene::instantiate(Bullet, muzzle + direction, none);
  bullet.component<host::Rigidbody>().addForce(push * direction);
  host::scene::remove(bullet, 3.0f);
  ++shots;
}

void ArmedPlayer::fields(host::Fields<ArmedPlayer>& f) {
  f("Muzzle", &ArmedPlayer::Muzzle)("Bullet", &ArmedPlayer::Bullet)("push", &ArmedPlayer::push);
  f("interval", &ArmedPlayer::interval)("sinceShot", &ArmedPlayer::sinceShot);
  f("shots", &ArmedPlayer::shots);
}

// Each state entry appears in the dump's "state" object under the name given here.
void registerTestKinds() {
  host::registry()
      .component<Probe>("Probe")
      .component<Counter>("Counter")
      .component<Dice>("Dice")
      .component<Slower>("Slower")
      .component<ArmedPlayer>("ArmedPlayer")
      .state("Probe.fire", &Probe::fire)
      .state("Probe.firePressed", &Probe::firePressed)
      .state("Probe.kick", &Probe::kick)
      .state("Probe.horizontal", &Probe::horizontal)
      .state("Probe.mouseX", &Probe::mouseX)
      .state("Probe.keyE", &Probe::keyE)
      .state("Probe.wallSeconds", &Probe::wallSeconds);
}

}  // namespace apptest
