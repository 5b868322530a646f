#include "TestKinds.h"

#include <stdexcept>

#include "host/Input.h"
#include "host/Random.h"
#include "host/Registry.h"
#include "host/Store.h"
#include "host/Time.h"

namespace apptest {

void Probe::onFrame() {
  namespace in = host::input;
  fire = in::held(in::kFire1);
  firePressed = in::pressed(in::kFire1);
  kick = in::held("Kick");
  horizontal = in::axis(in::kHorizontal);
  mouseX = in::mouseDelta().x;
  keyE = in::keyHeld(host::Key::E);
}

void Counter::say(const std::string& text, float scale, bool loud) {
  said = text + " " + std::to_string(scale) + (loud ? "!" : "");
}

void Counter::remember(int whole, float real) {
  host::store::writeInt("counter.whole", whole);
  host::store::writeFloat("counter.real", real);
}

void Counter::boom() { throw std::runtime_error("the counter broke"); }

void Counter::fields(host::Fields<Counter>& f) {
  f("hits", &Counter::hits)("said", &Counter::said);
  f.handler("add", &Counter::add)
      .handler("say", &Counter::say)
      .handler("remember", &Counter::remember)
      .handler("boom", &Counter::boom);
}

void Dice::onFrame() {
  if (rolls.size() < 5) rolls.push_back(host::random::range(0, 1000000));
}

void Slower::onFrame() { host::time::setTimeScale(host::time::timeScale() * 0.5f); }

void registerTestKinds() {
  host::registry()
      .component<Probe>("Probe")
      .component<Counter>("Counter")
      .component<Dice>("Dice")
      .component<Slower>("Slower")
      .state("Probe.fire", &Probe::fire)
      .state("Probe.firePressed", &Probe::firePressed)
      .state("Probe.kick", &Probe::kick)
      .state("Probe.horizontal", &Probe::horizontal)
      .state("Probe.mouseX", &Probe::mouseX)
      .state("Probe.keyE", &Probe::keyE);
}

}  // namespace apptest
