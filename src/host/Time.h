// Time as game code sees it. Game time is real time scaled by the time scale; physics runs on
// its own clock in fixed steps of game time. Read time only through here, so that the headless
// runner stays deterministic.
#pragma once

namespace host::time {

// Game seconds of the current frame (real delta × time scale). Inside onPhysicsStep and
// physics-step routines it is the physics step instead.
float frameTime();
// Real seconds of the current frame, capped at 1/3 s.
float realFrameTime();
// The time scale (1 normal, 0 stopped). A write takes effect from the next frame on; reading
// after a write returns the written value. Negative values are taken as 0.
float timeScale();
void setTimeScale(float scale);
// Game seconds of one physics step (the scene's setting, 0.02 unless it says otherwise).
float physicsStep();
// Seconds since the engine started: game time (scaled) and real time (unscaled).
double gameTime();
double realTime();
// Frames run so far; 1 during the first frame.
long frameCount();

}  // namespace host::time
