// When the crowd steps. Shared by the navigation world and by the benchmark that replays its work
// on a bare crowd, so that both step Detour at the same frames.
#pragma once

namespace engine {

// The crowd plans and moves in steps of at least this much game time (60 a game second). One
// crowd update costs the same whatever its step, so at more frames per second than that, or in
// slow time, running it every frame multiplied its cost for movement too small to matter;
// between its steps each frame carries the agents along their last velocity instead, so they
// still move every frame by the frame time.
constexpr float kCrowdStep = 1.0f / 60.0f;  // game s

// With a large crowd its step is the heaviest work of a frame and the world's physics step the
// next; at frame rates above both, a crowd step that falls on a frame that stepped the world
// waits for the next frame, when that still keeps it within this many of its steps. Their
// worst frames were those that did both. At 60 frames a second (and below) it never waits.
constexpr float kCrowdStepLatest = 2.0f;

// Whether the crowd steps at the end of a frame of `frameTime` game s that `worldStepped`, with
// `sinceStep` game s (this frame's included) since its last step. The small allowances keep a
// frame of exactly one step from waiting for float rounding, and one more frame (estimated as
// long as this one) from just reaching the latest.
inline bool crowdStepsNow(float sinceStep, float frameTime, bool worldStepped) {
  if (!(frameTime > 0.0f) || sinceStep < kCrowdStep * 0.999f) return false;
  return !worldStepped || sinceStep + frameTime >= kCrowdStepLatest * kCrowdStep * 0.999f;
}

}  // namespace engine
