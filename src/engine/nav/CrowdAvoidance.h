// How the crowd's agents avoid one another: which of them sample velocities at all, and how
// finely. Shared by the navigation world and by the benchmark that replays its work on a bare
// crowd, so that both ask the same of Detour.
#pragma once

class dtCrowd;

namespace engine {

// The crowd's two avoidance settings, by number: Detour's own sampling, and a coarser one for
// agents on their way, farther than this from their destination (m) and at this share of their
// speed or more.
constexpr unsigned char kCloseAvoidance = 0;
constexpr unsigned char kOnTheWayAvoidance = 1;
constexpr float kCloseSteering = 2.0f;
constexpr float kCruising = 0.5f;

// Gives a crowd just made its settings.
void setUpAvoidance(dtCrowd& crowd);

// After each of the crowd's steps: how each agent avoids at the next one, from what this one
// found.
void chooseAvoidance(dtCrowd& crowd);

}  // namespace engine
