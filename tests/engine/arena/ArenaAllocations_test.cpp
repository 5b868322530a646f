// The arena's steady frames leave the heap alone. This program replaces the global operator new
// and delete with counting ones and routes Bullet's and Detour's own allocators (which call
// malloc, not new) through counters too; the arena scenario warms up until every pooled sphere
// has flown and the agents are fighting at the target, then a stretch of frames runs with the
// counters armed. Any allocation there is a per-frame cost that a long session pays again and
// again. Our code (operator new) and Detour must make none. Bullet still allocates inside
// itself when a body joins the world (its broadphase entry) and when a new pair meets a body
// made of a compound shape; those are counted and reported ("bulletAllocations" in the test's
// output), not failed on, because no call of ours can avoid them.
#include <DetourAlloc.h>
#include <LinearMath/btAlignedAllocator.h>
#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <new>

#include "ArenaScenario.h"

namespace {

// Counted only while armed; the counters are plain atomics so the hooks never allocate.
std::atomic<bool> gArmed{false};
std::atomic<long> gNews{0};
std::atomic<long> gBulletAllocs{0};
std::atomic<long> gDetourAllocs{0};

void* counted(std::size_t size) {
  if (gArmed.load(std::memory_order_relaxed)) gNews.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}

void* countedAligned(std::size_t size, std::align_val_t alignment) {
  if (gArmed.load(std::memory_order_relaxed)) gNews.fetch_add(1, std::memory_order_relaxed);
  const auto align = static_cast<std::size_t>(alignment);
  if (void* p = std::aligned_alloc(align, (size + align - 1) / align * align)) return p;
  throw std::bad_alloc();
}

void* bulletAlloc(std::size_t size) {
  if (gArmed.load(std::memory_order_relaxed)) gBulletAllocs.fetch_add(1, std::memory_order_relaxed);
  return std::malloc(size);
}

void* detourAlloc(std::size_t size, dtAllocHint) {
  if (gArmed.load(std::memory_order_relaxed)) gDetourAllocs.fetch_add(1, std::memory_order_relaxed);
  return std::malloc(size);
}

struct Tally {
  long news, bullet, detour;
};

Tally tally() { return {gNews.load(), gBulletAllocs.load(), gDetourAllocs.load()}; }

// Runs `frames` frames with the counters armed; what they counted.
Tally armedFrames(arena::Arena& scene, int frames) {
  gNews = gBulletAllocs = gDetourAllocs = 0;
  gArmed = true;
  for (int i = 0; i < frames; ++i) scene.runFrame();
  gArmed = false;
  return tally();
}

class ArenaAllocations : public ::testing::TestWithParam<float> {
 protected:
  void SetUp() override {
    // Both libraries' defaults are malloc and free, so blocks made before this line are freed
    // correctly after it.
    btAlignedAllocSetCustom(bulletAlloc, std::free);
    dtAllocSetCustom(detourAlloc, std::free);
  }
  void TearDown() override {
    btAlignedAllocSetCustom(nullptr, nullptr);
    dtAllocSetCustom(nullptr, nullptr);
  }
};

TEST_P(ArenaAllocations, SteadyFramesAllocateNothing) {
  const float timeScale = GetParam();
  arena::Arena scene(timeScale);
  // Warm-up: 6 s of game time at scale 1 (every pooled sphere has been fired, agents have
  // reached the target, been hit and come back); the slow variant gets the same frame count.
  constexpr int kWarmUp = 720;
  constexpr int kMeasured = 360;
  for (int i = 0; i < kWarmUp; ++i) scene.runFrame();
  const arena::Counts before = scene.counts();

  const Tally seen = armedFrames(scene, kMeasured);
  EXPECT_EQ(seen.news, 0) << "operator new calls in " << kMeasured << " steady frames";
  EXPECT_EQ(seen.detour, 0) << "Detour allocations in " << kMeasured << " steady frames";
  RecordProperty("bulletAllocations", static_cast<int>(seen.bullet));
  std::printf("Bullet's own allocations in %d steady frames: %ld\n", kMeasured, seen.bullet);

  // The measured frames did the scenario's work: volleys, ray casts and physics steps.
  const arena::Counts after = scene.counts();
  EXPECT_GT(after.volleys, before.volleys);
  EXPECT_GT(after.physicsSteps, before.physicsSteps);
  EXPECT_GT(after.rayHits, before.rayHits);
}

INSTANTIATE_TEST_SUITE_P(TimeScales, ArenaAllocations, ::testing::Values(1.0f, 0.1f),
                         [](const auto& info) { return info.param == 1.0f ? "Normal" : "Slow"; });

// The scenario itself: 10 s of game time at scale 1 gives exactly 500 physics steps and
// 34 volleys (the first at once), agents that reach the target, spheres that hit them and
// agents that come back; the pool never runs dry.
TEST(ArenaScenario, TenSecondsOfPlay) {
  arena::Arena scene(1.0f);
  for (int i = 0; i < 1200; ++i) scene.runFrame();
  const arena::Counts c = scene.counts();
  EXPECT_EQ(c.physicsSteps, 500);
  EXPECT_EQ(c.volleys, 34);
  EXPECT_GT(c.nearTargetPeak, 0);
  EXPECT_GT(c.hits, 0);
  EXPECT_GT(c.respawns, 0);
  EXPECT_GT(c.rayHits, 0);
  EXPECT_EQ(c.recycled, 0);
  EXPECT_GE(c.bulletsAlive, 0);
  EXPECT_LE(c.bulletsAlive, scene.scale().bulletPool());
}

}  // namespace

void* operator new(std::size_t size) { return counted(size); }
void* operator new[](std::size_t size) { return counted(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  try {
    return counted(size);
  } catch (...) {
    return nullptr;
  }
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
  try {
    return counted(size);
  } catch (...) {
    return nullptr;
  }
}
void* operator new(std::size_t size, std::align_val_t a) { return countedAligned(size, a); }
void* operator new[](std::size_t size, std::align_val_t a) { return countedAligned(size, a); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
