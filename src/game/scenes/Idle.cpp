#include "game/scenes/Idle.h"

#include "host/Random.h"

namespace game {

namespace {

const host::AnimatorParameter kIdle{"idle"};

// The draws, each over whole numbers with both ends included as written here; host::random's
// whole-number range leaves out its upper end, hence the + 1.
int draw(int low, int high) { return host::random::range(low, high + 1); }

constexpr int kRareChance = 0;  // of 0 to 99: the one draw that picks a rare variant

// Which rare variant a second draw of 0 to 99 picks.
int rareVariant(int a) {
  if (a <= 32) return 0;
  if (a <= 74) return 2;
  return 1;
}

}  // namespace

void idle::fields(host::Fields<idle>& f) { f("Anim", &idle::Anim)("animint", &idle::animint); }

void idle::onFirstFrame() { startRoutine(Choose()); }

host::Routine idle::Choose() {
  int wait = 0;  // real seconds
  if (draw(0, 99) == kRareChance) {
    Anim->setInteger(kIdle, rareVariant(draw(0, 99)));
    wait = draw(0, 2);
  } else {
    Anim->setInteger(kIdle, draw(3, 6));
    wait = draw(3, 5);
  }
  co_await host::waitRealSeconds(static_cast<float>(wait));
  startRoutine(Choose());
  animint = Anim->getInteger(kIdle);
}

void registerIdle(host::Registry& registry) { registry.component<idle>("idle"); }

}  // namespace game
