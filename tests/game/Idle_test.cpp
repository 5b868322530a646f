// The idle fidgets on the "idle-fidget" scene: "Fidget" has an animator whose clip-less
// controller declares the int "idle" (default -1) and an `idle` bound to it; "idle-lost" puts
// "Lost", an `idle` without an animator, before a Fidget. The game's one random generator is seeded
// before the first frame, and the draws are checked against a generator of the same kind and seed.
#include "game/scenes/Idle.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/core/Random.h"
#include "engine/platform/Log.h"
#include "host/Animator.h"
#include "host/Scene.h"
#include "host/Time.h"

#include "PlayerTestSupport.h"

namespace {

using playertest::kFrameSeconds;

const host::AnimatorParameter kIdle{"idle"};

// What one round draws, in the order the round draws it.
struct Round {
  bool rare = false;
  int a = 0;      // the second draw of a rare round
  int value = 0;  // set on the animator
  int wait = 0;   // real seconds
};

// One round by hand: 0 of 0 to 99 is rare, and a rare round maps a draw of 0 to 99 to
// 0 (up to 32), 2 (33 to 74) or 1 (75 up); else a value of 3 to 6 and a wait of 3 to 5.
Round expectedRound(engine::Random& g) {
  Round r;
  r.rare = g.range(0, 100) == 0;
  if (r.rare) {
    r.a = g.range(0, 100);
    r.value = r.a <= 32 ? 0 : r.a <= 74 ? 2 : 1;
    r.wait = g.range(0, 3);
  } else {
    r.value = g.range(3, 7);
    r.wait = g.range(3, 6);
  }
  return r;
}

// The first seed whose first round passes `wanted`.
template <typename Wanted>
std::uint32_t seedWhere(Wanted wanted) {
  for (std::uint32_t seed = 1;; ++seed) {
    engine::Random g(seed);
    if (wanted(expectedRound(g))) return seed;
  }
}

class IdleTest : public playertest::PlayerTest {
 protected:
  void loadSeeded(std::uint32_t seed, std::string_view scene = "idle-fidget") {
    start({});
    engine::Log::instance().setEcho(false);
    load(scene);
    engine().random().seed(seed);
  }
  host::Animator& animator() { return *fidget().Anim; }
  game::idle& fidget() { return host::scene::find("Fidget").component<game::idle>(); }

  // Frames until the animator's "idle" leaves `sentinel`, in real seconds.
  double secondsUntilChanged(int sentinel) {
    animator().setInteger(kIdle, sentinel);
    int n = 0;
    while (animator().getInteger(kIdle) == sentinel && n < 1000) {
      frame();
      ++n;
    }
    return n * kFrameSeconds;
  }
};

TEST_F(IdleTest, EachRoundSetsWhatItDrewWaitsAndStartsTheNextThenReadsItBack) {
  struct Case {
    const char* name;
    bool (*wanted)(const Round&);
  };
  const Case cases[] = {
      {"common", [](const Round& r) { return !r.rare; }},
      // The rare variant's bounds, each side of each.
      {"rare, 32", [](const Round& r) { return r.rare && r.a == 32; }},
      {"rare, 33", [](const Round& r) { return r.rare && r.a == 33; }},
      {"rare, 74", [](const Round& r) { return r.rare && r.a == 74; }},
      {"rare, 75", [](const Round& r) { return r.rare && r.a == 75; }},
      {"rare, no wait", [](const Round& r) { return r.rare && r.wait == 0; }},
      {"rare, the longest wait", [](const Round& r) { return r.rare && r.wait == 2; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::uint32_t seed = seedWhere(c.wanted);
    engine::Random replica(seed);
    const Round first = expectedRound(replica);
    const Round second = expectedRound(replica);
    const Round third = expectedRound(replica);
    loadSeeded(seed);
    host::time::setTimeScale(0.25f);  // real seconds: slow time changes nothing
    frame();                          // the first frame starts the chain, which sets at once
    if (first.wait > 0) {
      EXPECT_EQ(animator().getInteger(kIdle), first.value);
      EXPECT_EQ(fidget().animint, 0) << "nothing read back before the wait";
      // A wait ends at a frame: a frame's worth of slack.
      EXPECT_NEAR(secondsUntilChanged(99), first.wait, kFrameSeconds + 1e-6) << "seed " << seed;
    }  // else a wait of 0 ends in the same frame, later in its order, and the next round is on
    EXPECT_EQ(animator().getInteger(kIdle), second.value) << "the next round began at once";
    EXPECT_EQ(fidget().animint, second.value) << "read back after starting it";
    EXPECT_NEAR(secondsUntilChanged(98), second.wait, kFrameSeconds + 1e-6) << "the chain goes on";
    EXPECT_EQ(fidget().animint, third.value);
    EXPECT_EQ(engine().routines().count(), 1u) << "one round pending at a time";
  }
}

TEST_F(IdleTest, WithoutAnAnimatorTheRoundEndsAndTheGameGoesOn) {
  loadSeeded(1, "idle-lost");
  frame();
  const int set = animator().getInteger(kIdle);
  EXPECT_GE(set, 0) << "Fidget chose after Lost failed";
  frames(6 * 120);
  const host::Object lost = host::scene::find("Lost");
  EXPECT_TRUE(lost.alive());
  EXPECT_EQ(engine().routines().count(), 1u) << "only Fidget's chain is left";
  EXPECT_NE(fidget().animint, 0) << "Fidget's rounds went on";
  bool reported = false;
  for (const auto& line : engine::Log::instance().lines())
    reported = reported || line.text.find("Lost") != std::string::npos;
  EXPECT_TRUE(reported) << "the missing reference is logged, naming the object";
}

}  // namespace
