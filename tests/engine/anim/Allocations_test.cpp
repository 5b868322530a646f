// Animators leave the heap alone once they have started: setting parameters by name constants,
// transitions, cross-fades (also one cut short) and writing poses allocate nothing. This program
// replaces the global operator new with a counting one, armed only around the steady frames.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "AnimTestSupport.h"

namespace {
std::atomic<bool> gArmed{false};
std::atomic<long> gNews{0};

void* counted(std::size_t size) {
  if (gArmed.load(std::memory_order_relaxed)) gNews.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
}  // namespace

void* operator new(std::size_t size) { return counted(size); }
void* operator new[](std::size_t size) { return counted(size); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

namespace {

const host::AnimatorParameter kSpeed{"Speed"};
const host::AnimatorParameter kPunch{"Punch"};

class Allocations : public animtest::AnimTest {};

TEST_F(Allocations, NoneInSteadyFrames) {
  ASSERT_TRUE(load("walker"));
  host::Animator& a = animatorOf("Walker");
  a.setFloat(kSpeed, 0.0f);
  a.getBool(kPunch);
  frames(2);  // started and bound

  gNews = 0;
  gArmed = true;
  for (int i = 0; i < 300; ++i) {
    // Walk and stop every 0.3 s (the 0.5 s fades are cut short), punch now and then.
    if (i % 30 == 0) a.setFloat(kSpeed, (i / 30) % 2 ? 0.0f : 1.0f);
    if (i % 70 == 0) a.setTrigger(kPunch);
    frames(1);
  }
  gArmed = false;
  EXPECT_EQ(gNews.load(), 0);
  EXPECT_EQ(engine::Log::instance().lines().size(), 0u) << logText();
}

}  // namespace
